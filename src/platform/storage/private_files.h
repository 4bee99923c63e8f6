#pragma once

#include <QFile>
#include <QString>

#include <memory>

// Files the client writes for a short while (recordings, pasted files) live in a folder
// only this user can enter, and each is created fresh: never an existing file, never
// through a link someone else planted.
namespace PrivateFiles {

/// Makes `path` a folder that only its owner can enter (0700), creating it and its missing
/// parents. Throws std::runtime_error when that fails or when the path is something else
/// than a folder of this user (a file, a link, another user's folder).
void ensureFolder(const QString& path);

/// Creates the file at `path`, open for writing, readable and writable by its owner only
/// (0600). Fails (std::runtime_error) when anything already exists at that path.
std::unique_ptr<QFile> createFile(const QString& path);

/// Writes `bytes` to a new private file at `path` (see createFile) and flushes it.
void writeNewFile(const QString& path, const QByteArray& bytes);

/// Copies the file at `source` to a new private file at `target` (see createFile). A
/// partial copy is removed when the copy fails.
void copyToNewFile(const QString& source, const QString& target);

} // namespace PrivateFiles
