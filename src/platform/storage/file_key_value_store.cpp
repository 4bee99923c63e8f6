/*
 * Stores the settings as one JSON object and touches the disk only in jobs run on the store's own
 * thread pool. `read` loads the whole file and picks one key; `write` and `remove` both go through
 * `update`, which loads, changes and replaces the whole file. Each job holds one process-wide
 * mutex from its load to its end, so another instance cannot slip in between. Failures of the disk
 * are thrown as KeyValueStoreError, while unparsable contents only count as empty.
 */
#include "platform/storage/file_key_value_store.h"

#include "core/async/run_on_worker.h"
#include "core/logger/app_logger.h"
#include "platform/storage/key_value_store_error.h"

#include <QCoro/QCoroFuture>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QSaveFile>

#include <mutex>

namespace {

// Serialises read-modify-write cycles of every instance in the process, so two stores on
// the same file (the UI's and a background worker's) never drop each other's changes.
std::mutex& fileMutex()
{
    // Created at the first call, which C++ makes thread-safe, and shared by every store whatever
    // its path.
    static std::mutex mutex;
    return mutex;
}

constexpr QFileDevice::Permissions kOwnerOnlyFolder =
    QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner;
constexpr QFileDevice::Permissions kOwnerOnlyFile = QFileDevice::ReadOwner | QFileDevice::WriteOwner;

} // namespace

FileKeyValueStore::FileKeyValueStore(QString filePath)
    : m_filePath(std::move(filePath))
{
    // With a single thread the jobs of this store run in the order they were queued, so a read
    // queued after a write sees its value.
    m_worker.setMaxThreadCount(1);
}

FileKeyValueStore::~FileKeyValueStore()
{
    // Queued jobs capture `this`, so they must finish before the members go away.
    m_worker.waitForDone();
}

QCoro::Task<std::optional<QString>> FileKeyValueStore::read(QString key)
{
    // The job and its future are named locals: a temporary that lives across a co_await
    // is destroyed twice by GCC 12.
    auto job = [this, key]() -> std::optional<QString> {
        std::lock_guard lock(fileMutex());
        bool corrupt = false;
        const QJsonValue value = load(&corrupt).value(key);
        // A missing key gives an undefined value, which is no string either, so it reads as
        // nothing just like a number or an object would.
        if (!value.isString())
            return std::nullopt;
        return value.toString();
    };
    QFuture<std::optional<QString>> done = runOnWorker(&m_worker, std::move(job));
    std::optional<QString> value = co_await done;
    co_return value;
}

QCoro::Task<void> FileKeyValueStore::write(QString key, QString value)
{
    auto job = [this, key, value] { update(key, value); };
    QFuture<void> done = runOnWorker(&m_worker, std::move(job));
    co_await done;
}

QCoro::Task<void> FileKeyValueStore::remove(QString key)
{
    auto job = [this, key] { update(key, std::nullopt); };
    QFuture<void> done = runOnWorker(&m_worker, std::move(job));
    co_await done;
}

// Tells three cases apart: no file gives an empty object, unparsable contents or a top-level value
// other than an object (such as `[1]`) also set `corrupt`, and a file that cannot be read throws.
// The throw matters to `update`, which would otherwise replace a good file with a nearly empty
// one. The caller must hold the mutex.
QJsonObject FileKeyValueStore::load(bool* corrupt) const
{
    *corrupt = false;
    QFile file(m_filePath);
    if (!file.exists())
        return {};
    if (!file.open(QIODevice::ReadOnly))
        throw KeyValueStoreError(QStringLiteral("cannot read %1: %2").arg(m_filePath, file.errorString()));
    const QByteArray bytes = file.readAll();
    if (file.error() != QFileDevice::NoError)
        throw KeyValueStoreError(QStringLiteral("cannot read %1: %2").arg(m_filePath, file.errorString()));

    QJsonParseError parseError;
    const QJsonDocument document = QJsonDocument::fromJson(bytes, &parseError);
    if (parseError.error != QJsonParseError::NoError || !document.isObject()) {
        *corrupt = true;
        AppLogger::instance().w(QStringLiteral("[armazenamento] ficheiro de definições ilegível, ignorado: ") + m_filePath,
                                parseError.errorString());
        return {};
    }
    return document.object();
}

// Sets `key` to `value`, or deletes it when `value` is empty. Deleting an absent key from a
// readable file writes nothing; from a corrupt one it goes on, moves the old bytes aside and
// writes `{}`.
void FileKeyValueStore::update(const QString& key, const std::optional<QString>& value) const
{
    std::lock_guard lock(fileMutex());

    bool corrupt = false;
    QJsonObject object = load(&corrupt);
    if (!value && !object.contains(key) && !corrupt)
        return; // nothing to delete

    const QString folder = QFileInfo(m_filePath).absolutePath();
    if (!QDir().mkpath(folder))
        throw KeyValueStoreError(QStringLiteral("cannot create %1").arg(folder));
    if (QFile::permissions(folder) != kOwnerOnlyFolder && !QFile::setPermissions(folder, kOwnerOnlyFolder))
        throw KeyValueStoreError(QStringLiteral("cannot restrict %1 to its owner").arg(folder));

    if (corrupt) {
        // Keep the unreadable bytes for whoever wants to look at them.
        const QString aside = m_filePath + QStringLiteral(".corrupt");
        // QFile::rename does not overwrite, so an earlier copy has to go first; only the latest
        // corrupt file is kept.
        QFile::remove(aside);
        if (!QFile::rename(m_filePath, aside))
            throw KeyValueStoreError(QStringLiteral("cannot move aside %1").arg(m_filePath));
    }

    if (value)
        object.insert(key, *value);
    else
        object.remove(key);

    const QByteArray bytes = QJsonDocument(object).toJson(QJsonDocument::Compact);
    QSaveFile file(m_filePath);
    // Without the fallback, opening fails when no temporary file can be made beside the target.
    // Writing in place instead would give up the atomic replacement.
    file.setDirectWriteFallback(false);
    // Unbuffered, so that a short write (a full disk) shows in write()'s count: the buffered
    // path of QSaveFile can commit a truncated file without reporting it.
    if (!file.open(QIODevice::WriteOnly | QIODevice::Unbuffered))
        throw KeyValueStoreError(QStringLiteral("cannot write %1: %2").arg(m_filePath, file.errorString()));
    // Restricted while still empty, before any setting is written to it.
    if (!file.setPermissions(kOwnerOnlyFile)) {
        file.cancelWriting();
        throw KeyValueStoreError(QStringLiteral("cannot restrict %1 to its owner").arg(m_filePath));
    }
    if (file.write(bytes) != bytes.size()) {
        // Taken before cancelWriting, which changes the error state of the file.
        const QString reason = file.errorString();
        file.cancelWriting();
        throw KeyValueStoreError(QStringLiteral("cannot write %1: %2").arg(m_filePath, reason));
    }
    if (!file.commit())
        throw KeyValueStoreError(QStringLiteral("cannot write %1: %2").arg(m_filePath, file.errorString()));
}
