/*
 * Runs SQL over one SQLite connection and keeps account of the rows and tables it changed. Inserts
 * and updates go through kept prepared statements; SQLite's update hook records the rows it
 * reports, while touch and resetTable mark whole tables. Records land in the set of the innermost
 * open transaction, move outward with each commit and reach the committed set at the outermost
 * one, where takeRowChanges collects them; a rollback drops its own set. The stores are built over
 * this object and share its statements and change sets, with no lock, so use must stay on one
 * thread.
 */
#include "data/local/cache_operations.h"

#include "core/time/clock.h"
#include "data/local/cache_value_reader.h"
#include "data/local/invalid_data_exception.h"
#include "data/local/sql_statement.h"
#include "data/local/stores/contacts_store.h"
#include "data/local/stores/conversations_store.h"
#include "data/local/stores/messages_store.h"
#include "data/local/stores/outbox_store.h"
#include "data/local/stores/sync_state_store.h"

#include <SQLiteCpp/Database.h>
#include <SQLiteCpp/Statement.h>
#include <sqlite3.h>

#include <QJsonArray>
#include <QJsonDocument>

#include <array>
#include <cstring>
#include <functional>

namespace {

void bindText(SqlStatement& st, int index, const QString& text) { st.bindText(index, text); }

void bindSql(SqlStatement& st, int index, const SqlValue& value)
{
    if (const auto* i = std::get_if<qint64>(&value))
        st.bind(index, *i);
    else if (const auto* s = std::get_if<QStringView>(&value))
        st.bindText(index, *s);
    else
        st.bindNull(index);
}

void bindVariant(SqlStatement& st, int index, const QVariant& value)
{
    // Null is settled before the type is looked at, and a bool becomes 1 or 0. A kind with no
    // branch throws during binding, so the statement does not run.
    if (CacheValueReader::isNull(value))
        st.bindNull(index);
    else if (value.metaType().id() == QMetaType::Bool)
        st.bind(index, qint64(value.toBool() ? 1 : 0));
    else if (CacheValueReader::isInteger(value))
        st.bind(index, qint64(value.toLongLong()));
    else if (CacheValueReader::isReal(value))
        st.bind(index, value.toDouble());
    else if (value.metaType().id() == QMetaType::QString)
        bindText(st, index, value.toString());
    else
        throw InvalidDataException(
            QStringLiteral("A statement parameter of kind %1 cannot be bound").arg(QLatin1String(value.metaType().name())));
}

// The name goes in as it is, with no escaping, so pass fixed table names only.
QString quoted(const char* name) { return QLatin1Char('"') + QLatin1String(name) + QLatin1Char('"'); }

} // namespace

// Keeps prepared statements in two maps, by text and by shape. A map that holds 256 statements is
// emptied whole before the next new one goes in, so a returned reference lasts only until a later
// miss: finish with it before asking for another statement.
class CacheOperations::StatementCache {
public:
    explicit StatementCache(SQLite::Database& db)
        : m_db(db)
    {
    }

    SqlStatement& bySql(const QString& sql)
    {
        // The stores run their statements from texts made once: a text that is the very one
        // used lately (the same data, not an equal copy) is found without hashing it (a
        // select of every message column is some seven hundred characters, hashed at every
        // page read otherwise).
        for (const Recent& r : m_recent)
            if (r.statement && r.sql.isSharedWith(sql) && r.sql.constData() == sql.constData() && r.sql.size() == sql.size())
                return *r.statement;
        auto it = m_bySql.find(sql);
        if (it == m_bySql.end()) {
            // The recent slots point at statements owned by m_bySql, so both are emptied together;
            // a slot left behind would lead to a destroyed statement.
            if (m_bySql.size() >= kLimit) {
                m_bySql.clear();
                m_recent = {};
            }
            it = m_bySql.insert(sql, std::make_shared<SqlStatement>(m_db, sql));
        }
        // The slots are filled in a ring, 0 to 3 and then 0 again, so a fifth text pushes out the
        // first.
        m_recent[m_nextRecent] = Recent{sql, it.value().get()};
        m_nextRecent = (m_nextRecent + 1) % m_recent.size();
        return *it.value();
    }

    SqlStatement& byShape(quint64 shape, const std::function<QString()>& makeSql)
    {
        // The text is built only on a miss; a known shape costs one lookup.
        SqlStatement* kept = findByShape(shape);
        return kept ? *kept : keepByShape(shape, makeSql());
    }

    SqlStatement* findByShape(quint64 shape)
    {
        auto it = m_byShape.constFind(shape);
        return it == m_byShape.cend() ? nullptr : it.value().get();
    }

    // Inserting a shape that is already kept would replace and destroy its statement, so callers
    // try findByShape first.
    SqlStatement& keepByShape(quint64 shape, const QString& sql)
    {
        if (m_byShape.size() >= kLimit)
            m_byShape.clear();
        return *m_byShape.insert(shape, std::make_shared<SqlStatement>(m_db, sql)).value();
    }

private:
    /// A statement of m_bySql with the text it was found by (a copy sharing its data).
    struct Recent {
        // Holding the copy keeps the text's buffer alive, so another text cannot turn up at the
        // same address and match by mistake.
        QString sql;
        SqlStatement* statement = nullptr;
    };

    static constexpr qsizetype kLimit = 256;
    SQLite::Database& m_db;
    QHash<QString, std::shared_ptr<SqlStatement>> m_bySql;
    std::array<Recent, 4> m_recent;
    size_t m_nextRecent = 0;
    QHash<quint64, std::shared_ptr<SqlStatement>> m_byShape;
};

CacheOperations::CacheOperations(SQLite::Database& db, std::shared_ptr<Clock> clock)
    : m_db(db)
    , m_clock(std::move(clock))
    , m_statements(std::make_unique<StatementCache>(db))
    , m_messages(std::make_unique<MessagesStore>(*this))
    , m_conversations(std::make_unique<ConversationsStore>(*this))
    , m_contacts(std::make_unique<ContactsStore>(*this))
    , m_syncState(std::make_unique<SyncStateStore>(*this))
    , m_outbox(std::make_unique<OutboxStore>(*this))
{
    // Set last, when the members the hook writes to exist. A connection has one update hook, so
    // setting another on it would end the recording here.
    sqlite3_update_hook(m_db.getHandle(), &CacheOperations::rowWritten, this);
}

// The connection is not owned here and may live on, so the hook comes off before the members go;
// otherwise a later write would call rowWritten with a dead pointer. The connection must still be
// open at this point.
CacheOperations::~CacheOperations() { sqlite3_update_hook(m_db.getHandle(), nullptr, nullptr); }

// SQLite calls this in the middle of a running statement, so it must not run SQL on the
// connection; it only notes the row in memory.
void CacheOperations::rowWritten(void* self, int operation, const char*, const char* table, long long rowid)
{
    auto* ops = static_cast<CacheOperations*>(self);
    // Counted before the table is looked up, so customStatement also sees reported rows of tables
    // that are not recorded below.
    ++ops->m_rowsWritten;
    // The tables keyed by an integer id, whose id is the rowid. sync_state is keyed by
    // text: its writes are reported through the table-level touch only.
    CacheTable which;
    if (std::strcmp(table, "messages_cache") == 0)
        which = CacheTable::MessagesCache;
    else if (std::strcmp(table, "conversations_cache") == 0)
        which = CacheTable::ConversationsCache;
    else if (std::strcmp(table, "contacts_cache") == 0)
        which = CacheTable::ContactsCache;
    else if (std::strcmp(table, "pending_outbox") == 0)
        which = CacheTable::PendingOutbox;
    else
        return;
    const CacheRowChange change = operation == SQLITE_INSERT   ? CacheRowChange::Inserted
                                  : operation == SQLITE_DELETE ? CacheRowChange::Deleted
                                                               : CacheRowChange::Updated;
    ops->currentChanges().record(which, qint64(rowid), change);
}

CacheChangeSet& CacheOperations::currentChanges() { return m_open.empty() ? m_committed : m_open.back(); }

void CacheOperations::resetTable(CacheTable table)
{
    currentChanges().reset(table);
    m_touched |= table;
}

CacheChangeSet CacheOperations::takeRowChanges()
{
    CacheChangeSet out = std::move(m_committed);
    // A moved-from set has no promised content, so an empty one takes its place. The sets of open
    // transactions stay in m_open.
    m_committed = CacheChangeSet();
    return out;
}

qint64 CacheOperations::now() const { return m_clock->nowMs(); }

void CacheOperations::touch(CacheTable table, int changes)
{
    // A write that changed no row leaves the table unreported.
    if (changes > 0) {
        m_touched |= table;
        currentChanges().touch(table);
    }
}

CacheTables CacheOperations::takeTouchedTables()
{
    const CacheTables touched = m_touched;
    m_touched = {};
    return touched;
}

QString CacheOperations::escapeLike(const QString& text)
{
    QString out;
    out.reserve(text.size());
    for (const QChar c : text) {
        // The backslash is escaped too, being the escape sign itself: 50%_a becomes 50\%\_a.
        if (c == QLatin1Char('\\') || c == QLatin1Char('%') || c == QLatin1Char('_'))
            out += QLatin1Char('\\');
        out += c;
    }
    return out;
}

SqlStatement& CacheOperations::statement(const QString& sql) { return m_statements->bySql(sql); }

QString CacheOperations::idsAsJson(const QList<qint64>& ids)
{
    // Any number of ids in one query, as one bound JSON array.
    QJsonArray array;
    for (qint64 id : ids)
        array.append(id);
    // Ids 3 and 7 give [3,7]; an empty list gives [].
    return QString::fromUtf8(QJsonDocument(array).toJson(QJsonDocument::Compact));
}

// ---------------------------------------------------------------------------------------
// Write objects

quint64 CacheOperations::insertShape(const TableDefinition& table, InsertMode mode, quint64 members)
{
    // The parts must not overlap: members in bits 0 to 39, the mode in 40 to 47, the table id from
    // 48 up. A member at bit 40 or above would run into the mode and could pick another statement.
    return (quint64(table.id()) << 48) | (quint64(mode) << 40) | members;
}

SqlStatement* CacheOperations::statementOfShape(quint64 shape) { return m_statements->findByShape(shape); }

SqlStatement& CacheOperations::keepStatementOfShape(quint64 shape, const QString& sql)
{
    return m_statements->keepByShape(shape, sql);
}

qint64 CacheOperations::runInsert(SqlStatement& st, CacheTable table)
{
    // The id returned belongs to this write only if a row was inserted. When an upsert updates a
    // stored row, SQLite leaves the id of an earlier insert in place; insertOnConflictUpdate
    // discards the result.
    touch(table, st.exec());
    return m_db.getLastInsertRowid();
}

int CacheOperations::updateRow(const TableDefinition& table, const ColumnWrites& writes)
{
    table.requireValid(writes, false);
    const int keyColumn = table.columnIndex(table.primaryKey());
    const ColumnWrite* key = nullptr;
    quint64 mask = 0;
    for (const ColumnWrite& w : writes) {
        // One bit per column: writes of columns 0, 2 and 5 give 1 + 4 + 32 = 37.
        mask |= quint64(1) << w.column;
        if (w.column == keyColumn)
            key = &w;
    }
    if (!key)
        throw InvalidDataException(QStringLiteral("Invalid data for %1: %2: the key of the row to update is missing")
                                       .arg(table.name(), table.fieldName(keyColumn)));
    if (writes.size() == 1)
        return 0; // nothing but the key
    // 0xff stands where an insert has its mode, so an insert and an update of the same columns
    // keep separate statements.
    const quint64 shape = (quint64(table.id()) << 48) | (quint64(0xff) << 40) | mask;
    SqlStatement& st = m_statements->byShape(shape, [&] { return table.updateSql(writes); });
    StatementScope scope{st};
    int index = 1;
    // The key is bound last, after the columns to set: with key column 0 and writes of 0, 2 and 5,
    // column 2 takes parameter 1, column 5 takes 2 and the key takes 3. The shape does not record
    // order, so the same set of columns must be listed in the same order each time to fit the kept
    // text.
    for (const ColumnWrite& w : writes) {
        if (w.column != keyColumn)
            bindSql(st, index++, w.value);
    }
    bindSql(st, index, key->value);
    const int changes = st.exec();
    touch(table.id(), changes);
    return changes;
}

// ---------------------------------------------------------------------------------------
// Whole cache

void CacheOperations::clearOfflineData()
{
    // One transaction, so either every table is emptied or none is. On a rollback the resets
    // recorded below go with it.
    inTransaction([](CacheOperations& ops) {
        const std::pair<const char*, CacheTable> tables[] = {
            {"messages_cache", CacheTable::MessagesCache},
            {"pending_outbox", CacheTable::PendingOutbox},
            {"sync_state", CacheTable::SyncState},
            {"conversations_cache", CacheTable::ConversationsCache},
            {"contacts_cache", CacheTable::ContactsCache},
        };
        for (const auto& [name, table] : tables) {
            // A DELETE without WHERE empties the table without reporting its rows.
            ops.m_db.exec((QStringLiteral("DELETE FROM ") + quoted(name)).toStdString());
            ops.resetTable(table);
        }
    });
}

bool CacheOperations::truncateJournal()
{
    // Columns: busy (1 when it could not complete), journal frames, frames copied (-1 and -1
    // when the file is not in WAL mode).
    SQLite::Statement st(m_db, "PRAGMA wal_checkpoint(TRUNCATE)");
    if (!st.executeStep())
        return false;
    // Only the busy column decides, so a file that is not in WAL mode counts as done.
    return st.getColumn(0).getInt() == 0;
}

void CacheOperations::setQueryOnly(bool queryOnly)
{
    // The setting belongs to the connection and stays until it is changed, so it also holds for
    // statements prepared earlier.
    m_db.exec(queryOnly ? "PRAGMA query_only = 1" : "PRAGMA query_only = 0");
}

// ---------------------------------------------------------------------------------------
// Statements of the caller's

QList<QVariantMap> CacheOperations::customSelect(const QString& sql, const QVariantList& parameters)
{
    SqlStatement& st = m_statements->bySql(sql);
    StatementScope scope{st};
    // SQLite numbers parameters from 1, the list from 0.
    for (int i = 0; i < parameters.size(); ++i)
        bindVariant(st, i + 1, parameters[i]);
    QList<QVariantMap> rows;
    const int count = st.columnCount();
    while (st.step()) {
        QVariantMap row;
        for (int i = 0; i < count; ++i) {
            QVariant value;
            // SQLite types each value, not each column, so the kind is tested anew in every row. A
            // null passes all the tests and leaves the variant invalid.
            if (st.isInteger(i))
                value = qlonglong(st.int64(i));
            else if (st.isReal(i))
                value = st.real(i);
            else if (st.isText(i))
                value = st.text(i);
            else if (!st.isNull(i))
                value = st.blob(i);
            // Rows are keyed by column name, so of two result columns with the same name the later
            // one wins; give them aliases to keep both.
            row.insert(st.columnName(i), value);
        }
        rows.append(row);
    }
    return rows;
}

int CacheOperations::customStatement(const QString& sql, const QVariantList& parameters, CacheTables writes)
{
    SqlStatement& st = m_statements->bySql(sql);
    StatementScope scope{st};
    for (int i = 0; i < parameters.size(); ++i)
        bindVariant(st, i + 1, parameters[i]);
    // Compared after the run to tell whether the hook saw the rows. If an update changes 3 rows,
    // the count goes from 10 to 13 and the tables are only touched; if a DELETE without WHERE
    // removes 3, it stays at 10 and they are reset.
    const int rowsBefore = m_rowsWritten;
    const int changes = st.exec();
    if (changes > 0) {
        m_touched |= writes;
        // A statement whose rows the update hook did not see (a DELETE without WHERE)
        // changed its tables as a whole.
        const bool followed = m_rowsWritten != rowsBefore;
        for (int i = 0; i < CacheChangeSet::tableCount; ++i) {
            const CacheTable table = CacheChangeSet::tableAt(i);
            if (writes.testFlag(table))
                followed ? currentChanges().touch(table) : resetTable(table);
        }
    }
    return changes;
}

// ---------------------------------------------------------------------------------------
// Transactions

void CacheOperations::runKept(std::unique_ptr<SqlStatement>& kept, const char* sql)
{
    // The text is read at the first use only, so each holder must always be passed the same one.
    if (!kept)
        kept = std::make_unique<SqlStatement>(m_db, QString::fromLatin1(sql));
    StatementScope scope{*kept};
    kept->exec();
}

void CacheOperations::begin()
{
    // The depth before the increment names the savepoint: the outermost call begins the
    // transaction, the next opens s1 and the one inside it s2. Depth and change set are added only
    // once the statement has succeeded, so a failed begin leaves nothing to undo.
    if (m_transactionDepth == 0)
        runKept(m_begin, "BEGIN IMMEDIATE"); // the write lock at once: no deadlock with another connection
    else
        m_db.exec(QStringLiteral("SAVEPOINT s%1").arg(m_transactionDepth).toStdString());
    ++m_transactionDepth;
    m_open.emplace_back();
}

void CacheOperations::commit()
{
    // A failure here throws while depth and change set are still in place, which is what the
    // rollback called by inTransaction expects.
    if (m_transactionDepth == 1)
        runKept(m_commit, "COMMIT");
    else
        m_db.exec(QStringLiteral("RELEASE s%1").arg(m_transactionDepth - 1).toStdString());
    --m_transactionDepth;
    CacheChangeSet done = std::move(m_open.back());
    m_open.pop_back();
    // With the own set popped, this is the enclosing transaction's set, or the committed one at
    // the outermost level. Rows of a released savepoint can therefore still be dropped by an outer
    // rollback.
    currentChanges().merge(done);
}

void CacheOperations::rollback()
{
    if (m_transactionDepth == 1) {
        // Does not throw on failure: the caller is about to rethrow the first error, and SQLite
        // may already have ended the transaction itself.
        m_db.tryExec("ROLLBACK");
    } else {
        const QString name = QStringLiteral("s%1").arg(m_transactionDepth - 1);
        // ROLLBACK TO undoes the writes but leaves the savepoint open; RELEASE removes it, so the
        // name is free for the next one at this depth.
        m_db.tryExec(QStringLiteral("ROLLBACK TO %1; RELEASE %1").arg(name).toStdString().c_str());
    }
    --m_transactionDepth;
    m_open.pop_back();
}
