/*
 * Writes report HTML to private files for a browser and clears them away again. write() has
 * ensureFolder() make and check the folder, wraps the HTML with documentBytes() and saves it under
 * an unused name. Paths written in full gather in m_written, which the destructor deletes and
 * removeStale() spares. A failed write gives an empty result, not an exception.
 */
#include "features/viewers/data/report_browser_file.h"

#include "core/logger/app_logger.h"

#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

QString reportDefaultFolder()
{
    // The user id in the name gives each account its own folder, since the temporary folder may be
    // shared.
    return QDir(QStandardPaths::writableLocation(QStandardPaths::TempLocation))
        .filePath(QStringLiteral("kova-relatorios-") + QString::number(::getuid()));
}

const QString& reportFilePrefix()
{
    static const QString prefix = QStringLiteral("kova_relatorio_");
    return prefix;
}

} // namespace

ReportBrowserFile::ReportBrowserFile(QString folder)
    : m_folder(folder.isEmpty() ? reportDefaultFolder() : std::move(folder))
{
}

ReportBrowserFile::~ReportBrowserFile()
{
    for (const QString& path : std::as_const(m_written))
        QFile::remove(path);
}

QString ReportBrowserFile::securityPolicy()
{
    return QStringLiteral("default-src 'none'; img-src data:; style-src 'unsafe-inline'; font-src data:; "
                          "base-uri 'none'; form-action 'none'");
}

QByteArray ReportBrowserFile::documentBytes(const QString& html)
{
    // The policy has to precede the report's markup, since a policy in a meta tag does not govern
    // what comes before it.
    QByteArray bytes = QByteArrayLiteral("<meta http-equiv=\"Content-Security-Policy\" content=\"")
        + securityPolicy().toUtf8() + QByteArrayLiteral("\">\n<meta charset=\"utf-8\">\n");
    bytes += html.toUtf8();
    return bytes;
}

bool ReportBrowserFile::ensureFolder() const
{
    const QByteArray path = QFile::encodeName(m_folder);
    // An existing folder passes here, as the check below decides on it. mkdir makes only the last
    // level, so the parent must exist.
    if (::mkdir(path.constData(), 0700) != 0 && errno != EEXIST) {
        appLog().w(QStringLiteral("[relatorio] pasta não criada: %1 (%2)").arg(m_folder, QString::fromLocal8Bit(std::strerror(errno))));
        return false;
    }
    struct stat info {};
    // lstat does not follow links, so a link at this path is refused even when it leads to a
    // folder. The mask 077 covers the bits of group and others: mode 0700 passes, 0750 fails.
    if (::lstat(path.constData(), &info) != 0 || !S_ISDIR(info.st_mode) || info.st_uid != ::geteuid()
        || (info.st_mode & 077) != 0) {
        appLog().w(QStringLiteral("[relatorio] pasta recusada (não é só do usuário): %1").arg(m_folder));
        return false;
    }
    return true;
}

std::optional<QString> ReportBrowserFile::write(const QString& html, qint64 nowMs)
{
    if (!ensureFolder())
        return std::nullopt;
    const QByteArray bytes = documentBytes(html);
    for (int attempt = 0; attempt < 100; ++attempt) {
        // The first try has no suffix: 5000 gives kova_relatorio_5000.html, the next
        // kova_relatorio_5000_1.html, and so on up to _99.
        const QString name = reportFilePrefix() + QString::number(nowMs)
            + (attempt == 0 ? QString() : QLatin1Char('_') + QString::number(attempt)) + QStringLiteral(".html");
        const QString path = QDir(m_folder).filePath(name);
        // O_EXCL makes a taken name fail with EEXIST instead of overwriting the file, and the loop
        // then tries the next name.
        const int fd = ::open(QFile::encodeName(path).constData(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC,
                              0600);
        if (fd < 0) {
            if (errno == EEXIST)
                continue;
            appLog().w(QStringLiteral("[relatorio] arquivo não criado: %1 (%2)").arg(path, QString::fromLocal8Bit(std::strerror(errno))));
            return std::nullopt;
        }
        qsizetype done = 0;
        bool ok = true;
        while (done < bytes.size()) {
            const ssize_t n = ::write(fd, bytes.constData() + done, static_cast<size_t>(bytes.size() - done));
            if (n < 0 && errno == EINTR)
                continue;
            // A short write only advances `done`; a return of 0 counts as failure, so the loop
            // cannot spin.
            if (n <= 0) {
                ok = false;
                break;
            }
            done += n;
        }
        ok = ok && ::fsync(fd) == 0;
        // close() stands first so that the descriptor is released even after a failed write or
        // fsync.
        ok = (::close(fd) == 0) && ok;
        if (!ok) {
            appLog().w(QStringLiteral("[relatorio] arquivo não gravado: %1").arg(path));
            ::unlink(QFile::encodeName(path).constData());
            return std::nullopt;
        }
        m_written.append(path);
        return path;
    }
    return std::nullopt;
}

void ReportBrowserFile::removeStale(const QDateTime& now) const
{
    const QDir dir(m_folder);
    const QFileInfoList files = dir.entryInfoList({reportFilePrefix() + QStringLiteral("*.html")}, QDir::Files | QDir::Hidden);
    for (const QFileInfo& file : files) {
        if (file.isSymLink() || m_written.contains(file.absoluteFilePath()))
            continue;
        if (file.lastModified().addDays(1) <= now)
            QFile::remove(file.absoluteFilePath());
    }
}
