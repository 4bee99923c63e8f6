#pragma once

#include <QObject>
#include <QPointer>
#include <QQmlParserStatus>
#include <QString>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>

#include <QCoro/QCoroTask>

#include <memory>

class AppLocalizations;
class ContactsRepository;

/// The add-contact form: a user name and an optional greeting, checked when the send is
/// pressed, then sent as a contact request. `sent` asks the page to close; `snack` carries
/// the text to show. A press while a send runs does nothing.
class AddContactViewModel : public QObject, public QQmlParserStatus {
    Q_OBJECT
    QML_ELEMENT
    Q_INTERFACES(QQmlParserStatus)

    Q_PROPERTY(QString username READ username WRITE setUsername NOTIFY usernameChanged)
    Q_PROPERTY(QString message READ message WRITE setMessage NOTIFY messageChanged)
    Q_PROPERTY(bool busy READ busy NOTIFY busyChanged)
    Q_PROPERTY(QString usernameError READ usernameError NOTIFY errorsChanged)
    Q_PROPERTY(QString messageError READ messageError NOTIFY errorsChanged)
    Q_PROPERTY(int maxMessageLength READ maxMessageLength CONSTANT)

public:
    explicit AddContactViewModel(QObject* parent = nullptr);
    ~AddContactViewModel() override;

    QString username() const { return m_username; }
    void setUsername(const QString& username);
    QString message() const { return m_message; }
    void setMessage(const QString& message);
    bool busy() const { return m_busy; }
    QString usernameError() const { return m_usernameError; }
    QString messageError() const { return m_messageError; }
    int maxMessageLength() const;

    /// The user-name field after an edit: {"text", "cursor"} (see AddContactRules).
    Q_INVOKABLE QVariantMap filterUsername(const QString& edited, int cursor) const;
    /// Checks the form and, when it is valid and nothing is being sent, sends the request.
    /// True when a request went out.
    Q_INVOKABLE bool submit();

    void classBegin() override {}
    void componentComplete() override;

signals:
    void usernameChanged();
    void messageChanged();
    void busyChanged();
    void errorsChanged();
    void snack(const QString& text);
    /// The request was sent; the page closes.
    void sent();

private:
    QCoro::Task<> runSend(QString username, std::optional<QString> message);
    void setBusy(bool busy);

    const AppLocalizations* m_texts = nullptr;
    std::shared_ptr<ContactsRepository> m_repository;
    QString m_username;
    QString m_message;
    bool m_busy = false;
    QString m_usernameError;
    QString m_messageError;
};
