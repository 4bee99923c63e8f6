/*
 * Resolves a library's four C entry points and drives one module instance through them. The order
 * is load, create, registerService, run, destroy; a step taken too early returns false. Two
 * pointers carry the state: m_create marks a loaded library, m_module a live instance.
 */
#include "module_loader.h"

#include <QLibrary>

namespace kova::host {

ModuleLoader::ModuleLoader(QString path)
    : m_path(std::move(path))
{
}

ModuleLoader::~ModuleLoader()
{
    destroy();
}

bool ModuleLoader::load()
{
    if (m_create)
        return true;
    // QLibrary's destructor does not unload, so the resolved pointers outlive this local object.
    QLibrary library(m_path);
    if (!library.load()) {
        m_error = library.errorString();
        return false;
    }
    m_create = reinterpret_cast<KovaModuleCreateFn>(library.resolve(KOVA_MODULE_CREATE_SYMBOL));
    m_registerService = reinterpret_cast<KovaModuleRegisterServiceFn>(library.resolve(KOVA_MODULE_REGISTER_SERVICE_SYMBOL));
    m_run = reinterpret_cast<KovaModuleRunFn>(library.resolve(KOVA_MODULE_RUN_SYMBOL));
    m_destroy = reinterpret_cast<KovaModuleDestroyFn>(library.resolve(KOVA_MODULE_DESTROY_SYMBOL));
    if (!m_create || !m_registerService || !m_run || !m_destroy) {
        m_error = QStringLiteral("%1 is not an application module: %2").arg(m_path, library.errorString());
        // Cleared because load() and create() test only this pointer: a later load() tries again,
        // and create() refuses.
        m_create = nullptr;
        return false;
    }
    return true;
}

bool ModuleLoader::create(const std::vector<std::string>& arguments, const std::string& assetsDir,
                          const std::string* icuDataFile, void* window)
{
    if (!m_create || m_module)
        return false;
    std::vector<const char*> argv;
    argv.reserve(arguments.size() + 1);
    for (const std::string& argument : arguments)
        argv.push_back(argument.c_str());
    // The terminator is not counted: two arguments give three entries but an argc of 2. The array
    // itself lasts only until this function returns.
    argv.push_back(nullptr);

    KovaModuleHostInfo info{};
    info.abi_version = KOVA_MODULE_ABI_VERSION;
    info.struct_size = sizeof(KovaModuleHostInfo);
    info.argc = static_cast<int>(arguments.size());
    info.argv = argv.data();
    info.assets_dir = assetsDir.c_str();
    info.icu_data_file = icuDataFile ? icuDataFile->c_str() : nullptr;
    info.window = window;
    m_module = m_create(&info);
    if (!m_module) {
        m_error = QStringLiteral("the application module refused to start");
        return false;
    }
    return true;
}

bool ModuleLoader::registerService(const std::string& name)
{
    // Only exactly 1 counts as registered, whereas m_run reports success with 0.
    return m_module && m_registerService(m_module, name.c_str()) == 1;
}

bool ModuleLoader::run()
{
    if (!m_module)
        return false;
    if (m_run(m_module) != 0) {
        m_error = QStringLiteral("the application module could not build its root view");
        return false;
    }
    return true;
}

void ModuleLoader::destroy()
{
    if (m_module) {
        KovaModule* module = m_module;
        // Cleared before the call, so a nested or repeated destroy() finds nothing to release.
        m_module = nullptr;
        m_destroy(module);
    }
}

} // namespace kova::host
