#include "data/local/schema_migration.h"

#include "core/logger/app_logger.h"
#include "data/local/contacts_cache.h"
#include "data/local/conversations_cache.h"
#include "data/local/database_failure.h"
#include "data/local/messages_cache.h"
#include "data/local/pending_outbox.h"
#include "data/local/sync_state.h"

#include <SQLiteCpp/Database.h>
#include <SQLiteCpp/Statement.h>
#include <sqlite3.h>

namespace {

const TableDefinition* const kCreationOrder[] = {
    &ConversationsCache::instance(), &MessagesCache::instance(), &ContactsCache::instance(),
    &PendingOutbox::instance(), &SyncState::instance(),
};

/// Upgrade steps in order: a step runs for a file whose version is below its bound and
/// adds its columns, in the order listed, at the end of the table.
struct UpgradeStep {
    int bound;
    const TableDefinition* table;
    std::vector<const char*> columns;
};

const std::vector<UpgradeStep>& upgradeSteps()
{
    static const std::vector<UpgradeStep> steps = {
        {2, &SyncState::instance(), {"last_full_sync_ts", "oldest_synced_msg_id"}},
        {3, &ContactsCache::instance(), {"display_name", "avatar"}},
        {4, &MessagesCache::instance(), {"edited_from_id"}},
        {5, &MessagesCache::instance(), {"my_reaction", "reactions"}},
        {6, &MessagesCache::instance(), {"is_favorite"}},
        {7, &MessagesCache::instance(), {"caption", "forwarded_from_display_name", "reply_missing", "reply_source_conversation_id"}},
        {8, &MessagesCache::instance(), {"local_path"}},
        {9, &ConversationsCache::instance(), {"is_pinned", "is_archived", "is_favorite", "manual_unread"}},
        {10, &ConversationsCache::instance(), {"is_muted"}},
        {11, &MessagesCache::instance(), {"link_preview"}},
    };
    return steps;
}

void exec(SQLite::Database& db, const QString& sql) { db.exec(sql.toStdString()); }

} // namespace

int SchemaMigration::userVersion(SQLite::Database& db)
{
    SQLite::Statement st(db, "PRAGMA user_version");
    st.executeStep();
    return st.getColumn(0).getInt();
}

QSet<QString> SchemaMigration::existingColumns(SQLite::Database& db, const QString& table)
{
    SQLite::Statement st(db, "SELECT name FROM pragma_table_info(?)");
    st.bind(1, table.toStdString());
    QSet<QString> names;
    while (st.executeStep())
        names.insert(QString::fromUtf8(st.getColumn(0).getText()));
    return names;
}

void SchemaMigration::run(SQLite::Database& db)
{
    if (userVersion(db) == schemaVersion) {
        ensureIndexes(db);
        return;
    }

    // IMMEDIATE takes the write lock at once, so a second instance opening the same file
    // waits here (busy timeout) and then finds the work done.
    db.exec("BEGIN IMMEDIATE");
    try {
        const int version = userVersion(db);
        if (version == 0)
            create(db);
        else if (version < schemaVersion)
            upgrade(db, version);
        if (version != schemaVersion) {
            createIndexes(db);
            exec(db, QStringLiteral("PRAGMA user_version = %1").arg(schemaVersion));
        }
        db.exec("COMMIT");
    } catch (...) {
        db.tryExec("ROLLBACK");
        throw;
    }
}

void SchemaMigration::create(SQLite::Database& db)
{
    for (const TableDefinition* table : kCreationOrder)
        exec(db, table->createSql());
}

void SchemaMigration::upgrade(SQLite::Database& db, int from)
{
    for (const UpgradeStep& step : upgradeSteps()) {
        if (from < step.bound)
            addMissingColumns(db, *step.table, step.columns);
    }
}

void SchemaMigration::addMissingColumns(SQLite::Database& db, const TableDefinition& table,
                                        const std::vector<const char*>& columns)
{
    // The table's columns are read once per step.
    const QSet<QString> existing = existingColumns(db, table.name());
    for (const char* column : columns) {
        if (!existing.contains(QLatin1String(column)))
            exec(db, table.addColumnSql(table.columnIndex(QLatin1String(column))));
    }
}

void SchemaMigration::ensureIndexes(SQLite::Database& db)
{
    // A file already at the current version may predate an index (releases that brought
    // it to this version without one): a cheap look at the schema, and the index is built
    // once. Without it the cache still works, only slower, so a failure other than a busy
    // file (retried by the opener) or damage (which the opener repairs) is only logged.
    SQLite::Statement st(db, "SELECT count(*) FROM sqlite_schema WHERE type = 'index' AND name = ?");
    st.bind(1, messagePageIndex);
    st.executeStep();
    if (st.getColumn(0).getInt() > 0)
        return;
    try {
        createIndexes(db);
    } catch (const SQLite::Exception& e) {
        const int code = e.getErrorCode() & 0xff;
        if (code == SQLITE_BUSY || code == SQLITE_LOCKED || DatabaseFailure::isDamage(e.getExtendedErrorCode()))
            throw;
        appLog().w(QStringLiteral("[cache] the history index could not be created: ") + QString::fromUtf8(e.what()));
    }
}

void SchemaMigration::createIndexes(SQLite::Database& db)
{
    exec(db, QStringLiteral("CREATE INDEX IF NOT EXISTS \"%1\" ON \"messages_cache\" (\"conversation_id\", \"timestamp\", \"id\")")
                 .arg(QLatin1String(messagePageIndex)));
}
