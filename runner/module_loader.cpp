#include "module_loader.h"

#include "app/module_entry.h"

#include <QLibrary>
#include <vector>

ModuleLoader::ModuleLoader(QString modulePath)
    : m_path(std::move(modulePath))
{
}

bool ModuleLoader::start(const QStringList& arguments)
{
    // The module stays loaded for the life of the process.
    auto* library = new QLibrary(m_path);
    library->setLoadHints(QLibrary::ExportExternalSymbolsHint);
    auto start = reinterpret_cast<KovaModuleStartFn>(library->resolve(KOVA_MODULE_START_SYMBOL));
    if (!start) {
        m_error = library->errorString();
        return false;
    }

    std::vector<QByteArray> utf8;
    utf8.reserve(arguments.size());
    for (const QString& a : arguments)
        utf8.push_back(a.toUtf8());
    std::vector<const char*> argv;
    for (const QByteArray& a : utf8)
        argv.push_back(a.constData());
    const KovaModuleArgs args{static_cast<int>(argv.size()), argv.data()};

    if (start(&args) != 0) {
        m_error = QStringLiteral("the application module failed to start");
        return false;
    }
    return true;
}
