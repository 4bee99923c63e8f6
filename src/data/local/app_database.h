#pragma once

#include "data/local/cache_change_hub.h"
#include "data/local/cache_operations.h"
#include "data/local/callback_context.h"
#include "data/local/cache_query_watch.h"
#include "data/local/cache_table.h"
#include "data/local/contact_cache_row.h"
#include "data/local/conversation_cache_row.h"
#include "data/local/conversation_send_count.h"
#include "data/local/database_connection.h"
#include "data/local/database_exception.h"
#include "data/local/message_cache_row.h"
#include "data/local/message_page_key.h"
#include "data/local/stores/contacts_store.h"
#include "data/local/stores/conversation_last_message.h"
#include "data/local/stores/conversations_store.h"
#include "data/local/stores/messages_store.h"
#include "data/local/stores/outbox_store.h"
#include "data/local/stores/sync_state_store.h"
#include "data/local/sync_state_data.h"
#include "data/local/watch_registry.h"

#include <QCoro/QCoroTask>
#include <QHash>
#include <QList>
#include <QMetaObject>
#include <QObject>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QVariantMap>

#include <coroutine>
#include <functional>
#include <memory>
#include <optional>
#include <type_traits>

class CacheTurnBatch;
class Clock;
class ConversationsCache;
class ContactsCache;
class KnownFolders;
class MessagesCache;
class PendingOutbox;
class SyncState;
class TableDefinition;

/// The local cache: one SQLite file, "tembrix_chat.db" in the application-support folder,
/// which lets the client open at once and work offline.
///
/// Every statement runs on the instance's own worker thread over its one connection; the
/// caller only awaits results (or, for the watch queries, receives them on its thread).
/// The connection opens on the first operation: the file is found (and moved from where
/// an older release kept it), opened with the WAL journal and a busy timeout of 5 s, and
/// brought to schema version 11. Two instances may work on the same file at once.
///
/// An instance is used from the thread that created it. No operation catches: a failing
/// statement (DatabaseException) or a write object that fails validation
/// (InvalidDataException) fails the operation, and nothing of the write it was about to
/// make is applied. The queries themselves live in the stores (data/local/stores/).
class AppDatabase {
public:
    static constexpr int schemaVersion = 11;

    AppDatabase(std::unique_ptr<DatabaseConnection> connection, std::shared_ptr<Clock> clock);
    /// Closes the database: the operations already queued run first.
    ~AppDatabase();
    AppDatabase(const AppDatabase&) = delete;
    AppDatabase& operator=(const AppDatabase&) = delete;

    /// A connection that opens the cache file of these folders on its first statement.
    static std::unique_ptr<DatabaseConnection> _openConnection(std::shared_ptr<KnownFolders> folders);
    /// The file to open: the support folder's, after moving a legacy one there (on a
    /// platform that has a legacy data folder).
    static QString _resolveDatabaseFile(const KnownFolders& folders);

    // The schema.
    const ConversationsCache& conversationsCache() const;
    const MessagesCache& messagesCache() const;
    const ContactsCache& contactsCache() const;
    const PendingOutbox& pendingOutbox() const;
    const SyncState& syncState() const;
    /// The tables in creation order.
    static QList<const TableDefinition*> allTables();
    /// The names of a table's columns as the file has them.
    QCoro::Task<QSet<QString>> _existingColumns(QString table);

    // Messages (messages_cache).
    QCoro::Task<std::optional<MessageCacheRow>> messageById(qint64 id);
    /// One query for any number of ids; ids without a row are missing from the result.
    QCoro::Task<QHash<qint64, MessageCacheRow>> messagesByIds(QList<qint64> ids);
    /// Inserts or updates one message; see MessageWrite for what each member keeps.
    QCoro::Task<> insertMessage(MessageWrite message);
    /// Sets the status whatever it was (the client uses it to mark a message "failed").
    QCoro::Task<> setMessageStatus(qint64 id, QString status);
    /// Raises the status along queued < sending < sent < delivered < read, never lowers
    /// it, and never moves a "failed" row.
    QCoro::Task<> bumpMessageStatus(qint64 id, QString status);
    /// Marks every "sending" row, and every "sent" row with a local (negative) id, as
    /// "failed"; gives their ids. Meant for start-up, when no send is in flight.
    QCoro::Task<QList<qint64>> markStaleSendingAsFailed();
    /// The offline outbox: every "queued" row, oldest first.
    QCoro::Task<QList<MessageCacheRow>> queuedMessages();
    QCoro::Task<> deleteMessage(qint64 id);
    QCoro::Task<> markAudioPlayedLocal(qint64 id);
    /// Up to `limit` messages of a conversation, the newest ones or those just before
    /// `before`, in ascending (timestamp, id) order.
    QCoro::Task<QList<MessageCacheRow>> messagesPage(qint64 conversationId, int limit,
                                                     std::optional<MessagePageKey> before = std::nullopt);
    /// Live: every message of a conversation in ascending (timestamp, id) order.
    std::unique_ptr<CacheQueryWatch<QList<MessageCacheRow>>> watchMessagesByConversation(qint64 conversationId);
    /// Per conversation: how many messages `me` sent since `sinceMs`, and when the latest.
    QCoro::Task<QList<ConversationSendCount>> contagemDeEnviosPorConversa(qint64 sinceMs, QString me);
    /// The peer of a direct conversation as its cached messages show it.
    QCoro::Task<std::optional<QString>> dmPeerForConversation(qint64 conversationId, QString me, bool fallbackToSender);

    // Conversations (conversations_cache).
    QCoro::Task<std::optional<ConversationCacheRow>> conversationById(qint64 id);
    /// Writes every column of the conversation (see ConversationWrite).
    QCoro::Task<> upsertConversation(ConversationWrite conversation);
    /// Moves the conversation's last message forward; 1 when applied, 0 when there is no
    /// row or the message is older than the row's last message.
    QCoro::Task<int> applyIncomingMessage(qint64 conversationId, bool bumpUnread, std::optional<qint64> lastMsgId,
                                          std::optional<QString> preview, std::optional<QString> sender, qint64 timeMs);
    /// The same move for a live message event: it joins the transaction of this turn's
    /// live writes (turnBatch), in one savepoint with the write of its message (same
    /// conversation and id), so the sidebar never shows a message the cache could not
    /// store, and both lists hear of the two rows at once.
    QCoro::Task<int> applyIncomingMessageWithEvent(ConversationLastMessage move);
    /// Live: every conversation, latest message first (rows without one last).
    std::unique_ptr<CacheQueryWatch<QList<ConversationCacheRow>>> watchConversations();
    QCoro::Task<> markConversationRead(qint64 conversationId);

    // Contacts (contacts_cache).
    QCoro::Task<QStringList> contactNames();
    /// Writes every contact, each row whole, in one transaction; other rows are kept.
    QCoro::Task<> upsertContacts(QList<ContactWrite> contacts);
    /// Live: every contact as a map with the column names as keys.
    std::unique_ptr<CacheQueryWatch<QList<QVariantMap>>> watchContacts();
    static QVariantMap _contactRowToMap(const ContactCacheRow& row);

    // Sync state (sync_state).
    QCoro::Task<std::optional<SyncStateData>> getSyncState();
    QCoro::Task<std::optional<qint64>> getGlobalWsSeq();
    /// Stores the WebSocket sequence only when it is above 0 and above the stored one.
    QCoro::Task<> setGlobalWsSeq(qint64 seq);
    QCoro::Task<> upsertSyncState(qint64 lastWsSeq);

    /// Empties all five tables in one transaction (all or none); the schema stays.
    QCoro::Task<> clearOfflineData();

    /// A statement of the caller's, values bound as parameters; see CacheOperations.
    QCoro::Task<QList<QVariantMap>> customSelect(QString sql, QVariantList parameters = {});
    /// A writing statement of the caller's; `writes` names the tables whose watches rerun.
    QCoro::Task<int> customStatement(QString sql, QVariantList parameters, CacheTables writes);

    /// Runs `block(CacheOperations&)` on the worker inside one transaction: it commits when
    /// the block returns and rolls back when it throws. The block must not touch objects
    /// of the caller's thread.
    template <typename F>
    auto transaction(F block) -> QCoro::Task<std::invoke_result_t<F&, CacheOperations&>>
    {
        using R = std::invoke_result_t<F&, CacheOperations&>;
        return run<R>([block](CacheOperations& ops) mutable -> R { return ops.inTransaction(block); },
                      DatabaseConnection::JobKind::Write);
    }
    /// Runs a reading `block(CacheOperations&)` on the worker, after the watches have seen
    /// every earlier write. The block must only read.
    template <typename F>
    auto read(F block) -> QCoro::Task<std::invoke_result_t<F&, CacheOperations&>>
    {
        using R = std::invoke_result_t<F&, CacheOperations&>;
        return run<R>([block](CacheOperations& ops) mutable -> R { return block(ops); }, DatabaseConnection::JobKind::Read);
    }
    /// Runs `block(CacheOperations&)` on the worker without a transaction.
    template <typename F>
    auto execute(F block) -> QCoro::Task<std::invoke_result_t<F&, CacheOperations&>>
    {
        using R = std::invoke_result_t<F&, CacheOperations&>;
        return run<R>([block](CacheOperations& ops) mutable -> R { return block(ops); }, DatabaseConnection::JobKind::Write);
    }
    /// A live query of the caller's over the given tables; it runs on the worker, and
    /// delivers when its result (compared with ==) changes.
    template <typename T>
    std::unique_ptr<CacheQueryWatch<T>> watch(CacheTables tables, std::function<T(CacheOperations&)> query)
    {
        auto watch = std::make_unique<CacheQueryWatch<T>>();
        auto link = watch->link();
        auto last = std::make_shared<std::optional<T>>();
        registerWatch(tables, link, [query, last, link](CacheOperations& ops) {
            T result = query(ops);
            if (*last && **last == result)
                return;
            *last = result;
            link->publishValue(std::any(std::move(result)));
        });
        return watch;
    }

    /// The row-level change notifications of this database (on the owner's thread).
    CacheChangeHub* changes() const { return m_changes.get(); }
    /// The writes that leave together at the next turn of the owner's event loop, in one
    /// transaction (the live events' messages and what they move).
    CacheTurnBatch& turnBatch() { return *m_turn; }

    /// Runs the queued operations, closes the connection and ends the worker. A closed
    /// database cannot be opened again; later operations fail.
    void close();

    static bool _readDbBool(const QVariant& value);
    static std::optional<qint64> _parseTsMillis(const QVariant& value);

private:
    template <typename R>
    class Call;

    /// The one coroutine behind every operation. The awaiter is a named local: no
    /// temporary spans the suspension (GCC 12 may destroy such temporaries twice when the
    /// awaited operation fails).
    template <typename R>
    QCoro::Task<R> run(std::function<R(CacheOperations&)> job, DatabaseConnection::JobKind kind)
    {
        Call<R> operation(this, std::move(job), kind);
        if constexpr (std::is_void_v<R>)
            co_await operation;
        else
            co_return co_await operation;
    }
    static QCoro::Task<QHash<qint64, MessageCacheRow>> emptyIds() { co_return {}; }

    /// Worker side: runs a job over the open connection, or hands over the open failure;
    /// returns the rows it changed, for the hub.
    CacheChangeSet runOnWorker(SQLite::Database* db, std::exception_ptr openError,
                               const std::function<void(CacheOperations&)>& job, std::exception_ptr& error);
    void registerWatch(CacheTables tables, std::shared_ptr<CacheWatchLink> link, WatchRegistry::Refresh refresh);
    static std::exception_ptr closedError();

    std::unique_ptr<CacheChangeHub> m_changes; // outlives the worker: declared before the connection
    std::unique_ptr<DatabaseConnection> m_connection;
    std::shared_ptr<Clock> m_clock;

    std::unique_ptr<CacheTurnBatch> m_turn;

    // Worker-only state.
    std::unique_ptr<CacheOperations> m_operations;
    WatchRegistry m_watches;
};

/// The awaitable of one operation: queues the job on the worker and resumes the awaiting
/// coroutine on the owner's thread with the result or the failure.
template <typename R>
class AppDatabase::Call {
public:
    Call(AppDatabase* db, std::function<R(CacheOperations&)> job, DatabaseConnection::JobKind kind)
        : m_db(db)
        , m_job(std::move(job))
        , m_kind(kind)
        , m_state(std::make_shared<State>())
    {
    }

    bool await_ready() const noexcept { return false; }

    bool await_suspend(std::coroutine_handle<> awaiting)
    {
        AppDatabase* db = m_db;
        QObject* resumer = callbackContextForCurrentThread();
        const bool queued = db->m_connection->submit(
            [db, resumer, awaiting, state = m_state, job = std::move(m_job)](SQLite::Database* sql, std::exception_ptr openError) {
                const CacheChangeSet changes = db->runOnWorker(
                    sql, openError,
                    [&](CacheOperations& ops) {
                        if constexpr (std::is_void_v<R>)
                            job(ops);
                        else
                            state->value.emplace(job(ops));
                    },
                    state->error);
                // The job's notifications are emitted before its caller resumes.
                db->m_changes->postThenResume(changes, resumer, awaiting);
            },
            m_kind);
        if (!queued) {
            m_state->error = closedError();
            return false; // resume at once with the failure
        }
        return true;
    }

    R await_resume()
    {
        if (m_state->error)
            std::rethrow_exception(m_state->error);
        if constexpr (!std::is_void_v<R>)
            return std::move(*m_state->value);
    }

private:
    struct Empty {};
    struct State {
        std::optional<std::conditional_t<std::is_void_v<R>, Empty, R>> value;
        std::exception_ptr error;
    };

    AppDatabase* m_db;
    std::function<R(CacheOperations&)> m_job;
    DatabaseConnection::JobKind m_kind;
    std::shared_ptr<State> m_state;
};
