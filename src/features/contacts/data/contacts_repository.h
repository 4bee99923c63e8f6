#pragma once

#include "core/result/result.h"
#include "features/contacts/data/contact_list_stream.h"
#include "features/contacts/domain/contact.h"

#include <QCoro/QCoroTask>
#include <QJsonObject>
#include <QList>
#include <QObject>
#include <QString>
#include <QUrl>
#include <QVariantMap>

#include <memory>
#include <optional>

class AppDatabase;
class ContactsApi;

/// The user's contacts: the list at the server mirrored into the contacts cache (which
/// pickers, mentions and call screens read), the requests the user received (in memory
/// only), search, and sending, accepting and declining requests.
///
/// Every operation answers a Result and never throws: an AppException's message becomes
/// the Err text, any other failure its text form. A row with a value of the wrong kind
/// fails the whole operation that reads it.
///
/// The received requests belong to the signed-in user: `clearSessionData` empties them
/// when the session changes, and a refresh or answer that started before that change
/// leaves them alone when it completes.
class ContactsRepository : public QObject, public std::enable_shared_from_this<ContactsRepository> {
    Q_OBJECT
public:
    ContactsRepository(std::shared_ptr<ContactsApi> api, std::shared_ptr<AppDatabase> db, QObject* parent = nullptr);
    ~ContactsRepository() override;

    /// Fetches the contact list and the received requests at the same time: the contacts
    /// are written to the cache (contacts the server no longer lists stay), the requests
    /// replace the received list. Failures are logged.
    QCoro::Task<Result<void>> refresh();

    /// The accepted contacts of the cache, after every change of it, in the cache's order.
    std::unique_ptr<ContactListStream> watchAccepted();
    /// The received requests: the current list at once, then every later one; ends with
    /// `dispose`.
    std::unique_ptr<ContactListStream> watchPendingIncoming();
    const QList<Contact>& pendingIncoming() const { return m_received; }

    /// The server's search, every status kept, in the server's order; nothing is cached.
    QCoro::Task<Result<QList<Contact>>> search(QString query);
    /// Sends a contact request, then refreshes (whose outcome does not count).
    QCoro::Task<Result<void>> add(QString username, std::optional<QString> requestMessage = std::nullopt);
    /// Accepts a received request, drops it from the received list and refreshes.
    QCoro::Task<Result<void>> accept(qint64 id);
    /// Declines a received request and drops it from the received list.
    QCoro::Task<Result<void>> decline(qint64 id);

    /// Ends the received-requests stream.
    void dispose();
    /// Forgets what belongs to the previous user: the received requests (an empty list is
    /// published) and the outcome of any request still running.
    void clearSessionData();

    /// A contact row of the server or of the cache.
    Contact _mapApiRow(const QJsonObject& row) const;
    /// A received-request row.
    Contact _mapPendingIncomingRow(const QJsonObject& row) const;
    /// The row the contacts cache takes.
    static QVariantMap _toDbRow(const Contact& contact);
    /// An absolute avatar address kept as it is; otherwise the server's avatar address of
    /// the user (nothing for an empty user name). A relative path is never used.
    std::optional<QString> _avatarUrl(const QString& username, const QJsonValue& avatar) const;

signals:
    void pendingIncomingChanged();
    void disposed();

private:
    QCoro::Task<Result<void>> answerRequest(qint64 id, bool accept);
    void setReceived(QList<Contact> received);

    std::shared_ptr<ContactsApi> m_api;
    std::shared_ptr<AppDatabase> m_db;
    QString m_baseUrl;
    QList<Contact> m_received;
    quint64 m_session = 0;
    bool m_disposed = false;
};
