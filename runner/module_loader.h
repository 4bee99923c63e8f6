#pragma once

#include "app/module_entry.h"

#include <QString>

#include <string>
#include <vector>

namespace kova::host {

/// The application module loaded from its file, driven through its C entry points.
/// The library stays loaded for the life of the process: objects it created may be
/// referenced by Qt until the very end.
class ModuleLoader {
public:
    explicit ModuleLoader(QString path);
    ~ModuleLoader();
    ModuleLoader(const ModuleLoader&) = delete;
    ModuleLoader& operator=(const ModuleLoader&) = delete;

    /// Loads the library and resolves every entry point.
    bool load();
    /// Creates the module's engine for the host window.
    bool create(const std::vector<std::string>& arguments, const std::string& assetsDir,
                const std::string* icuDataFile, void* window);
    /// True when the module registered the service.
    bool registerService(const std::string& name);
    bool run();
    /// Releases the module's root view and engine; safe to call more than once.
    void destroy();

    bool isCreated() const { return m_module != nullptr; }
    QString errorString() const { return m_error; }

private:
    QString m_path;
    QString m_error;
    KovaModuleCreateFn m_create = nullptr;
    KovaModuleRegisterServiceFn m_registerService = nullptr;
    KovaModuleRunFn m_run = nullptr;
    KovaModuleDestroyFn m_destroy = nullptr;
    KovaModule* m_module = nullptr;
};

} // namespace kova::host
