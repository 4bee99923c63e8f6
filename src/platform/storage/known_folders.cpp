/*
 * Resolves the client's folders through QStandardPaths; the methods only return paths and leave
 * creating the client's own folders to the callers.
 */
#include "platform/storage/known_folders.h"

#include <QDir>
#include <QStandardPaths>

QString StandardKnownFolders::applicationSupport() const
{
    return QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
}

QString StandardKnownFolders::documents() const
{
    return QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
}

QString StandardKnownFolders::temporary() const
{
    // The per-user runtime or cache folder, never the shared /tmp.
    const QString runtime = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    // With a runtime folder of /run/user/1000 the result is /run/user/1000/kova-messenger; the
    // cache folder serves when there is none.
    const QString base = runtime.isEmpty() ? QStandardPaths::writableLocation(QStandardPaths::CacheLocation) : runtime;
    return QDir(base).filePath(QStringLiteral("kova-messenger"));
}
