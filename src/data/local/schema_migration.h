#pragma once

#include <QSet>
#include <QString>

#include <vector>

namespace SQLite {
class Database;
}
class TableDefinition;

/// Brings a cache file to the current schema version: creates the tables of a new file
/// (user version 0) or upgrades an older one, then records the version.
///
/// The creation or upgrade and the version update run in one transaction, and every
/// upgrade step adds only the columns that are missing. An upgrade that fails half-way
/// therefore leaves the file exactly as it was, and the next open runs it again in full.
/// Secondary indexes missing from a file of any version are created at every open (a
/// look at the schema when they are there).
class SchemaMigration {
public:
    static constexpr int schemaVersion = 11;
    /// Secondary index for history pages by (timestamp, id) within a conversation.
    static constexpr const char* messagePageIndex = "messages_cache_conversation_page";

    /// Runs on a freshly opened connection, before any other statement.
    static void run(SQLite::Database& db);

    static int userVersion(SQLite::Database& db);
    /// The names of the table's columns as the file has them now.
    static QSet<QString> existingColumns(SQLite::Database& db, const QString& table);

private:
    static void create(SQLite::Database& db);
    static void upgrade(SQLite::Database& db, int from);
    static void addMissingColumns(SQLite::Database& db, const TableDefinition& table, const std::vector<const char*>& columns);
    static void createIndexes(SQLite::Database& db);
    /// Creates the indexes a file at the current version lacks.
    static void ensureIndexes(SQLite::Database& db);
};
