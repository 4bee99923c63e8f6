#include "support/harness/private_test_home.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>

#include <cstdio>
#include <cstdlib> // mkdtemp

namespace kova::test {

PrivateTestHome::PrivateTestHome()
{
    // mkdtemp rather than QTemporaryDir: this runs before the application object exists.
    QByteArray base = qgetenv("TMPDIR");
    if (base.isEmpty() || !QFileInfo(QString::fromLocal8Bit(base)).isDir())
        base = "/tmp";
    // Short: sockets are made inside it (the runtime folder), and a socket's path may not be
    // longer than 107 bytes.
    QByteArray pattern = base + "/kova-XXXXXX";
    if (!::mkdtemp(pattern.data())) {
        std::fprintf(stderr, "could not make the test's own home under %s\n", base.constData());
        return;
    }
    m_root = QFile::decodeName(pattern);
    const QDir root(m_root);
    const QList<std::pair<QByteArray, QString>> folders{
        {"HOME", QStringLiteral("home")},
        {"XDG_DATA_HOME", QStringLiteral("home/.local/share")},
        {"XDG_CONFIG_HOME", QStringLiteral("home/.config")},
        {"XDG_CACHE_HOME", QStringLiteral("home/.cache")},
        {"XDG_STATE_HOME", QStringLiteral("home/.local/state")},
        {"XDG_RUNTIME_DIR", QStringLiteral("run")},
        {"TMPDIR", QStringLiteral("tmp")},
    };
    for (const auto& [variable, folder] : folders) {
        const QString path = root.filePath(folder);
        root.mkpath(folder);
        m_previous.append({variable, qEnvironmentVariableIsSet(variable.constData())
                                         ? std::optional<QByteArray>(qgetenv(variable.constData()))
                                         : std::nullopt});
        qputenv(variable.constData(), QFile::encodeName(path));
    }
    // The runtime folder is the user's alone, or Qt refuses it.
    QFile::setPermissions(root.filePath(QStringLiteral("run")), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
}

PrivateTestHome::~PrivateTestHome()
{
    if (m_root.isEmpty())
        return;
    for (const auto& [variable, value] : std::as_const(m_previous)) {
        if (value)
            qputenv(variable.constData(), *value);
        else
            qunsetenv(variable.constData());
    }
    // A file a test left read-only must not keep its folder.
    QDir(m_root).removeRecursively();
    if (QFileInfo::exists(m_root)) {
        QDirIterator folders(m_root, QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System,
                             QDirIterator::Subdirectories);
        while (folders.hasNext())
            QFile::setPermissions(folders.next(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        QDir(m_root).removeRecursively();
    }
}

} // namespace kova::test
