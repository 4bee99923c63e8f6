#pragma once

#include "features/contacts/domain/contact_nickname_map.h"

#include <QCoro/QCoroTask>
#include <QObject>
#include <QString>

#include <exception>
#include <memory>
#include <optional>

class SecureStorageService;

/// The nicknames the user gave other users on this device, by lower-cased user name, kept
/// whole as one JSON object under "contact_nicknames_v1" in the private settings store.
///
/// The map loads once (`build`); a stored value that cannot be read as a nickname map loads
/// as the empty map and is not written back. A save publishes the new map at once and then
/// stores it; a save made before the load has finished waits for it, so stored nicknames
/// are never written over by a map that lacks them.
class ContactNicknamesNotifier : public QObject, public std::enable_shared_from_this<ContactNicknamesNotifier> {
    Q_OBJECT
    Q_PROPERTY(bool loading READ isLoading NOTIFY changed)

public:
    enum class Status { Loading, Ready, Failed };

    explicit ContactNicknamesNotifier(std::shared_ptr<SecureStorageService> storage, QObject* parent = nullptr);

    /// Starts loading the stored map. Called once, by the provider.
    void build();

    Status status() const { return m_status; }
    bool isLoading() const { return m_status == Status::Loading; }
    /// The settings store could not be read.
    bool hasFailed() const { return m_status == Status::Failed; }
    std::exception_ptr error() const { return m_error; }
    /// The current map; empty while loading or after a failed load.
    const ContactNicknameMap& nicknames() const { return m_map; }

    /// The entry of the user (matched lower-cased); nothing while loading or after a
    /// failed load.
    std::optional<ContactNickname> forUsername(const QString& username) const;
    /// The nickname that stands for the user in lists (`ContactNickname::displayOverride`),
    /// matched as `forUsername`.
    std::optional<QString> listedNickname(const QString& username) const;

    /// Sets the user's nickname (trimmed); an empty nickname with showInLists off removes
    /// the entry. Fails when the settings store cannot be written (the published map stays).
    QCoro::Task<> save(QString username, QString nickname, bool showInLists);

    /// The map a stored text holds; the empty map for nothing, an empty text or anything
    /// that is not an object of nickname objects.
    static ContactNicknameMap parse(const std::optional<QString>& stored);

signals:
    void changed();

private:
    static QCoro::Task<> load(std::weak_ptr<ContactNicknamesNotifier> weak, std::shared_ptr<SecureStorageService> storage);
    void finishLoading(ContactNicknameMap map, std::exception_ptr error);

    std::shared_ptr<SecureStorageService> m_storage;
    ContactNicknameMap m_map;
    Status m_status = Status::Loading;
    std::exception_ptr m_error;
    bool m_started = false;
};
