#pragma once

#include <QString>

#include <memory>

namespace SQLite {
class Database;
}

/// Opening the cache file when it may be damaged.
///
/// A damaged file is found at opening: the open or the schema step fails with SQLite's
/// "malformed" or "not a database", or a check of the file's structure (`PRAGMA
/// quick_check`) fails. The check reads the whole file, so it runs only when there is a
/// reason: the header names more pages than the file holds, or statements of an earlier
/// run met damage and left a mark beside the file (`markForCheck`).
///
/// A damaged file is moved aside with its side files ("<file>.damaged-<UTC time>", plus
/// "-wal" and "-shm"), a new cache is created in its place, and what the server never
/// received is read back from the damaged copy, as far as it can still be read: the
/// messages with local ids (queued, sending or failed) with their conversations, and the
/// cache's owner. The copy stays on disk for `kDamagedCopyDays` days (by the time in its
/// name) and is removed at the first open after that, or when the cache is emptied for
/// a user leaving (`removeDamagedCopies`).
///
/// Only the first connection of the process to a file checks it: a file another
/// connection of this process holds open is never moved away under it.
class CacheRecovery {
public:
    static constexpr int kDamagedCopyDays = 7;

    /// Opens the file as DatabaseFile::open does, rebuilding it when it is damaged.
    /// Throws DatabaseException when it cannot be opened nor rebuilt.
    static std::unique_ptr<SQLite::Database> open(const QString& path);
    /// The connection opened by `open` for `path` is closing.
    static void released(const QString& path);
    /// Removes every copy of a damaged file kept beside the cache at `path`, whatever its
    /// age: the user whose messages they hold is leaving. A copy that cannot be removed
    /// is logged and left.
    static void removeDamagedCopies(const QString& path);

    /// Statements met damage in the file at `path`: the next start checks it.
    static void markForCheck(const QString& path, const QString& reason);
    /// The mark's file beside the cache.
    static QString checkMarkPath(const QString& path);
    /// The problems `PRAGMA quick_check` reports, "" for a sound file.
    static QString structureProblem(SQLite::Database& db);
};
