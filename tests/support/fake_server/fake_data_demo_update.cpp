// The demo server's published update: a manifest for version 99.0.0 and its installer
// (640 KiB of filler) with the installer's real SHA-256.

#include "support/fake_server/fake_data_demo.h"
#include "support/fake_server/fake_server_state.h"

#include <QCryptographicHash>
#include <QUrl>

void seedDemoUpdate(FakeServerState& state, const QUrl& baseUrl)
{
    QByteArray installer(640 * 1024, '\0');
    for (qsizetype i = 0; i < installer.size(); ++i)
        installer[i] = char('A' + i % 26);
    state.updateFiles.insert(QStringLiteral("kova-setup-99.0.0.exe"), installer);
    state.updateManifest = QJsonObject{
        {QStringLiteral("version"), QStringLiteral("99.0.0")},
        {QStringLiteral("url"), baseUrl.toString() + QStringLiteral("/public/update/kova-setup-99.0.0.exe")},
        {QStringLiteral("sha256"), QString::fromLatin1(QCryptographicHash::hash(installer, QCryptographicHash::Sha256).toHex())},
        {QStringLiteral("notes"), QStringLiteral("Versão de demonstração.")},
    };
}
