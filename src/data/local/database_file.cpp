#include "data/local/database_file.h"

#include "data/local/database_exception.h"
#include "data/local/schema_migration.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <QElapsedTimer>

#include <SQLiteCpp/Database.h>
#include <sqlite3.h>

#include <chrono>
#include <filesystem>
#include <thread>

namespace fs = std::filesystem;

namespace {

fs::path pathOf(const QString& path) { return fs::path(path.toStdString()); }

constexpr qint64 kBusyTimeoutMs = 5000;

constexpr QFileDevice::Permissions kOwnerOnly = QFileDevice::ReadOwner | QFileDevice::WriteOwner;
constexpr QFileDevice::Permissions kGroupOrOther = QFileDevice::ReadGroup | QFileDevice::WriteGroup | QFileDevice::ExeGroup |
                                                   QFileDevice::ReadOther | QFileDevice::WriteOther | QFileDevice::ExeOther;

} // namespace

QString DatabaseFile::migrarBancoParaSuporte(const QString& legacyFile, const QString& supportFolder)
{
    const QString target = QDir(supportFolder).filePath(QLatin1String(fileName));
    std::error_code ec;
    if (fs::exists(pathOf(target), ec))
        return target;
    if (!fs::exists(pathOf(legacyFile), ec))
        return target;

    try {
        fs::create_directories(pathOf(supportFolder));
        for (const char* suffix : {"", "-wal", "-shm", "-journal"}) {
            const fs::path from = pathOf(legacyFile + QLatin1String(suffix));
            const fs::path to = pathOf(target + QLatin1String(suffix));
            if (!fs::exists(from))
                continue;
            std::error_code renameError;
            fs::rename(from, to, renameError);
            if (renameError) {
                // Refused, for example across file systems: copy, then remove the original.
                fs::copy_file(from, to, fs::copy_options::overwrite_existing);
                fs::remove(from);
            }
        }
    } catch (const std::exception&) {
        return fs::exists(pathOf(target), ec) ? target : legacyFile;
    }
    return target;
}

std::unique_ptr<SQLite::Database> DatabaseFile::open(const QString& path)
{
    const QFileInfo info(path);
    if (!QDir().mkpath(info.absolutePath()))
        throw DatabaseException(QStringLiteral("Cannot create the folder %1").arg(info.absolutePath()));

    // The cache holds the user's messages: the file (and with it the side files SQLite
    // creates beside it, which take its mode) is readable by its owner only.
    QFile file(path);
    if (!file.exists()) {
        if (!file.open(QIODevice::WriteOnly | QIODevice::NewOnly, kOwnerOnly) && !file.exists())
            throw DatabaseException(QStringLiteral("Cannot create %1: %2").arg(path, file.errorString()));
        file.close();
    } else if (file.permissions() & kGroupOrOther) {
        file.setPermissions(kOwnerOnly);
    }

    // Two connections setting up a new file at once can meet in a lock order that SQLite
    // resolves by failing one of them at once ("database is locked") instead of waiting.
    // Every step below can run again, so the loser retries within the busy timeout.
    QElapsedTimer elapsed;
    elapsed.start();
    for (int attempt = 0;; ++attempt) {
        try {
            auto db = std::make_unique<SQLite::Database>(path.toStdString(),
                                                         SQLite::OPEN_READWRITE | SQLite::OPEN_CREATE | SQLite::OPEN_NOMUTEX);
            // The busy timeout comes first so that switching the journal mode waits for
            // another connection too.
            db->exec("PRAGMA busy_timeout = 5000");
            db->exec("PRAGMA journal_mode = WAL");
            // With the WAL journal, NORMAL cannot corrupt the file; a crash of the program
            // loses nothing, a power cut at most the last transactions.
            db->exec("PRAGMA synchronous = NORMAL");
            // Deleted rows are overwritten with zeros, not left in free space and free
            // pages: what a sign-out deletes is gone from the file.
            db->exec("PRAGMA secure_delete = ON");
            SchemaMigration::run(*db);
            return db;
        } catch (const SQLite::Exception& e) {
            if ((e.getErrorCode() & 0xff) != SQLITE_BUSY || elapsed.elapsed() >= kBusyTimeoutMs)
                throw DatabaseException(QString::fromUtf8(e.what()), e.getExtendedErrorCode());
            // This runs on the database's worker thread, never on the UI thread.
            std::this_thread::sleep_for(std::chrono::milliseconds(1 + attempt % 8));
        }
    }
}
