/*
 * Moves the regular files of one folder tree to the same relative paths under another, on a worker
 * thread. migrarPastaDeDados() queues migrate() and awaits it; migrate() lists the source, passes
 * each file to moveFile() and removes the source once holdsAFile() finds nothing left. Exceptions
 * are caught per entry, per run and around the job, so one file that fails does not stop the
 * others.
 */
#include "data/storage/migracao_pastas.h"

#include "core/async/run_on_worker.h"
#include "core/logger/app_logger.h"

#include <QCoro/QCoroFuture>
#include <QFile>

#include <filesystem>
#include <system_error>
#include <vector>

namespace fs = std::filesystem;

namespace {

fs::path toPath(const QString& path)
{
    return fs::path(QFile::encodeName(path).toStdString());
}

QString fromPath(const fs::path& path)
{
    return QFile::decodeName(QByteArray::fromStdString(path.native()));
}

fs::path normalized(const fs::path& path)
{
    std::error_code ec;
    // weakly_canonical resolves links in the part of the path that exists and accepts a missing
    // tail, so a target not created yet can still be compared.
    fs::path out = fs::weakly_canonical(fs::absolute(path, ec), ec);
    if (ec)
        out = fs::absolute(path, ec).lexically_normal();
    if (!out.has_filename() && out.has_parent_path() && out != out.root_path())
        out = out.parent_path(); // "/a/b/" and "/a/b" are one folder
    return out;
}

bool sameFolder(const fs::path& a, const fs::path& b)
{
    std::error_code ec;
    // This compares the folders themselves, not their names, but cannot confirm a match when a
    // path does not exist; the normalized paths decide then.
    if (fs::equivalent(a, b, ec) && !ec)
        return true;
    return normalized(a) == normalized(b);
}

void moveFile(const fs::path& from, const fs::path& to)
{
    std::error_code ec;
    const fs::file_status destination = fs::symlink_status(to, ec);
    // With 10 bytes at both ends the file counts as copied and only the source is deleted; with 4
    // of 10 bytes at the target, left by an interrupted copy, it is moved again.
    if (fs::is_regular_file(destination) && fs::file_size(to) == fs::file_size(from)) {
        // An earlier run already copied it.
        fs::remove(from);
        return;
    }
    fs::create_directories(to.parent_path());
    fs::rename(from, to, ec); // replaces a destination file of another length
    if (!ec)
        return;
    // Another volume, for instance: copy, then delete the original.
    fs::copy_file(from, to, fs::copy_options::overwrite_existing);
    // Reached only when copy_file did not throw, so a failed copy keeps the original.
    fs::remove(from);
}

bool holdsAFile(const fs::path& root)
{
    for (fs::recursive_directory_iterator it(root), end; it != end; ++it) {
        if (fs::is_regular_file(it->symlink_status()))
            return true;
    }
    return false;
}

void migrate(const QString& targetText, const QString& sourceText, const QString& label)
{
    const fs::path target = toPath(targetText);
    const fs::path source = toPath(sourceText);
    if (sameFolder(target, source))
        return;
    std::error_code ec;
    if (!fs::is_directory(source, ec))
        return;

    try {
        fs::create_directories(target);

        // The whole listing first: moving while walking would change what the walk sees.
        std::vector<fs::directory_entry> entries;
        // If the listing throws, the outer catch logs it before any file has moved.
        for (fs::recursive_directory_iterator it(source), end; it != end; ++it)
            entries.push_back(*it);

        for (const fs::directory_entry& entry : entries) {
            // A file that fails to move stays in the source, which makes holdsAFile() true and so
            // keeps the folder for the next run.
            try {
                // For source /old and target /new, the entry /old/a/b.txt becomes a/b.txt and then
                // /new/a/b.txt.
                const fs::path destination = target / entry.path().lexically_relative(source);
                const fs::file_status status = fs::symlink_status(entry.path());
                if (fs::is_directory(status))
                    fs::create_directories(destination);
                else if (fs::is_regular_file(status))
                    moveFile(entry.path(), destination);
                // links and special files stay where they are
            } catch (const std::exception& e) {
                AppLogger::instance().w(QStringLiteral("[migracao_pastas] não consegui mover ") + fromPath(entry.path())
                                        + QStringLiteral(" (") + label + QStringLiteral("): ")
                                        + QString::fromUtf8(e.what()));
            }
        }

        try {
            if (!holdsAFile(source))
                fs::remove_all(source);
        } catch (...) {
            // Left for the next run.
        }
    } catch (const std::exception& e) {
        AppLogger::instance().w(QStringLiteral("[migracao_pastas] falha ao migrar ") + label, e);
    }
}

} // namespace

QCoro::Task<void> migrarPastaDeDados(QString target, QString source, QString label)
{
    try {
        // The job holds its own copies of the strings, since it runs on another thread.
        auto job = [target, source, label] { migrate(target, source, label); };
        QFuture<void> done = runOnWorker(QThreadPool::globalInstance(), std::move(job));
        co_await done;
    } catch (const std::exception& e) {
        AppLogger::instance().w(QStringLiteral("[migracao_pastas] falha ao migrar ") + label, e);
    } catch (...) {
        AppLogger::instance().w(QStringLiteral("[migracao_pastas] falha ao migrar ") + label);
    }
}
