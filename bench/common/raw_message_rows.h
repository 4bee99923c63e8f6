#pragma once

// The raw side of the benches that set the cache beside plain sqlite3: a connection set up
// as the cache sets up its own, the message table's upsert as the cache writes it, bound
// from plain values, and its rows read in place.

#include "data/local/app_database.h"
#include "data/local/messages_cache.h"
#include "data/local/schema_migration.h"
#include "data/local/stores/cache_write_maps.h"
#include "data/local/table_definition.h"

#include <QString>

#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <cstdint>
#include <functional>
#include <stdexcept>
#include <string>

/// Throws with SQLite's message unless `rc` is a success code.
inline void checkSqlite(int rc, sqlite3* db, const char* what)
{
    if (rc != SQLITE_OK && rc != SQLITE_DONE && rc != SQLITE_ROW)
        throw std::runtime_error(std::string(what) + ": " + sqlite3_errmsg(db));
}

/// A raw connection to the file at `path` (made if missing) with the cache's pragmas (busy
/// timeout, WAL journal, synchronous = NORMAL, secure_delete) and its schema (tables and
/// index). `normalSync` false leaves SQLite's own synchronous = FULL.
inline sqlite3* openRawCache(const QString& path, bool normalSync = true)
{
    sqlite3* db = nullptr;
    checkSqlite(sqlite3_open_v2(path.toUtf8().constData(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX,
                                nullptr),
                db, "open");
    checkSqlite(sqlite3_exec(db, "PRAGMA busy_timeout = 5000", nullptr, nullptr, nullptr), db, "busy");
    checkSqlite(sqlite3_exec(db, "PRAGMA journal_mode = WAL", nullptr, nullptr, nullptr), db, "wal");
    if (normalSync)
        checkSqlite(sqlite3_exec(db, "PRAGMA synchronous = NORMAL", nullptr, nullptr, nullptr), db, "sync");
    checkSqlite(sqlite3_exec(db, "PRAGMA secure_delete = ON", nullptr, nullptr, nullptr), db, "secure delete");
    for (const TableDefinition* table : AppDatabase::allTables())
        checkSqlite(sqlite3_exec(db, table->createSql().toUtf8().constData(), nullptr, nullptr, nullptr), db, "create");
    const std::string index = std::string("CREATE INDEX IF NOT EXISTS \"") + SchemaMigration::messagePageIndex +
                              "\" ON \"messages_cache\" (\"conversation_id\", \"timestamp\", \"id\")";
    checkSqlite(sqlite3_exec(db, index.c_str(), nullptr, nullptr, nullptr), db, "index");
    return db;
}

/// The cache's own upsert of a message row, with every column rawMessageBind binds, and
/// the columns `more` sets besides.
inline std::string rawMessageUpsertSql(const std::function<void(MessagesCacheCompanion&)>& more = {})
{
    MessagesCacheCompanion c = MessagesCacheCompanion::insert(1, QStringLiteral("a"), QStringLiteral("text"), 1);
    c.id = 1;
    c.receiver = QStringLiteral("b");
    c.body = QStringLiteral("c");
    c.isRead = true;
    c.clientNonce = QStringLiteral("n");
    c.status = QStringLiteral("delivered");
    if (more)
        more(c);
    return MessagesCache::instance().insertSql(row_reflection::writesOf(c), InsertMode::OnConflictUpdate).toStdString();
}

/// Binds a bench message in the statement's column order: id, conversation_id, sender,
/// receiver, body, msg_type, is_read, timestamp, client_nonce, status.
inline void rawMessageBind(sqlite3_stmt* st, qint64 id, qint64 conversation, qint64 timestamp)
{
    const std::string sender = "usuario" + std::to_string(id % 7);
    const std::string receiver = "contato" + std::to_string(conversation);
    const std::string body = "Mensagem número " + std::to_string(id) + ": combinado, nos vemos amanhã às dez na entrada.";
    const std::string nonce = "nonce-" + std::to_string(id);
    sqlite3_bind_int64(st, 1, id);
    sqlite3_bind_int64(st, 2, conversation);
    sqlite3_bind_text(st, 3, sender.data(), int(sender.size()), SQLITE_TRANSIENT);
    sqlite3_bind_text(st, 4, receiver.data(), int(receiver.size()), SQLITE_TRANSIENT);
    sqlite3_bind_text(st, 5, body.data(), int(body.size()), SQLITE_TRANSIENT);
    sqlite3_bind_text(st, 6, "text", 4, SQLITE_STATIC);
    sqlite3_bind_int64(st, 7, 1);
    sqlite3_bind_int64(st, 8, timestamp);
    sqlite3_bind_text(st, 9, nonce.data(), int(nonce.size()), SQLITE_TRANSIENT);
    sqlite3_bind_text(st, 10, "delivered", 9, SQLITE_STATIC);
}

/// Steps a statement to its end and resets it, reading each row's values in place (each
/// text's pointer and length), keeping nothing; gives the number of rows.
inline int readRawRows(sqlite3_stmt* st)
{
    int rows = 0;
    std::int64_t sink = 0;
    while (sqlite3_step(st) == SQLITE_ROW) {
        const int columns = sqlite3_column_count(st);
        for (int c = 0; c < columns; ++c) {
            switch (sqlite3_column_type(st, c)) {
            case SQLITE_INTEGER:
                sink += sqlite3_column_int64(st, c);
                break;
            case SQLITE_TEXT:
                sink += sqlite3_column_bytes(st, c) + (sqlite3_column_text(st, c) ? 1 : 0);
                break;
            default:
                break;
            }
        }
        ++rows;
    }
    sqlite3_reset(st);
    benchmark::DoNotOptimize(sink);
    return rows;
}
