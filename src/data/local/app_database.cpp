/*
 * Turns calls on the owner's thread into jobs for the database worker and brings results, errors
 * and change notices back. An operation is typically a thin call of run with a job kind; the job
 * itself executes in runOnWorker, which translates errors, marks the touched tables dirty and
 * returns the row changes for the hub. Watches are refreshed by the connection's hooks, before a
 * read or after a job, and not by the writes themselves. The operations object and the watch
 * registry belong to the worker, while the record of connections without disk room is shared by
 * all instances under a mutex.
 */
#include "data/local/app_database.h"

#include "core/time/clock.h"
#include "core/logger/app_logger.h"
#include "data/local/cache_recovery.h"
#include "data/local/cache_turn_batch.h"
#include "data/local/cache_value_reader.h"
#include "data/local/database_failure.h"
#include "data/local/cache_watch_link.h"
#include "data/local/contacts_cache.h"
#include "data/local/conversations_cache.h"
#include "data/local/database_file.h"
#include "data/local/messages_cache.h"
#include "data/local/pending_outbox.h"
#include "data/local/schema_migration.h"
#include "data/local/sync_state.h"
#include "platform/storage/known_folders.h"

#include <QDir>

#include <SQLiteCpp/Database.h>
#include <SQLiteCpp/Exception.h>

#include <mutex>

using JobKind = DatabaseConnection::JobKind;

namespace app_database_detail {

// The connections whose last write failed for lack of room: the log says so once, and
// once more when writing works again.
std::mutex& fullConnectionsMutex()
{
    // Shared by the whole process, because each instance has its own worker and two of them may
    // report at the same time.
    static std::mutex mutex;
    return mutex;
}

// Pointers serve only as identities and are not dereferenced; use the set only while holding the
// mutex above.
QSet<const SQLite::Database*>& fullConnections()
{
    static QSet<const SQLite::Database*> connections;
    return connections;
}

// A later connection may be allocated at the same address. If the entry stayed, that connection
// would count as already full and its first warning would be left out of the log.
void forgetConnection(const SQLite::Database& db)
{
    std::lock_guard lock(fullConnectionsMutex());
    fullConnections().remove(&db);
}

// Worker side, after each job: follows whether the disk has room, words a full disk
// clearly for the caller, and marks a damaged file for a check at the next start.
void noteJobOutcome(SQLite::Database& db, std::exception_ptr& error, bool wrote)
{
    if (!error) {
        // A job that touched no table says nothing about free space, so only a successful write
        // can end the full state.
        if (!wrote)
            return;
        std::lock_guard lock(fullConnectionsMutex());
        // remove() is true only when the connection was listed, which limits the message to the
        // first good write after a full disk.
        if (fullConnections().remove(&db))
            appLog().i(QStringLiteral("[cache] the cache is written again: the disk has room"));
        return;
    }
    // Rethrowing is how the type behind the pointer is found. An exception of another type ends in
    // the empty catch below and leaves the caller's error as it was.
    try {
        std::rethrow_exception(error);
    } catch (const DatabaseException& e) {
        if (DatabaseFailure::isCacheFull(e)) {
            // Reads go on and the program keeps running; every write that needs room
            // fails with this error until the disk has room again.
            bool first = false;
            {
                // The inner block releases the mutex before anything is logged.
                std::lock_guard lock(fullConnectionsMutex());
                first = !fullConnections().contains(&db);
                fullConnections().insert(&db);
            }
            if (first)
                appLog().w(QStringLiteral("[cache] the disk has no room for the cache: writes fail until space is freed"),
                           error);
            // Replaces the caller's error but keeps the SQLite code, so it can still be classified
            // by code. The exception being handled stays alive until the catch ends, so e is still
            // valid here.
            error = std::make_exception_ptr(DatabaseException(
                QStringLiteral("The cache cannot be written, the disk is full (%1)").arg(e.message()), e.sqliteCode()));
        } else if (DatabaseFailure::isDamage(e)) {
            // Only marks the file; the caller still receives the original error.
            CacheRecovery::markForCheck(QString::fromStdString(db.getFilename()), e.message());
        }
    } catch (...) {
    }
}

} // namespace app_database_detail

// Members are built in their declared order, so m_turn is given this object before m_operations
// and m_watches exist.
AppDatabase::AppDatabase(std::unique_ptr<DatabaseConnection> connection, std::shared_ptr<Clock> clock)
    : m_changes(std::make_unique<CacheChangeHub>())
    , m_connection(std::move(connection))
    , m_clock(std::move(clock))
    , m_turn(std::make_unique<CacheTurnBatch>(*this))
{
    DatabaseConnection::Hooks hooks;
    // Before the first job has opened the database there is no m_operations, and no watch can have
    // been added either.
    hooks.beforeRead = [this] {
        // A read sees every earlier write, and so do the watches: their results are
        // delivered before the read's.
        if (m_operations && m_watches.hasDirty())
            m_watches.refreshDirty(*m_operations);
    };
    // Lets a run of writes share one refresh: with three writes queued, the watches rerun after
    // the third, when the queue is empty, unless overdue() asks for it earlier.
    hooks.afterJob = [this](bool queueEmpty) {
        if (m_operations && m_watches.hasDirty() && (queueEmpty || m_watches.overdue()))
            m_watches.refreshDirty(*m_operations);
    };
    // The order matters: the connection's address and file name are reached through m_operations,
    // so both records are cleared before it is reset.
    hooks.beforeClose = [this] {
        if (m_operations) {
            app_database_detail::forgetConnection(m_operations->database());
            CacheRecovery::released(QString::fromStdString(m_operations->database().getFilename()));
        }
        m_operations.reset();
    };
    m_connection->setHooks(std::move(hooks));
}

// Closing has to happen in this body. m_operations and m_watches are declared after m_connection
// and are therefore destroyed before it, while the worker's hooks and jobs still use them until
// the connection is closed.
AppDatabase::~AppDatabase()
{
    m_turn.reset(); // writes that never left fail now, before the connection closes
    close();
}

void AppDatabase::close() { m_connection->close(); }

std::unique_ptr<DatabaseConnection> AppDatabase::_openConnection(std::shared_ptr<KnownFolders> folders)
{
    // The lambda shares ownership of the folders because the path is worked out only when the
    // connection opens, which may be long after this call.
    return std::make_unique<DatabaseConnection>([folders] { return CacheRecovery::open(_resolveDatabaseFile(*folders)); });
}

QString AppDatabase::_resolveDatabaseFile(const KnownFolders& folders)
{
    const QString support = folders.applicationSupport();
    const std::optional<QString> legacyFolder = folders.legacyDataFolder();
    if (!legacyFolder)
        return QDir(support).filePath(QLatin1String(DatabaseFile::fileName));
    const QString legacyFile = QDir(*legacyFolder).filePath(QLatin1String(DatabaseFile::fileName));
    return DatabaseFile::migrarBancoParaSuporte(legacyFile, support);
}

const ConversationsCache& AppDatabase::conversationsCache() const { return ConversationsCache::instance(); }
const MessagesCache& AppDatabase::messagesCache() const { return MessagesCache::instance(); }
const ContactsCache& AppDatabase::contactsCache() const { return ContactsCache::instance(); }
const PendingOutbox& AppDatabase::pendingOutbox() const { return PendingOutbox::instance(); }
const SyncState& AppDatabase::syncState() const { return SyncState::instance(); }

QList<const TableDefinition*> AppDatabase::allTables()
{
    // The pointers refer to shared instances; the caller does not own them.
    return {&ConversationsCache::instance(), &MessagesCache::instance(), &ContactsCache::instance(),
            &PendingOutbox::instance(), &SyncState::instance()};
}

// Made as a pointer instead of thrown, because Call stores it in its state and rethrows it when
// the awaiting coroutine resumes.
std::exception_ptr AppDatabase::closedError()
{
    return std::make_exception_ptr(DatabaseException(QStringLiteral("The cache database is closed")));
}

// A failure of the job is handed back through error and not thrown, since it has to cross to the
// thread of the caller, where await_resume or the watch link reports it.
CacheChangeSet AppDatabase::runOnWorker(SQLite::Database* db, std::exception_ptr openError,
                                        const std::function<void(CacheOperations&)>& job, std::exception_ptr& error)
{
    // Must come before db is used: after a failed open there is no connection to work on.
    if (openError) {
        error = openError;
        return {};
    }
    // Created by the first job that finds an open database and kept from job to job until
    // beforeClose resets it.
    if (!m_operations)
        m_operations = std::make_unique<CacheOperations>(*db, m_clock);
    // SQLiteCpp's exceptions become DatabaseException with the extended result code, the type
    // noteJobOutcome looks for; others, such as a failed validation, pass through unchanged.
    try {
        job(*m_operations);
    } catch (const SQLite::Exception& e) {
        error = std::make_exception_ptr(DatabaseException(QString::fromUtf8(e.what()), e.getExtendedErrorCode()));
    } catch (...) {
        error = std::current_exception();
    }
    // Collected after a failed job too: a block run through execute() has no transaction, so
    // statements before the failing one may have stayed in the file.
    const CacheTables touched = m_operations->takeTouchedTables();
    app_database_detail::noteJobOutcome(*db, error, bool(touched));
    // Only marks the watches; the hooks decide when their queries rerun.
    if (touched)
        m_watches.markDirty(touched);
    return m_operations->takeRowChanges();
}

// The first run of the query happens inside the job that adds the watch. No coroutine waits for
// this job, so its failures travel through the link instead.
void AppDatabase::registerWatch(CacheTables tables, std::shared_ptr<CacheWatchLink> link, WatchRegistry::Refresh refresh)
{
    const bool queued = m_connection->submit(
        [this, tables, link, refresh](SQLite::Database* db, std::exception_ptr openError) {
            std::exception_ptr error;
            // The argument is evaluated before post() is entered, so error is already set when it
            // is tested below.
            m_changes->post(
                runOnWorker(db, openError, [&](CacheOperations& ops) { m_watches.add(tables, link, refresh, ops); }, error));
            if (error) {
                try {
                    std::rethrow_exception(error);
                } catch (const std::exception& e) {
                    link->publishError(QString::fromUtf8(e.what()));
                }
            }
        },
        JobKind::Read);
    // A refused job will not run, so without this the watch would wait for a first result that
    // cannot come.
    if (!queued)
        link->publishError(QStringLiteral("The cache database is closed"));
}

QCoro::Task<QSet<QString>> AppDatabase::_existingColumns(QString table)
{
    return run<QSet<QString>>(
        [table](CacheOperations& ops) { return SchemaMigration::existingColumns(ops.database(), table); }, JobKind::Read);
}

// Messages

QCoro::Task<std::optional<MessageCacheRow>> AppDatabase::messageById(qint64 id)
{
    // The parameters are gone once this function returns, so the job captures copies, as do the
    // operations below. QCoro tasks start at once: the job is queued by the call itself, not by
    // awaiting the result.
    return run<std::optional<MessageCacheRow>>(
        [id](CacheOperations& ops) { return ops.messages().byId(id); }, JobKind::Read);
}

QCoro::Task<QHash<qint64, MessageCacheRow>> AppDatabase::messagesByIds(QList<qint64> ids)
{
    // An empty list does not reach the worker, so it gives an empty result even when the database
    // is closed.
    if (ids.isEmpty())
        return emptyIds();
    return run<QHash<qint64, MessageCacheRow>>(
        [ids](CacheOperations& ops) { return ops.messages().byIds(ids); }, JobKind::Read);
}

QCoro::Task<> AppDatabase::insertMessage(MessageWrite message)
{
    return run<void>([message](CacheOperations& ops) { ops.messages().insert(message); }, JobKind::Write);
}

QCoro::Task<> AppDatabase::setMessageStatus(qint64 id, QString status)
{
    return run<void>([id, status](CacheOperations& ops) { ops.messages().setStatus(id, status); }, JobKind::Write);
}

QCoro::Task<> AppDatabase::bumpMessageStatus(qint64 id, QString status)
{
    return run<void>([id, status](CacheOperations& ops) { ops.messages().bumpStatus(id, status); }, JobKind::Write);
}

QCoro::Task<QList<qint64>> AppDatabase::markStaleSendingAsFailed()
{
    // Queued as a write although it returns a list, because it changes the status of the rows it
    // reports.
    return run<QList<qint64>>(
        [](CacheOperations& ops) { return ops.outbox().markStaleSendingAsFailed(); }, JobKind::Write);
}

QCoro::Task<QList<MessageCacheRow>> AppDatabase::queuedMessages()
{
    return run<QList<MessageCacheRow>>([](CacheOperations& ops) { return ops.outbox().queued(); }, JobKind::Read);
}

QCoro::Task<> AppDatabase::deleteMessage(qint64 id)
{
    return run<void>([id](CacheOperations& ops) { ops.messages().remove(id); }, JobKind::Write);
}

QCoro::Task<> AppDatabase::markAudioPlayedLocal(qint64 id)
{
    return run<void>([id](CacheOperations& ops) { ops.messages().markAudioPlayed(id); }, JobKind::Write);
}

QCoro::Task<QList<MessageCacheRow>> AppDatabase::messagesPage(qint64 conversationId, int limit,
                                                              std::optional<MessagePageKey> before)
{
    return run<QList<MessageCacheRow>>(
        [=](CacheOperations& ops) { return ops.messages().page(conversationId, limit, before); }, JobKind::Read);
}

std::unique_ptr<CacheQueryWatch<QList<MessageCacheRow>>> AppDatabase::watchMessagesByConversation(qint64 conversationId)
{
    // Watches are kept per table, so a write to another conversation's messages also reruns this
    // query; watch() then drops a result equal to the last one delivered.
    return watch<QList<MessageCacheRow>>(CacheTable::MessagesCache,
        [conversationId](CacheOperations& ops) { return ops.messages().byConversation(conversationId); });
}

QCoro::Task<QList<ConversationSendCount>> AppDatabase::contagemDeEnviosPorConversa(qint64 sinceMs, QString me)
{
    return run<QList<ConversationSendCount>>(
        [sinceMs, me](CacheOperations& ops) { return ops.messages().contagemDeEnviosPorConversa(sinceMs, me); },
        JobKind::Read);
}

QCoro::Task<std::optional<QString>> AppDatabase::dmPeerForConversation(qint64 conversationId, QString me,
                                                                       bool fallbackToSender)
{
    return run<std::optional<QString>>(
        [=](CacheOperations& ops) {
            return ops.messages().dmPeerForConversation(conversationId, me, fallbackToSender);
        },
        JobKind::Read);
}

// Conversations

QCoro::Task<std::optional<ConversationCacheRow>> AppDatabase::conversationById(qint64 id)
{
    return run<std::optional<ConversationCacheRow>>(
        [id](CacheOperations& ops) { return ops.conversations().byId(id); }, JobKind::Read);
}

QCoro::Task<> AppDatabase::upsertConversation(ConversationWrite conversation)
{
    return run<void>(
        [conversation](CacheOperations& ops) { ops.conversations().upsert(conversation); }, JobKind::Write);
}

QCoro::Task<int> AppDatabase::applyIncomingMessage(qint64 conversationId, bool bumpUnread, std::optional<qint64> lastMsgId,
                                                   std::optional<QString> preview, std::optional<QString> sender, qint64 timeMs)
{
    return run<int>(
        [=](CacheOperations& ops) {
            return ops.conversations().applyIncomingMessage(
                conversationId, bumpUnread, lastMsgId, preview, sender, timeMs);
        },
        JobKind::Write);
}

QCoro::Task<int> AppDatabase::applyIncomingMessageWithEvent(ConversationLastMessage move)
{
    // Batch jobs return nothing, so the count comes back through this int. The job and this
    // coroutine share its ownership, and it stays 0 unless the job sets it.
    auto applied = std::make_shared<int>(0);
    // Built from the conversation and message ids, the key by which the batch puts this move
    // together with the write of the same message.
    const std::optional<CacheTurnBatch::MessageGroup> group =
        CacheTurnBatch::messageGroup(move.conversationId, move.lastMsgId);
    // join() takes a factory that produces the job, not the job itself. The awaiter is a named
    // local for the same reason as in AppDatabase::run.
    CacheTurnBatch::Joined joining = m_turn->join(group, [move, applied]() -> CacheTurnBatch::Job {
        return [move, applied](CacheOperations& ops) {
            *applied = ops.conversations().applyIncomingMessage(move.conversationId, move.bumpUnread, move.lastMsgId,
                                                                move.preview, move.sender, move.timeMs);
        };
    });
    // The count may be read only after this await, since the worker writes it in the meantime.
    co_await joining;
    co_return *applied;
}

std::unique_ptr<CacheQueryWatch<QList<ConversationCacheRow>>> AppDatabase::watchConversations()
{
    return watch<QList<ConversationCacheRow>>(
        CacheTable::ConversationsCache, [](CacheOperations& ops) { return ops.conversations().all(); });
}

QCoro::Task<> AppDatabase::markConversationRead(qint64 conversationId)
{
    return run<void>(
        [conversationId](CacheOperations& ops) { ops.conversations().markRead(conversationId); }, JobKind::Write);
}

// Contacts

QCoro::Task<QStringList> AppDatabase::contactNames()
{
    return run<QStringList>([](CacheOperations& ops) { return ops.contacts().names(); }, JobKind::Read);
}

QCoro::Task<> AppDatabase::upsertContacts(QList<ContactWrite> contacts)
{
    return run<void>([contacts](CacheOperations& ops) { ops.contacts().upsert(contacts); }, JobKind::Write);
}

std::unique_ptr<CacheQueryWatch<QList<QVariantMap>>> AppDatabase::watchContacts()
{
    // Rows are turned into maps inside the query, on the worker, so watch() compares whole maps
    // and the owner's thread receives them ready for use.
    return watch<QList<QVariantMap>>(CacheTable::ContactsCache, [](CacheOperations& ops) {
        QList<QVariantMap> maps;
        for (const ContactCacheRow& row : ops.contacts().all())
            maps.append(_contactRowToMap(row));
        return maps;
    });
}

QVariantMap AppDatabase::_contactRowToMap(const ContactCacheRow& row)
{
    // A missing value becomes an invalid QVariant while its key stays in the map, so readers must
    // test the value and not the presence of the key.
    const auto optional = [](const auto& value) { return value ? QVariant(*value) : QVariant(); };
    return {
        {QStringLiteral("id"), row.id},
        {QStringLiteral("owner_name"), row.ownerName},
        {QStringLiteral("contact_name"), row.contactName},
        {QStringLiteral("display_name"), optional(row.displayName)},
        {QStringLiteral("avatar"), optional(row.avatar)},
        {QStringLiteral("status"), row.status},
        {QStringLiteral("request_message"), optional(row.requestMessage)},
        {QStringLiteral("notes"), optional(row.notes)},
        {QStringLiteral("last_msg_ts"), optional(row.lastMsgTs)},
        {QStringLiteral("unread_count"), row.unreadCount},
    };
}

// Sync state

QCoro::Task<std::optional<SyncStateData>> AppDatabase::getSyncState()
{
    return run<std::optional<SyncStateData>>([](CacheOperations& ops) { return ops.syncState().get(); }, JobKind::Read);
}

QCoro::Task<std::optional<qint64>> AppDatabase::getGlobalWsSeq()
{
    return run<std::optional<qint64>>(
        [](CacheOperations& ops) { return ops.syncState().globalWsSeq(); }, JobKind::Read);
}

QCoro::Task<> AppDatabase::setGlobalWsSeq(qint64 seq)
{
    return run<void>([seq](CacheOperations& ops) { ops.syncState().setGlobalWsSeq(seq); }, JobKind::Write);
}

QCoro::Task<> AppDatabase::upsertSyncState(qint64 lastWsSeq)
{
    return run<void>([lastWsSeq](CacheOperations& ops) { ops.syncState().upsert(lastWsSeq); }, JobKind::Write);
}

QCoro::Task<> AppDatabase::clearOfflineData()
{
    return run<void>([](CacheOperations& ops) { ops.clearOfflineData(); }, JobKind::Write);
}

QCoro::Task<QList<QVariantMap>> AppDatabase::customSelect(QString sql, QVariantList parameters)
{
    // Being queued as a read, it runs after the beforeRead hook has refreshed the dirty watches.
    return run<QList<QVariantMap>>([sql, parameters](CacheOperations& ops) { return ops.customSelect(sql, parameters); },
                                   JobKind::Read);
}

QCoro::Task<int> AppDatabase::customStatement(QString sql, QVariantList parameters, CacheTables writes)
{
    // The table list is passed on as the caller gave it, so a table missing from it leaves the
    // watches on that table with their old result.
    return run<int>([sql, parameters, writes](CacheOperations& ops) { return ops.customStatement(sql, parameters, writes); },
                    JobKind::Write);
}

bool AppDatabase::_readDbBool(const QVariant& value) { return CacheValueReader::readDbBool(value); }

std::optional<qint64> AppDatabase::_parseTsMillis(const QVariant& value) { return CacheValueReader::parseTsMillis(value); }
