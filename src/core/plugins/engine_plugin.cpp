#include "core/plugins/engine_plugin.h"

#include <QDir>
#include <QFileInfo>
#include <QPluginLoader>

#include <dlfcn.h>

#include <stdexcept>

EnginePlugin::EnginePlugin(QString fileName)
    : m_fileName(std::move(fileName))
{
}

// The plugin stays loaded for the life of the process: its objects may outlive any owner
// of this loader, so the loader is never told to unload it.
EnginePlugin::~EnginePlugin() = default;

QString EnginePlugin::moduleFolder()
{
    Dl_info info{};
    if (dladdr(reinterpret_cast<const void*>(&EnginePlugin::moduleFolder), &info) == 0 || !info.dli_fname)
        return QString();
    return QFileInfo(QString::fromLocal8Bit(info.dli_fname)).absolutePath();
}

QString EnginePlugin::path() const
{
    return QDir(moduleFolder()).filePath(QStringLiteral("plugins/") + m_fileName);
}

bool EnginePlugin::isLoaded() const
{
    std::lock_guard lock(m_mutex);
    return m_instance != nullptr;
}

QObject* EnginePlugin::instance()
{
    std::lock_guard lock(m_mutex);
    if (m_instance)
        return m_instance;
    const QString file = path();
    auto loader = std::make_unique<QPluginLoader>(file);
    QObject* root = loader->instance();
    if (!root)
        throw std::runtime_error(QStringLiteral("%1 não pôde ser carregado: %2")
                                     .arg(file, loader->errorString())
                                     .toStdString());
    m_loader = std::move(loader);
    m_instance = root;
    return m_instance;
}
