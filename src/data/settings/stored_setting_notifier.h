#pragma once

#include <QObject>
#include <QPointer>
#include <QString>

#include <QCoro/QCoroTask>

#include <exception>
#include <memory>
#include <optional>

class SecureStorageService;

/// The shared half of a display setting that survives restarts: it reads its key from the
/// settings store once, publishes the value (or its default until the read finishes or when
/// it fails) and writes every change back.
///
/// A change publishes at once, before its write finishes, so the screen follows the user
/// immediately; a change made while the first read is still running wins over it.
class StoredSettingNotifier : public QObject {
    Q_OBJECT
    Q_PROPERTY(bool loading READ isLoading NOTIFY statusChanged)
    Q_PROPERTY(bool failed READ hasFailed NOTIFY statusChanged)

public:
    enum class Status { Loading, Ready, Failed };

    Status status() const { return m_status; }
    bool isLoading() const { return m_status == Status::Loading; }
    /// The read failed; the value is the default.
    bool hasFailed() const { return m_status == Status::Failed; }
    /// Why the read failed, when it did.
    std::exception_ptr error() const { return m_error; }

    /// Starts the read of the stored value. Called once, by the provider.
    void load();

signals:
    void valueChanged();
    void statusChanged();

protected:
    StoredSettingNotifier(std::shared_ptr<SecureStorageService> storage, QString key, QObject* parent);

    /// Takes the stored text (nothing when the key is absent) as the value.
    virtual void applyStored(const std::optional<QString>& text) = 0;

    /// Publishes a value the user chose: marks the setting ready, so that a read still
    /// running is ignored. The caller has already changed its value.
    void publishChosen();

    /// Writes the text of the chosen value. A failure of the store reaches the caller.
    QCoro::Task<> store(QString text);

private:
    static QCoro::Task<> readStored(QPointer<StoredSettingNotifier> self,
                                    std::shared_ptr<SecureStorageService> storage, QString key);
    void finishLoading(const std::optional<QString>& text, std::exception_ptr error);
    void setStatus(Status status);

    std::shared_ptr<SecureStorageService> m_storage;
    QString m_key;
    Status m_status = Status::Loading;
    std::exception_ptr m_error;
    bool m_started = false;
};
