// The module's half of the host boundary (see module_entry.h).

#include "app/module_entry.h"

#include "app/app_startup.h"
#include "app/engine_modules_import_path.h"
#include "app/prefer_qml_interpreter.h"
#include "app/type_loader_requests.h"

#include <QPointer>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickStyle>
#include <QQuickWindow>
#include <QStringList>
#include <QUrl>

#include <cstdio>
#include <functional>
#include <map>
#include <memory>
#include <string_view>

namespace {

const QUrl kRootViewUrl(QStringLiteral("qrc:/qt/qml/Kova/app/qml/Main.qml"));

} // namespace

struct KovaModule {
    QStringList arguments; // the application receives them once, here
    QString assetsDir;
    QString icuDataFile;
    QPointer<QQuickWindow> window;
    std::unique_ptr<QQmlEngine> engine;
    std::unique_ptr<QQmlComponent> rootComponent; // the root view's type, its load started in create
    std::unique_ptr<AppStartup> startup;
    std::unique_ptr<QQuickItem> rootView;
    QStringList registeredServices;
};

namespace {

// Platform services the host registers by name, in its own fixed order. An entry binds one
// service to this module's engine; a name without an entry is one this module does not
// provide, which the host accepts.
using ServiceRegistration = std::function<void(KovaModule&)>;

const std::map<std::string_view, ServiceRegistration>& serviceRegistrations()
{
    static const std::map<std::string_view, ServiceRegistration> registrations;
    return registrations;
}

QString fromUtf8OrEmpty(const char* text)
{
    return text ? QString::fromUtf8(text) : QString();
}

void reportQmlErrors(const QList<QQmlError>& errors)
{
    for (const QQmlError& error : errors)
        std::fprintf(stderr, "%s\n", qPrintable(error.toString()));
}

} // namespace

extern "C" {

KOVA_MODULE_EXPORT KovaModule* kova_module_create(const KovaModuleHostInfo* info)
{
    if (!info || info->abi_version != KOVA_MODULE_ABI_VERSION || info->struct_size < sizeof(KovaModuleHostInfo)) {
        std::fprintf(stderr, "The application module does not support this host program.\n");
        return nullptr;
    }
    auto* window = static_cast<QQuickWindow*>(info->window);
    if (!window || info->argc < 0 || (info->argc > 0 && !info->argv))
        return nullptr;

    auto module = std::make_unique<KovaModule>();
    for (int i = 0; i < info->argc; ++i)
        module->arguments << fromUtf8OrEmpty(info->argv[i]);
    module->assetsDir = fromUtf8OrEmpty(info->assets_dir);
    module->icuDataFile = fromUtf8OrEmpty(info->icu_data_file);
    module->window = window;
    QQuickStyle::setStyle(QStringLiteral("Material"));
    preferQmlInterpreter();
    module->engine = std::make_unique<QQmlEngine>();
    module->engine->addImportPath(QStringLiteral("qrc:/qt/qml"));
    module->engine->addImportPath(engineModulesImportPath(module->assetsDir));
    // The root view's type is the first the engine's loader thread loads, ahead of the
    // interface's types that start-up queues; meanwhile this thread goes on with start-up.
    module->rootComponent =
        std::make_unique<QQmlComponent>(module->engine.get(), kRootViewUrl, QQmlComponent::Asynchronous);
    module->startup = std::make_unique<AppStartup>(window, module->engine.get(), module->assetsDir);
    module->startup->attachToEngine();
    return module.release();
}

KOVA_MODULE_EXPORT int kova_module_register_service(KovaModule* module, const char* name)
{
    if (!module || !name)
        return 0;
    const auto& registrations = serviceRegistrations();
    const auto it = registrations.find(std::string_view(name));
    if (it == registrations.end())
        return 0;
    it->second(*module);
    module->registeredServices << QString::fromUtf8(name);
    return 1;
}

KOVA_MODULE_EXPORT int kova_module_run(KovaModule* module)
{
    if (!module || !module->window || module->rootView)
        return 1;

    // What needs no view runs while the engine loads the interface's types.
    module->startup->prepare();
    QQmlComponent& component = *module->rootComponent;
    // Usually loaded by now; if not, the rest of its load is waited for here.
    if (component.isLoading())
        component.loadUrl(kRootViewUrl, QQmlComponent::PreferSynchronous);
    if (component.isError()) {
        reportQmlErrors(component.errors());
        return 1;
    }
    QObject* created = component.create();
    auto* root = qobject_cast<QQuickItem*>(created);
    if (!root) {
        reportQmlErrors(component.errors());
        delete created;
        return 1;
    }
    serveTypeLoaderRequests();
    module->rootView.reset(root);
    // The root view fills the window's content, whatever size the window takes.
    QQuickItem* content = module->window->contentItem();
    root->setParentItem(content);
    root->setSize(content->size());
    QObject::connect(content, &QQuickItem::widthChanged, root, [root, content] { root->setWidth(content->width()); });
    QObject::connect(content, &QQuickItem::heightChanged, root, [root, content] { root->setHeight(content->height()); });
    root->forceActiveFocus();
    if (!module->startup->start(root))
        return 1;
    return 0;
}

KOVA_MODULE_EXPORT void kova_module_destroy(KovaModule* module)
{
    if (!module)
        return;
    // The root view goes before the services it uses, and those before the engine.
    module->rootView.reset();
    module->rootComponent.reset();
    module->startup.reset();
    module->engine.reset();
    delete module;
}

} // extern "C"
