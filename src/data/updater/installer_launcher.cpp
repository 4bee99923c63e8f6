/*
 * Starts the installer as a detached process and turns a failed start into an UpdatePlainError
 * naming the path.
 */
#include "data/updater/installer_launcher.h"

#include "data/updater/update_plain_error.h"

#include <QProcess>

void ProcessInstallerLauncher::launch(const QString& path, const QStringList& arguments)
{
    if (!QProcess::startDetached(path, arguments))
        throw UpdatePlainError(QStringLiteral("não foi possível iniciar o instalador: ") + path);
}
