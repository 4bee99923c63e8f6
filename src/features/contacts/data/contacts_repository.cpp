/*
 * Brings contacts from the server into the local database and gives them out as live lists, while
 * received requests stay in memory only. `refresh` fills both places; `watchAccepted` follows the
 * database and `watchPendingIncoming` follows `m_received`. Adding and accepting call the server
 * first and then refresh. The counter `m_session` is noted before a wait and compared after it, so
 * that results of a previous user are not kept. Coroutines hold a shared reference to the
 * repository, which must therefore be owned by a shared_ptr.
 */
#include "features/contacts/data/contacts_repository.h"

#include "core/errors/app_exception.h"
#include "core/json/json_read.h"
#include "core/json/json_strict.h"
#include "core/json/json_type_error.h"
#include "core/logger/app_logger.h"
#include "core/text/ecma_text.h"
#include "core/user/avatar_address.h"
#include "data/local/app_database.h"
#include "data/local/stores/cache_write_maps.h"
#include "features/contacts/data/contacts_api.h"
#include "features/contacts/data/parse_ts_de_contato.h"

#include <QJsonDocument>

namespace {

QString textFormOf(const std::exception_ptr& error)
{
    return ErrorCause::describeException(error);
}

} // namespace

ContactsRepository::ContactsRepository(std::shared_ptr<ContactsApi> api, std::shared_ptr<AppDatabase> db, QObject* parent)
    : QObject(parent)
    , m_api(std::move(api))
    , m_db(std::move(db))
{
    // Read once, so `m_api` must not be null. All trailing slashes go: a base ending in "/app//"
    // ends in "/app" afterwards.
    m_baseUrl = m_api->baseUrl().toString();
    while (m_baseUrl.endsWith(u'/'))
        m_baseUrl.chop(1);
}

ContactsRepository::~ContactsRepository() = default;

QCoro::Task<Result<void>> ContactsRepository::refresh()
{
    const auto self = shared_from_this(); // keeps the repository while the requests run
    const quint64 session = m_session;
    try {
        // Both requests run at once; a failure of either fails the refresh once both ended.
        QCoro::Task<QList<QJsonObject>> listing = m_api->list();
        QCoro::Task<QList<QJsonObject>> requests = m_api->pendingIncoming();
        std::exception_ptr failure;
        QList<QJsonObject> rows;
        QList<QJsonObject> received;
        // The second request is awaited even when the first has failed, and the first failure is
        // the one reported.
        try {
            rows = co_await std::move(listing);
        } catch (...) {
            failure = std::current_exception();
        }
        try {
            received = co_await std::move(requests);
        } catch (...) {
            if (!failure)
                failure = std::current_exception();
        }
        if (failure)
            std::rethrow_exception(failure);
        // This check has to come before the write, or the previous user's contacts would land in
        // the cache. If `m_session` was 3 at the start and is 4 now, the rows are dropped and the
        // call still counts as a success.
        if (session != m_session || m_disposed)
            co_return Ok(); // fetched for the previous user

        QList<QVariantMap> dbRows;
        dbRows.reserve(rows.size());
        // All rows are mapped before anything is written, so one unreadable contact fails the
        // refresh and leaves the cache as it was.
        for (const QJsonObject& row : rows)
            dbRows.append(_toDbRow(_mapApiRow(row)));
        QCoro::Task<> write = m_db->upsertContacts(CacheWriteMaps::contacts(dbRows));
        co_await std::move(write);

        QList<Contact> requestList;
        requestList.reserve(received.size());
        // The contacts are already stored at this point: an unreadable request row makes the
        // refresh fail, but does not undo that write.
        for (const QJsonObject& row : received)
            requestList.append(_mapPendingIncomingRow(row));
        // Compared again because the session may have changed during the database write.
        if (session == m_session)
            setReceived(std::move(requestList));
        co_return Ok();
    } catch (const AppException& e) {
        AppLogger::instance().w(QStringLiteral("ContactsRepository.refresh falhou: ") + e.message());
        co_return Err(e.message(), ErrorCause::fromCurrentException());
    } catch (...) {
        const std::exception_ptr error = std::current_exception();
        AppLogger::instance().e(QStringLiteral("ContactsRepository.refresh erro"), error);
        co_return Err(textFormOf(error), ErrorCause::fromException(error));
    }
}

// The returned stream has no value yet: the first list comes with the first change the database
// watch reports. The caller owns the stream.
std::unique_ptr<ContactListStream> ContactsRepository::watchAccepted()
{
    auto stream = std::make_unique<ContactListStream>();
    auto watch = m_db->watchContacts();
    auto* source = watch.release();
    // The stream becomes the owner of the watch, so destroying the stream also ends the watching
    // and the raw pointers in the lambda stay valid as long as it can run.
    source->setParent(stream.get());
    ContactListStream* target = stream.get();
    const QString baseUrl = m_baseUrl;
    // Rows are read with the repository's own rules, which need only the base address.
    const auto self = weak_from_this();
    connect(source, &CacheWatch::changed, target, [this, self, source, target] {
        // The connection is tied to the stream, not to the repository, so it can fire after the
        // repository is gone; `this` may be used only past this check.
        if (self.expired())
            return;
        QList<Contact> accepted;
        try {
            for (const QVariantMap& map : source->value()) {
                // Cached rows pass through the same mapper as server rows, so the column names
                // written by `_toDbRow` must match the keys it reads.
                Contact contact = _mapApiRow(QJsonObject::fromVariantMap(map));
                if (contact.status == ContactStatus::Accepted)
                    accepted.append(std::move(contact));
            }
        } catch (const AppException& e) {
            // One unreadable row fails the whole update; the stream keeps the list it had.
            target->fail(e.message());
            return;
        } catch (const std::exception& e) {
            target->fail(ErrorCause::describeException(e));
            return;
        }
        target->publish(std::move(accepted));
    });
    connect(source, &CacheWatch::failed, target, &ContactListStream::fail);
    return stream;
}

std::unique_ptr<ContactListStream> ContactsRepository::watchPendingIncoming()
{
    auto stream = std::make_unique<ContactListStream>();
    // Published before the stream is returned, so the caller can read the current requests at once
    // without waiting for a signal. It must also come before `end`, after which the stream takes
    // no more lists.
    stream->publish(m_received);
    if (m_disposed) {
        stream->end();
        return stream;
    }
    ContactListStream* target = stream.get();
    // With the stream as context, the connection disappears when the caller destroys it.
    connect(this, &ContactsRepository::pendingIncomingChanged, target, [this, target] { target->publish(m_received); });
    connect(this, &ContactsRepository::disposed, target, &ContactListStream::end);
    return stream;
}

QCoro::Task<Result<QList<Contact>>> ContactsRepository::search(QString query)
{
    const auto self = shared_from_this();
    try {
        QCoro::Task<QList<QJsonObject>> pending = m_api->list(query);
        const QList<QJsonObject> rows = co_await std::move(pending);
        QList<Contact> found;
        found.reserve(rows.size());
        // Matches of every status are returned, and neither the cache nor the received requests
        // are touched.
        for (const QJsonObject& row : rows)
            found.append(_mapApiRow(row));
        co_return Ok(found);
    } catch (const AppException& e) {
        co_return Err(e.message(), ErrorCause::fromCurrentException());
    } catch (...) {
        co_return Err(textFormOf(std::current_exception()), ErrorCause::fromCurrentException());
    }
}

QCoro::Task<Result<void>> ContactsRepository::add(QString username, std::optional<QString> requestMessage)
{
    const auto self = shared_from_this();
    try {
        QCoro::Task<> pending = m_api->add(username, requestMessage);
        co_await std::move(pending);
    } catch (const AppException& e) {
        co_return Err(e.message(), ErrorCause::fromCurrentException());
    } catch (...) {
        co_return Err(textFormOf(std::current_exception()), ErrorCause::fromCurrentException());
    }
    QCoro::Task<Result<void>> refreshed = refresh();
    // The outcome of the refresh is ignored: the server has already taken the request, so a failed
    // reload still gives Ok.
    co_await std::move(refreshed);
    co_return Ok();
}

QCoro::Task<Result<void>> ContactsRepository::accept(qint64 id)
{
    return answerRequest(id, true);
}

QCoro::Task<Result<void>> ContactsRepository::decline(qint64 id)
{
    return answerRequest(id, false);
}

QCoro::Task<Result<void>> ContactsRepository::answerRequest(qint64 id, bool accepting)
{
    const auto self = shared_from_this();
    // Only requests already held in memory can be answered; an unknown id fails without a call to
    // the server.
    const auto request = std::find_if(m_received.cbegin(), m_received.cend(), [id](const Contact& c) { return c.id == id; });
    if (request == m_received.cend())
        co_return Err(QStringLiteral("Pedido de contato não encontrado."));
    // Copied before the wait, because a refresh or a session change in the meantime can replace
    // `m_received` and leave `request` pointing at freed data.
    const QString requester = request->contactName;
    const quint64 session = m_session;
    try {
        QCoro::Task<> pending = accepting ? m_api->accept(requester) : m_api->decline(requester);
        co_await std::move(pending);
    } catch (const AppException& e) {
        co_return Err(e.message(), ErrorCause::fromCurrentException());
    } catch (...) {
        co_return Err(textFormOf(std::current_exception()), ErrorCause::fromCurrentException());
    }
    if (session == m_session) {
        // Starts from the list as it is now, not as it was before the call, so requests that a
        // refresh brought in meanwhile are kept.
        QList<Contact> remaining = m_received;
        remaining.removeIf([id](const Contact& c) { return c.id == id; });
        setReceived(std::move(remaining));
    }
    // An accepted user has to show up among the contacts, which takes a reload; for a declined one
    // the removal above is enough. As in `add`, the reload's outcome does not change the answer.
    if (accepting) {
        QCoro::Task<Result<void>> refreshed = refresh();
        co_await std::move(refreshed);
    }
    co_return Ok();
}

void ContactsRepository::dispose()
{
    if (m_disposed)
        return;
    // Set before the signal, so a stream requested from a slot of `disposed` is already ended. A
    // refresh still waiting for its replies stores nothing afterwards.
    m_disposed = true;
    emit disposed();
}

void ContactsRepository::clearSessionData()
{
    // The counter moves before the list is emptied, so work started by a slot of the change signal
    // already belongs to the new session. The cached contacts in the database are not touched
    // here.
    ++m_session;
    setReceived({});
}

void ContactsRepository::setReceived(QList<Contact> received)
{
    // Streams read `m_received` when the signal arrives, so it must hold the new list before the
    // emit. The signal goes out even if the list is unchanged.
    m_received = std::move(received);
    emit pendingIncomingChanged();
}

Contact ContactsRepository::_mapApiRow(const QJsonObject& row) const
{
    Contact contact;
    contact.id = JsonStrict::integer(row, QStringLiteral("id")).value_or(0);
    contact.ownerName = JsonStrict::text(row, QStringLiteral("owner_name")).value_or(QString());
    contact.contactName = JsonStrict::text(row, QStringLiteral("contact_name")).value_or(QString());
    contact.status = contactStatusFromText(JsonStrict::text(row, QStringLiteral("status")).value_or(QString()));
    contact.displayName = JsonStrict::text(row, QStringLiteral("display_name"));
    // Needs `contactName` to be set already, as the fallback address is built from it.
    contact.avatar = _avatarUrl(contact.contactName, row.value(QStringLiteral("avatar")));
    contact.about = JsonStrict::text(row, QStringLiteral("about"));
    contact.unreadCount = JsonStrict::integer(row, QStringLiteral("unread_count")).value_or(0);
    contact.lastMsgTs = parseTsDeContato(row.value(QStringLiteral("last_msg_ts")));
    contact.requestMessage = JsonStrict::text(row, QStringLiteral("request_message"));
    return contact;
}

Contact ContactsRepository::_mapPendingIncomingRow(const QJsonObject& row) const
{
    Contact contact;
    const QString requester = JsonStrict::text(row, QStringLiteral("requester")).value_or(QString());
    contact.id = JsonStrict::integer(row, QStringLiteral("id")).value_or(0);
    // The requester fills both names; `answerRequest` later sends `contactName` back to the server
    // as the requester. The note comes from "message" here, not from "request_message" as in a
    // contact row.
    contact.ownerName = requester;
    contact.contactName = requester;
    contact.status = ContactStatus::Pending;
    contact.displayName = JsonStrict::text(row, QStringLiteral("display_name"));
    contact.avatar = _avatarUrl(requester, row.value(QStringLiteral("avatar")));
    contact.requestMessage = JsonStrict::text(row, QStringLiteral("message"));
    return contact;
}

QVariantMap ContactsRepository::_toDbRow(const Contact& contact)
{
    // An absent text becomes an invalid QVariant rather than an empty string, which keeps "not
    // given" apart from "empty".
    const auto optional = [](const std::optional<QString>& v) { return v ? QVariant(*v) : QVariant(); };
    return {
        {QStringLiteral("id"), contact.id},
        {QStringLiteral("owner_name"), contact.ownerName},
        {QStringLiteral("contact_name"), contact.contactName},
        {QStringLiteral("status"), contactStatusText(contact.status)},
        {QStringLiteral("display_name"), optional(contact.displayName)},
        {QStringLiteral("avatar"), optional(contact.avatar)},
        {QStringLiteral("about"), optional(contact.about)},
        {QStringLiteral("unread_count"), contact.unreadCount},
        {QStringLiteral("last_msg_ts"),
         contact.lastMsgTs ? QVariant(contact.lastMsgTs->toLocalTime().toString(Qt::ISODateWithMs)) : QVariant()},
        {QStringLiteral("request_message"), optional(contact.requestMessage)},
    };
}

std::optional<QString> ContactsRepository::_avatarUrl(const QString& username, const QJsonValue& avatar) const
{
    // A missing or null avatar is accepted and leads to the address built from the user name; a
    // number or an object makes the row unreadable.
    if (JsonRead::isPresent(avatar) && !avatar.isString())
        throw JsonTypeError(QStringLiteral("avatar"), QStringLiteral("a string"), avatar);
    const QString value = EcmaText::trim(avatar.toString());
    // Only full web addresses are kept, with the scheme in lower case. A relative value such as
    // "fotos/ana.png" is ignored and the built address is used instead.
    if (value.startsWith(QLatin1String("http://")) || value.startsWith(QLatin1String("https://")))
        return value;
    return avatarAddress(m_baseUrl, username);
}
