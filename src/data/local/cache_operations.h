#pragma once

#include "data/local/cache_row_changes.h"
#include "data/local/cache_table.h"
#include "data/local/row_reflection.h"
#include "data/local/sql_statement.h"
#include "data/local/table_definition.h"

#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>
#include <QVariantList>
#include <QVariantMap>

#include <memory>
#include <optional>
#include <type_traits>
#include <vector>

namespace SQLite {
class Database;
} // namespace SQLite
class Clock;
class ContactsStore;
class ConversationsStore;
class MessagesStore;
class OutboxStore;
class SyncStateStore;

/// The cache engine on the database worker, over its one connection: transactions, the
/// generic writes of write objects, statements of the caller's, and the rows each
/// transaction touched. The queries of each table live in that table's store, handed out
/// here (`ops.messages().insert(record)`). `AppDatabase` hands each call to the worker and
/// awaits it; a block given to `AppDatabase::transaction` receives this object and runs on
/// the worker.
///
/// Nothing here catches: a failing statement or a write object that fails validation
/// fails the call, and the write it was about to make does not happen. Values always reach
/// SQL as bound parameters.
class CacheOperations {
public:
    CacheOperations(SQLite::Database& db, std::shared_ptr<Clock> clock);
    ~CacheOperations();
    CacheOperations(const CacheOperations&) = delete;
    CacheOperations& operator=(const CacheOperations&) = delete;

    // The stores, one per table, each holding that table's queries.
    MessagesStore& messages() { return *m_messages; }
    ConversationsStore& conversations() { return *m_conversations; }
    ContactsStore& contacts() { return *m_contacts; }
    SyncStateStore& syncState() { return *m_syncState; }
    /// The offline outbox: the "queued" and unconfirmed rows of messages_cache.
    OutboxStore& outbox() { return *m_outbox; }

    // Whole cache
    void clearOfflineData();
    /// Copies the write-ahead journal into the file and cuts it to nothing, so that no
    /// earlier version of a page (rows deleted since included) is left in it. Outside any
    /// transaction. False when another connection's read kept part of it (it then stays
    /// until that connection's next checkpoint).
    bool truncateJournal();
    /// Refuses (true) or allows again (false) every write over this connection, outside any
    /// transaction.
    void setQueryOnly(bool queryOnly);

    // Write objects. Each is validated against its table before any statement runs.
    template <typename Companion>
    qint64 insert(const Companion& companion)
    {
        return write(companion, InsertMode::Insert);
    }
    template <typename Companion>
    void insertOrReplace(const Companion& companion)
    {
        write(companion, InsertMode::InsertOrReplace);
    }
    /// Inserts, or updates the stored row with the same key with the present members only.
    template <typename Companion>
    void insertOnConflictUpdate(const Companion& companion)
    {
        write(companion, InsertMode::OnConflictUpdate);
    }
    /// Updates the row whose key the write object carries; gives the number of rows changed.
    template <typename Companion>
    int update(const Companion& companion)
    {
        return updateRow(Companion::table(), row_reflection::writesOf(companion));
    }

    /// A statement of the caller's with bound parameters, read in full. Each row maps
    /// result column names to integers, reals, texts or null (an invalid QVariant).
    QList<QVariantMap> customSelect(const QString& sql, const QVariantList& parameters = {});
    /// A writing statement of the caller's with bound parameters; `writes` names the
    /// tables it may change, so that the watch queries over them run again.
    int customStatement(const QString& sql, const QVariantList& parameters, CacheTables writes);

    /// Runs the block in one transaction (a savepoint when one is open already): it
    /// commits when the block returns and rolls back when it throws.
    template <typename F>
    auto inTransaction(F&& block) -> std::invoke_result_t<F&, CacheOperations&>
    {
        begin();
        try {
            if constexpr (std::is_void_v<std::invoke_result_t<F&, CacheOperations&>>) {
                block(*this);
                commit();
            } else {
                auto result = block(*this);
                commit();
                return result;
            }
        } catch (...) {
            rollback();
            throw;
        }
    }

    /// The connection, for statements of the caller's own.
    SQLite::Database& database() { return m_db; }

    /// The tables written since the last call.
    CacheTables takeTouchedTables();
    /// The rows written since the last call, by table, of the writes that were committed
    /// (or made outside a transaction); the writes of a rolled-back transaction or
    /// savepoint are dropped with it.
    CacheChangeSet takeRowChanges();

    /// The text a LIKE pattern needs so that "%", "_" and "\" in it match only themselves
    /// (with ESCAPE '\').
    static QString escapeLike(const QString& text);

private:
    friend class MessagesStore;
    friend class ConversationsStore;
    friend class ContactsStore;
    friend class SyncStateStore;
    friend class OutboxStore;
    class StatementCache;

    /// Resets a cached statement when its use ends, so that no statement keeps a read open.
    struct StatementScope {
        SqlStatement& statement;
        ~StatementScope() { statement.reset(); }
    };

    /// The prepared statement of this text, kept for the next use.
    SqlStatement& statement(const QString& sql);
    /// Writes the present members of a write object with one insert statement, kept per
    /// table, mode and set of members; gives the row id. The members are bound straight
    /// from the object: the list of its writes is made only to word a problem or to make
    /// the statement the first time.
    template <typename Companion>
    qint64 write(const Companion& companion, InsertMode mode)
    {
        const TableDefinition& table = Companion::table();
        const row_reflection::PresentMembers members = row_reflection::presentMembers(companion);
        if (!table.acceptsColumns(members.present, members.nulls, true))
            table.requireValid(row_reflection::writesOf(companion), true);
        const quint64 shape = insertShape(table, mode, members.present);
        SqlStatement* kept = statementOfShape(shape);
        SqlStatement& st =
            kept ? *kept : keepStatementOfShape(shape, table.insertSql(row_reflection::writesOf(companion), mode));
        StatementScope scope{st};
        row_reflection::bindPresent(st, companion);
        return runInsert(st, table.id());
    }
    /// The key of the insert statements of a table, mode and set of members.
    static quint64 insertShape(const TableDefinition& table, InsertMode mode, quint64 members);
    /// The statement kept for a shape, or null.
    SqlStatement* statementOfShape(quint64 shape);
    /// Prepares and keeps the statement of a shape.
    SqlStatement& keepStatementOfShape(quint64 shape, const QString& sql);
    /// Runs a bound insert statement and reports its write; gives the row id.
    qint64 runInsert(SqlStatement& st, CacheTable table);
    int updateRow(const TableDefinition& table, const ColumnWrites& writes);
    qint64 now() const;
    void touch(CacheTable table, int changes);
    void begin();
    void commit();
    void rollback();
    /// Runs a statement of every transaction (its start, its commit), prepared at its
    /// first use and kept, not parsed again each time.
    void runKept(std::unique_ptr<SqlStatement>& kept, const char* sql);

    /// Runs a writing statement with its parameters bound by `bind` and reports it as a
    /// write of `table` when it changed rows; gives their number.
    template <typename Bind>
    int writeRows(const QString& sql, CacheTable table, Bind&& bind)
    {
        SqlStatement& st = statement(sql);
        StatementScope scope {st};
        bind(st);
        const int changes = st.exec();
        touch(table, changes);
        return changes;
    }
    int writeRows(const QString& sql, CacheTable table)
    {
        return writeRows(sql, table, [](SqlStatement&) {});
    }
    /// The rows of `sql` with its parameters bound by `bind`; `expectedRows` is room made
    /// ahead (a list of thousands that grows as it goes moves every row several times).
    template <typename Row, typename Bind>
    QList<Row> selectRows(const QString& sql, Bind&& bind, qsizetype expectedRows = 16)
    {
        SqlStatement& st = statement(sql);
        StatementScope scope {st};
        bind(st);
        QList<Row> rows;
        rows.reserve(expectedRows);
        while (st.step())
            row_reflection::read(st, rows.emplace_back());
        return rows;
    }
    /// The rows of `select` (a statement ending in a WHERE on the key) among any number of
    /// ids, bound as one JSON array.
    template <typename Row> QList<Row> rowsByIds(const QString& sqlWithIdsParameter, const QList<qint64>& ids)
    {
        if (ids.isEmpty())
            return {};
        const QString json = idsAsJson(ids);
        return selectRows<Row>(sqlWithIdsParameter, [&](SqlStatement& st) { st.bindText(1, json); });
    }
    static QString idsAsJson(const QList<qint64>& ids);

    /// SQLite's update hook: one call per row written by this connection.
    static void rowWritten(void* self, int operation, const char* database, const char* table, long long rowid);
    /// Where the row changes go now: the innermost open transaction's, or the committed set.
    CacheChangeSet& currentChanges();
    /// A whole-table change that names no rows.
    void resetTable(CacheTable table);

    SQLite::Database& m_db;
    std::shared_ptr<Clock> m_clock;
    std::unique_ptr<StatementCache> m_statements;
    std::unique_ptr<SqlStatement> m_begin;
    std::unique_ptr<SqlStatement> m_commit;
    CacheTables m_touched;
    int m_transactionDepth = 0;
    CacheChangeSet m_committed;
    std::vector<CacheChangeSet> m_open; // one per open transaction or savepoint, innermost last
    int m_rowsWritten = 0;              // rows the update hook reported, for customStatement
    std::unique_ptr<MessagesStore> m_messages;
    std::unique_ptr<ConversationsStore> m_conversations;
    std::unique_ptr<ContactsStore> m_contacts;
    std::unique_ptr<SyncStateStore> m_syncState;
    std::unique_ptr<OutboxStore> m_outbox;
};
