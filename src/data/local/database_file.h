#pragma once

#include <QString>

#include <memory>

namespace SQLite {
class Database;
}

/// The cache's file: its name, the move of a file left by an older release, and opening.
class DatabaseFile {
public:
    static constexpr const char* fileName = "tembrix_chat.db";

    /// Moves a database an older release kept at `legacyFile` (and its side files) into
    /// `supportFolder`, and gives the file to open. Never fails: when the move cannot be
    /// completed the database is opened where it is (the target if it exists by then,
    /// else the legacy file); files already moved stay moved.
    static QString migrarBancoParaSuporte(const QString& legacyFile, const QString& supportFolder);

    /// Opens the file for one connection: creates its folder and the file (owner-only) if
    /// missing, sets the journal, busy, sync and secure-delete settings, and brings the
    /// schema to the current version. Throws DatabaseException when any of it fails.
    static std::unique_ptr<SQLite::Database> open(const QString& path);
};
