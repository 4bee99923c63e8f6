/*
 * Creates private folders and files with owner-only access, and reports failures as
 * std::runtime_error through `fail`. `writeNewFile` and `copyToNewFile` both get their file from
 * `createFile` and delete it again if filling it fails. None of them creates the folder, so
 * `ensureFolder` has to run first where it may be missing.
 */
#include "platform/storage/private_files.h"

#include <QDir>
#include <QFileInfo>

#include <cerrno>
#include <cstring>
#include <stdexcept>

#include <sys/stat.h>
#include <unistd.h>

namespace {

// `error` is an errno value whose text is appended in parentheses; 0 leaves that part out.
[[noreturn]] void fail(const QString& what, const QString& path, int error = 0)
{
    QString text = what + QStringLiteral(": ") + path;
    if (error)
        text += QStringLiteral(" (") + QString::fromLocal8Bit(std::strerror(error)) + QLatin1Char(')');
    throw std::runtime_error(text.toStdString());
}

constexpr QFileDevice::Permissions kOwnerOnly = QFileDevice::ReadOwner | QFileDevice::WriteOwner;

} // namespace

namespace PrivateFiles {

void ensureFolder(const QString& path)
{
    if (path.isEmpty())
        fail(QStringLiteral("no folder given"), path);
    // Drops a trailing slash: "/a/b/" becomes "/a/b", whose parent is "/a". With the slash kept,
    // the parent would come out as the folder itself, and lstat would follow a link.
    const QString clean = QDir::cleanPath(QDir(path).absolutePath());
    const QString parent = QFileInfo(clean).absolutePath();
    if (!QDir().mkpath(parent))
        fail(QStringLiteral("cannot create folder"), parent);

    const QByteArray native = QFile::encodeName(clean);
    // Only this last folder gets mode 0700; missing parents get the default mode. EEXIST passes
    // because the checks below judge whatever is there.
    if (::mkdir(native.constData(), 0700) != 0 && errno != EEXIST)
        fail(QStringLiteral("cannot create folder"), clean, errno);

    // Whether just made or already there, it must be a real folder (not a link) of ours.
    struct stat info = {};
    // Unlike stat, lstat describes a link itself, so a link to a folder fails the next check.
    if (::lstat(native.constData(), &info) != 0)
        fail(QStringLiteral("cannot inspect folder"), clean, errno);
    if (!S_ISDIR(info.st_mode))
        fail(QStringLiteral("not a folder"), clean);
    if (info.st_uid != ::geteuid())
        fail(QStringLiteral("folder belongs to another user"), clean);
    // The mask includes the special bits, so 02700 is reset as well as 0755. It also corrects a
    // new folder whose mode the umask reduced.
    if ((info.st_mode & 07777) != 0700 && ::chmod(native.constData(), 0700) != 0)
        fail(QStringLiteral("cannot restrict folder"), clean, errno);
}

std::unique_ptr<QFile> createFile(const QString& path)
{
    auto file = std::make_unique<QFile>(path);
    // NewOnly creates exclusively: it fails on an existing file and on a link of any kind.
    if (!file->open(QIODevice::WriteOnly | QIODevice::NewOnly, kOwnerOnly))
        fail(QStringLiteral("cannot create file (") + file->errorString() + QLatin1Char(')'), path);
    return file;
}

void writeNewFile(const QString& path, const QByteArray& bytes)
{
    // If this throws, nothing has been created, and a file already at `path` is left alone.
    auto file = createFile(path);
    // QFile buffers writes, so a full disk may show only at the flush.
    if (file->write(bytes) != bytes.size() || !file->flush()) {
        // Saved first, since closing the file resets its error.
        const QString error = file->errorString();
        file->close();
        QFile::remove(path);
        fail(QStringLiteral("cannot write file (") + error + QLatin1Char(')'), path);
    }
    file->close();
}

void copyToNewFile(const QString& source, const QString& target)
{
    // Opened before the target is created, so an unreadable source leaves no empty target behind.
    QFile in(source);
    if (!in.open(QIODevice::ReadOnly))
        fail(QStringLiteral("cannot open file (") + in.errorString() + QLatin1Char(')'), source);
    auto out = createFile(target);
    QByteArray chunk;
    bool ok = true;
    QString error;
    while (ok) {
        // Copies at most 1 MiB (1 << 20 = 1,048,576 bytes) at a time, so memory use does not grow
        // with the file. An empty chunk means either the end or a read error, which `in.error()`
        // tells apart.
        chunk = in.read(1 << 20);
        if (chunk.isEmpty()) {
            if (in.error() != QFileDevice::NoError) {
                ok = false;
                error = in.errorString();
            }
            break;
        }
        if (out->write(chunk) != chunk.size()) {
            ok = false;
            error = out->errorString();
        }
    }
    if (ok && !out->flush()) {
        ok = false;
        error = out->errorString();
    }
    out->close();
    if (!ok) {
        QFile::remove(target);
        fail(QStringLiteral("cannot copy file (") + error + QLatin1Char(')'), source);
    }
}

} // namespace PrivateFiles
