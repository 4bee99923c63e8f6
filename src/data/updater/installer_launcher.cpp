#include "data/updater/installer_launcher.h"

#include "data/updater/update_plain_error.h"

#include <QProcess>

QString UnavailableInstallerLauncher::unavailableText()
{
    return QStringLiteral("A instalação automática não está disponível neste sistema. Instale a nova versão "
                          "pelo pacote do seu sistema.");
}

void UnavailableInstallerLauncher::launch(const QString&, const QStringList&)
{
    throw UpdatePlainError(unavailableText());
}

void ProcessInstallerLauncher::launch(const QString& path, const QStringList& arguments)
{
    if (!QProcess::startDetached(path, arguments))
        throw UpdatePlainError(QStringLiteral("não foi possível iniciar o instalador: ") + path);
}
