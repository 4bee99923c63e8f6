/*
 * Builds the path as text only, without checking that the folder exists.
 */
#include "app/engine_modules_import_path.h"

#include <QDir>

QString engineModulesImportPath(const QString& dataDir)
{
    return QDir::cleanPath(QDir(dataDir).filePath(QStringLiteral("qml")));
}
