#include "data/local/cache_recovery.h"

#include "core/logger/app_logger.h"
#include "data/local/database_exception.h"
#include "data/local/database_failure.h"
#include "data/local/database_file.h"
#include "data/local/schema_migration.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QMap>
#include <QSet>
#include <QStringList>
#include <QUrl>
#include <QVariant>
#include <QtEndian>

#include <SQLiteCpp/Database.h>
#include <SQLiteCpp/Statement.h>
#include <sqlite3.h>

#include <mutex>
#include <utility>

namespace cache_recovery_detail {

// The connections this process holds open, by file.
std::mutex& openFilesMutex()
{
    static std::mutex mutex;
    return mutex;
}

QHash<QString, int>& openFiles()
{
    static QHash<QString, int> files;
    return files;
}

QString fileKey(const QString& path) { return QFileInfo(path).absoluteFilePath(); }

const char* const kSideSuffixes[] = {"-wal", "-shm", "-journal"};

// The header names more pages than the file holds, or the file is not made of whole
// pages: it was cut short. (Only a reason for the full check: a file whose last
// checkpoint was interrupted looks the same until its journal is read.)
bool headerDisagreesWithLength(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    const qint64 length = file.size();
    const QByteArray header = file.read(100);
    static const char magic[] = "SQLite format 3";
    if (header.size() < 100 || !header.startsWith(QByteArrayView(magic, sizeof magic)))
        return false; // an empty file is a new cache; anything else fails to open
    const auto* bytes = reinterpret_cast<const uchar*>(header.constData());
    qint64 pageSize = qFromBigEndian<quint16>(bytes + 16);
    if (pageSize == 1)
        pageSize = 65536;
    if (pageSize < 512 || (pageSize & (pageSize - 1)) != 0 || length % pageSize != 0)
        return true;
    const quint32 pages = qFromBigEndian<quint32>(bytes + 28);
    const quint32 changeCounter = qFromBigEndian<quint32>(bytes + 24);
    const quint32 validFor = qFromBigEndian<quint32>(bytes + 92);
    return pages != 0 && changeCounter == validFor && qint64(pages) * pageSize > length;
}

const QString kAsideInfix = QStringLiteral(".damaged-");
const QString kAsideTimeFormat = QStringLiteral("yyyyMMdd-HHmmss");

QString asideName(const QString& path)
{
    const QString base = path + kAsideInfix + QDateTime::currentDateTimeUtc().toString(kAsideTimeFormat);
    QString aside = base;
    for (int n = 2; QFileInfo::exists(aside) || QFileInfo::exists(aside + QLatin1String("-wal")); ++n)
        aside = base + QLatin1Char('-') + QString::number(n);
    return aside;
}

// Moves the file and its side files aside. A side file that cannot follow is removed: left
// in place, SQLite would read it into the new file.
void moveAside(const QString& path, const QString& aside)
{
    if (!QFile::rename(path, aside))
        throw DatabaseException(QStringLiteral("The damaged cache %1 cannot be moved aside").arg(path));
    for (const char* suffix : kSideSuffixes) {
        const QString side = path + QLatin1String(suffix);
        if (QFileInfo::exists(side) && !QFile::rename(side, aside + QLatin1String(suffix)) && !QFile::remove(side))
            throw DatabaseException(QStringLiteral("The damaged cache's %1 cannot be moved aside").arg(side));
    }
}

QVariant columnValue(const SQLite::Column& column)
{
    switch (column.getType()) {
    case SQLITE_INTEGER:
        return QVariant::fromValue<qint64>(column.getInt64());
    case SQLITE_FLOAT:
        return column.getDouble();
    case SQLITE_TEXT:
        return QString::fromUtf8(column.getText(), column.getBytes());
    case SQLITE_BLOB:
        return QByteArray(static_cast<const char*>(column.getBlob()), column.getBytes());
    default:
        return {};
    }
}

void bindSalvaged(SQLite::Statement& st, int index, const QVariant& value)
{
    switch (value.typeId()) {
    case QMetaType::LongLong:
        st.bind(index, static_cast<int64_t>(value.toLongLong()));
        break;
    case QMetaType::Double:
        st.bind(index, value.toDouble());
        break;
    case QMetaType::QString:
        st.bind(index, value.toString().toStdString());
        break;
    case QMetaType::QByteArray: {
        const QByteArray bytes = value.toByteArray();
        st.bind(index, bytes.constData(), int(bytes.size()));
        break;
    }
    default:
        st.bind(index);
    }
}

// The rows of one table the damaged copy still gives. A scan stops at the first damaged
// page, so a failed scan in key order is followed by one in the reverse order, which
// reaches the rows beyond the damage.
struct SalvagedRows {
    QList<QVariantMap> rows;
    bool complete = false;
};

SalvagedRows salvageRows(SQLite::Database& db, const QString& table, const QString& condition)
{
    QMap<qint64, QVariantMap> found;
    SalvagedRows salvaged;
    for (const char* order : {"ASC", "DESC"}) {
        try {
            const QString sql = QStringLiteral("SELECT rowid, * FROM \"%1\" WHERE %2 ORDER BY rowid %3")
                                    .arg(table, condition, QLatin1String(order));
            SQLite::Statement st(db, sql.toStdString());
            while (st.executeStep()) {
                QVariantMap row;
                for (int i = 1; i < st.getColumnCount(); ++i)
                    row.insert(QString::fromUtf8(st.getColumnName(i)), columnValue(st.getColumn(i)));
                found.insert(st.getColumn(0).getInt64(), row);
            }
            salvaged.complete = true;
            break;
        } catch (const std::exception&) {
            // Damage on the way: what was read stays; the other direction may reach more.
        }
    }
    salvaged.rows = found.values();
    return salvaged;
}

// A read-only connection to the damaged copy. SQLite refuses a file whose header names
// more pages than it holds unless the schema is "writable", which on a read-only
// connection only lets it read what is there.
std::unique_ptr<SQLite::Database> openDamagedCopy(const QString& aside)
{
    const auto readable = [](const std::string& name, int flags) -> std::unique_ptr<SQLite::Database> {
        try {
            auto db = std::make_unique<SQLite::Database>(name, flags);
            db->exec("PRAGMA writable_schema = ON");
            db->exec("SELECT count(*) FROM sqlite_schema");
            return db;
        } catch (const std::exception&) {
            return nullptr;
        }
    };
    if (auto db = readable(aside.toStdString(), SQLite::OPEN_READONLY))
        return db;
    // Without its journal, as the bytes stand.
    const QString uri = QUrl::fromLocalFile(aside).toString(QUrl::FullyEncoded) + QStringLiteral("?immutable=1");
    return readable(uri.toStdString(), SQLite::OPEN_READONLY | SQLite::OPEN_URI);
}

struct Salvage {
    SalvagedRows messages;
    SalvagedRows conversations;
    SalvagedRows owners;
    bool opened = false;
};

// What the server never received: the messages with local ids, their conversations (so
// they show before the next sync), and the cache's owner (so the next sign-in by the same
// user keeps them).
Salvage salvageFrom(const QString& aside)
{
    Salvage salvage;
    const std::unique_ptr<SQLite::Database> db = openDamagedCopy(aside);
    if (!db)
        return salvage;
    salvage.opened = true;
    salvage.messages = salvageRows(*db, QStringLiteral("messages_cache"), QStringLiteral("\"id\" < 0"));
    QStringList conversationIds;
    for (const QVariantMap& row : std::as_const(salvage.messages.rows)) {
        const QVariant id = row.value(QStringLiteral("conversation_id"));
        if (id.typeId() == QMetaType::LongLong && !conversationIds.contains(QString::number(id.toLongLong())))
            conversationIds.append(QString::number(id.toLongLong()));
    }
    if (!conversationIds.isEmpty())
        salvage.conversations = salvageRows(*db, QStringLiteral("conversations_cache"),
                                            QStringLiteral("\"id\" IN (%1)").arg(conversationIds.join(QLatin1Char(','))));
    salvage.owners =
        salvageRows(*db, QStringLiteral("sync_state"), QStringLiteral("substr(\"key\", 1, 12) = 'cache_owner:'"));
    return salvage;
}

// Writes the salvaged rows into the new file, in the columns both files have.
int restoreRows(SQLite::Database& db, const QString& table, const QList<QVariantMap>& rows)
{
    const QSet<QString> columns = SchemaMigration::existingColumns(db, table);
    int restored = 0;
    for (const QVariantMap& row : rows) {
        QStringList names;
        QVariantList values;
        for (auto it = row.cbegin(); it != row.cend(); ++it) {
            if (columns.contains(it.key())) {
                names.append(QLatin1Char('"') + it.key() + QLatin1Char('"'));
                values.append(it.value());
            }
        }
        if (names.isEmpty())
            continue;
        const QString sql = QStringLiteral("INSERT OR IGNORE INTO \"%1\" (%2) VALUES (%3)")
                                .arg(table, names.join(QLatin1Char(',')),
                                     QStringList(names.size(), QStringLiteral("?")).join(QLatin1Char(',')));
        SQLite::Statement st(db, sql.toStdString());
        for (int i = 0; i < values.size(); ++i)
            bindSalvaged(st, i + 1, values[i]);
        restored += st.exec();
    }
    return restored;
}

int restore(SQLite::Database& db, const Salvage& salvage)
{
    db.exec("BEGIN IMMEDIATE");
    try {
        restoreRows(db, QStringLiteral("conversations_cache"), salvage.conversations.rows);
        const int messages = restoreRows(db, QStringLiteral("messages_cache"), salvage.messages.rows);
        restoreRows(db, QStringLiteral("sync_state"), salvage.owners.rows);
        db.exec("COMMIT");
        return messages;
    } catch (...) {
        db.tryExec("ROLLBACK");
        throw;
    }
}

std::unique_ptr<SQLite::Database> rebuild(const QString& path, const QString& damage)
{
    const QString aside = asideName(path);
    moveAside(path, aside);
    const Salvage salvage = salvageFrom(aside);
    std::unique_ptr<SQLite::Database> db = DatabaseFile::open(path);
    int restored = 0;
    QString restoreFailure;
    try {
        restored = restore(*db, salvage);
    } catch (const std::exception& e) {
        restoreFailure = QString::fromUtf8(e.what());
    }

    QString outcome;
    if (!salvage.opened)
        outcome = QStringLiteral("nothing could be read back from it");
    else if (!restoreFailure.isEmpty())
        outcome = QStringLiteral("its %1 unsent messages could not be written to the new cache (%2); they stay in the copy")
                      .arg(salvage.messages.rows.size())
                      .arg(restoreFailure);
    else
        outcome = QStringLiteral("%1 unsent messages were recovered%2")
                      .arg(restored)
                      .arg(salvage.messages.complete ? QString()
                                                     : QStringLiteral(" (the damage hid part of them: some may be lost)"));
    appLog().w(QStringLiteral("[cache] the cache file was damaged (%1): it was moved to %2 and a new cache was created; %3")
                   .arg(damage, aside, outcome));
    return db;
}

// The copies of damaged files beside the cache at `path` ("<file>.damaged-<UTC time>[-n]",
// with their "-wal" and "-shm"), by name.
QStringList damagedCopies(const QFileInfo& cache)
{
    return cache.absoluteDir().entryList({cache.fileName() + kAsideInfix + QLatin1Char('*')},
                                         QDir::Files | QDir::Hidden | QDir::System);
}

// The copies hold what could not be read back, and the user's messages with it: they are
// kept for a week, long enough to look into them, then removed. The time is the one in
// the name (the move keeps the file's own dates). A name without a readable time is left
// alone, as is anything that cannot be removed.
void removeExpiredCopies(const QString& path)
{
    const QFileInfo cache(path);
    const QString prefix = cache.fileName() + kAsideInfix;
    const QDateTime cutoff = QDateTime::currentDateTimeUtc().addDays(-CacheRecovery::kDamagedCopyDays);
    for (const QString& name : damagedCopies(cache)) {
        // Read as UTC field by field (a local reading could fall into a daylight-saving gap).
        const QDate date = QDate::fromString(name.mid(prefix.size(), 8), QStringLiteral("yyyyMMdd"));
        const QTime time = QTime::fromString(name.mid(prefix.size() + 9, 6), QStringLiteral("HHmmss"));
        if (!date.isValid() || !time.isValid() || name.mid(prefix.size() + 8, 1) != QLatin1String("-"))
            continue;
        if (QDateTime(date, time, Qt::UTC) < cutoff)
            QFile::remove(cache.absoluteDir().filePath(name));
    }
}

std::unique_ptr<SQLite::Database> checkedOpen(const QString& path)
{
    removeExpiredCopies(path);
    const QString mark = CacheRecovery::checkMarkPath(path);
    const bool marked = QFileInfo::exists(mark);
    QString damage;
    std::unique_ptr<SQLite::Database> db;
    try {
        db = DatabaseFile::open(path);
    } catch (const DatabaseException& e) {
        if (!DatabaseFailure::isDamage(e))
            throw;
        damage = e.message();
    }
    if (db && (marked || headerDisagreesWithLength(path))) {
        damage = CacheRecovery::structureProblem(*db);
        if (damage.isEmpty()) {
            QFile::remove(mark);
            return db;
        }
        db.reset();
    }
    if (db)
        return db;
    db = rebuild(path, damage);
    QFile::remove(mark);
    return db;
}

} // namespace cache_recovery_detail

namespace crd = cache_recovery_detail;

std::unique_ptr<SQLite::Database> CacheRecovery::open(const QString& path)
{
    // One open at a time per process, so that two connections never both rebuild a file.
    std::lock_guard lock(crd::openFilesMutex());
    const QString key = crd::fileKey(path);
    std::unique_ptr<SQLite::Database> db =
        crd::openFiles().value(key) > 0 ? DatabaseFile::open(path) : crd::checkedOpen(path);
    ++crd::openFiles()[key];
    return db;
}

void CacheRecovery::released(const QString& path)
{
    std::lock_guard lock(crd::openFilesMutex());
    const QString key = crd::fileKey(path);
    const auto it = crd::openFiles().find(key);
    if (it == crd::openFiles().end())
        return;
    if (--*it <= 0)
        crd::openFiles().erase(it);
}

void CacheRecovery::removeDamagedCopies(const QString& path)
{
    if (path.isEmpty() || path == QLatin1String(":memory:"))
        return;
    const QFileInfo cache(path);
    for (const QString& name : crd::damagedCopies(cache)) {
        if (!QFile::remove(cache.absoluteDir().filePath(name)))
            appLog().w(QStringLiteral("[cache] the copy of a damaged cache %1 could not be removed").arg(name));
    }
}

QString CacheRecovery::checkMarkPath(const QString& path) { return path + QStringLiteral(".check"); }

void CacheRecovery::markForCheck(const QString& path, const QString& reason)
{
    if (path.isEmpty() || path == QLatin1String(":memory:"))
        return;
    const QString mark = checkMarkPath(path);
    if (QFileInfo::exists(mark))
        return;
    QFile file(mark);
    if (file.open(QIODevice::WriteOnly | QIODevice::Truncate, QFileDevice::ReadOwner | QFileDevice::WriteOwner))
        file.write(reason.toUtf8() + '\n');
    appLog().w(QStringLiteral("[cache] the cache file is damaged (%1): it will be checked, and rebuilt if need be, "
                              "at the next start")
                   .arg(reason));
}

QString CacheRecovery::structureProblem(SQLite::Database& db)
{
    try {
        SQLite::Statement st(db, "PRAGMA quick_check(20)");
        QStringList problems;
        while (st.executeStep())
            problems.append(QString::fromUtf8(st.getColumn(0).getText()));
        if (problems == QStringList{QStringLiteral("ok")})
            return {};
        return problems.isEmpty() ? QStringLiteral("the structure check gave no answer") : problems.join(QStringLiteral("; "));
    } catch (const SQLite::Exception& e) {
        if (!DatabaseFailure::isDamage(e.getExtendedErrorCode()))
            throw DatabaseException(QString::fromUtf8(e.what()), e.getExtendedErrorCode());
        return QString::fromUtf8(e.what());
    }
}
