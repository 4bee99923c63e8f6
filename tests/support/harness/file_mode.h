#pragma once

#include <QFile>
#include <QString>

#include <sys/stat.h>

/// The permission bits of the file or folder at `path` (0700, 0600, ...), without following
/// a link; -1 when there is nothing there.
inline int fileMode(const QString& path)
{
    struct stat info = {};
    if (::lstat(QFile::encodeName(path).constData(), &info) != 0)
        return -1;
    return int(info.st_mode & 07777);
}
