#pragma once

#include <QObject>
#include <QString>

#include <memory>
#include <mutex>

class QPluginLoader;

/// A plugin of this program that carries a heavy engine (and the libraries it links), kept
/// out of the module so that starting the program never maps it. It is loaded from the
/// "plugins" folder beside the module's own file (data/plugins/, in the build and in a copy
/// of the program alike) the first time `instance` is asked for, and stays loaded.
class EnginePlugin {
public:
    /// `fileName` without a folder, as the build names it ("kova_media.so").
    explicit EnginePlugin(QString fileName);
    ~EnginePlugin();

    EnginePlugin(const EnginePlugin&) = delete;
    EnginePlugin& operator=(const EnginePlugin&) = delete;

    /// The plugin's root object, loading the plugin at the first call. Throws
    /// std::runtime_error naming the file and the loader's reason when it cannot be loaded
    /// (and tries again at the next call).
    QObject* instance();
    /// Whether the plugin has been loaded.
    bool isLoaded() const;
    /// The full path the plugin is loaded from.
    QString path() const;

    /// The folder of the file that holds this code (the module app.so).
    static QString moduleFolder();

private:
    QString m_fileName;
    mutable std::mutex m_mutex;
    std::unique_ptr<QPluginLoader> m_loader;
    QObject* m_instance = nullptr;
};
