// A stand-in application module for the host program's tests. It speaks the module
// boundary and reports what it sees, one line per event, on standard output and in a log
// the tests can read in-process:
//   create argc=<n>        arg <i> <hex of the UTF-8 bytes>    service <name>
//   run visible=<0|1> opacity=<x>    frame    visible <0|1>    state <normal|minimized|...>
//   active <0|1>    opacity <x>    destroy
// Environment: KOVA_FAKE_MODULE_FAIL=create|run makes that step fail;
// KOVA_FAKE_MODULE_COMMANDS=1 reads "minimize", "hide", "show", "blur" (another
// window takes the focus) and "quit" from standard input.

#include "app/module_entry.h"

#include <QByteArray>
#include <QPointer>
#include <QQuickItem>
#include <QQuickWindow>
#include <QSocketNotifier>

#include <cstdio>
#include <string>
#include <unistd.h>

namespace {

std::string& logText()
{
    static std::string text;
    return text;
}

void report(const QByteArray& line)
{
    logText() += line.toStdString() + '\n';
    std::fprintf(stdout, "%s\n", line.constData());
    std::fflush(stdout);
}

QByteArray stateName(Qt::WindowStates states)
{
    if (states & Qt::WindowMinimized)
        return "minimized";
    if (states & Qt::WindowFullScreen)
        return "fullscreen";
    if (states & Qt::WindowMaximized)
        return "maximized";
    return "normal";
}

} // namespace

// Its own name: the real module may be loaded in the same process, and a second definition of
// KovaModule would be one type with two layouts.
struct FakeModule {
    QPointer<QQuickWindow> window;
    QQuickItem* root = nullptr;
    QSocketNotifier* commands = nullptr;
    QWindow* other = nullptr; // another window of the desktop, to take the focus away
    QByteArray pending;
};

namespace {

void runCommand(FakeModule& module, const QByteArray& command)
{
    if (!module.window)
        return;
    if (command == "minimize")
        module.window->showMinimized();
    else if (command == "hide")
        module.window->hide();
    else if (command == "show")
        module.window->show();
    else if (command == "blur") {
        if (!module.other) {
            module.other = new QWindow;
            module.other->resize(100, 100);
        }
        module.other->show();
        module.other->requestActivate();
    } else if (command == "quit") {
        delete module.other;
        module.other = nullptr;
        module.window->close();
    }
    report("done " + command);
}

} // namespace

extern "C" {

KOVA_MODULE_EXPORT const char* kova_fake_module_log()
{
    return logText().c_str();
}

KOVA_MODULE_EXPORT void kova_fake_module_clear_log()
{
    logText().clear();
}

KOVA_MODULE_EXPORT KovaModule* kova_module_create(const KovaModuleHostInfo* info)
{
    if (!info || info->abi_version != KOVA_MODULE_ABI_VERSION || info->struct_size < sizeof(KovaModuleHostInfo))
        return nullptr;
    report("create argc=" + QByteArray::number(info->argc));
    for (int i = 0; i < info->argc; ++i)
        report("arg " + QByteArray::number(i) + ' ' + QByteArray(info->argv[i]).toHex());
    if (qgetenv("KOVA_FAKE_MODULE_FAIL") == "create")
        return nullptr;

    auto* module = new FakeModule;
    module->window = static_cast<QQuickWindow*>(info->window);
    QQuickWindow* window = module->window;
    QObject::connect(window, &QWindow::visibleChanged, [](bool visible) { report("visible " + QByteArray::number(visible)); });
    QObject::connect(window, &QWindow::windowStateChanged, [window] { report("state " + stateName(window->windowStates())); });
    QObject::connect(window, &QWindow::activeChanged, [window] { report("active " + QByteArray::number(window->isActive())); });
    QObject::connect(window, &QWindow::opacityChanged, [](qreal opacity) { report("opacity " + QByteArray::number(opacity)); });
    QObject::connect(window, &QQuickWindow::frameSwapped, window, [] { report("frame"); },
                     static_cast<Qt::ConnectionType>(Qt::QueuedConnection | Qt::SingleShotConnection));

    if (qgetenv("KOVA_FAKE_MODULE_COMMANDS") == "1") {
        module->commands = new QSocketNotifier(STDIN_FILENO, QSocketNotifier::Read);
        QObject::connect(module->commands, &QSocketNotifier::activated, [module] {
            char buffer[256];
            const ssize_t n = ::read(STDIN_FILENO, buffer, sizeof(buffer));
            if (n <= 0) {
                module->commands->setEnabled(false);
                return;
            }
            module->pending.append(buffer, static_cast<int>(n));
            int end;
            while ((end = module->pending.indexOf('\n')) >= 0) {
                const QByteArray command = module->pending.left(end).trimmed();
                module->pending.remove(0, end + 1);
                runCommand(*module, command);
            }
        });
    }
    return reinterpret_cast<KovaModule*>(module);
}

KOVA_MODULE_EXPORT int kova_module_register_service(KovaModule* module, const char* name)
{
    if (!module || !name)
        return 0;
    report(QByteArray("service ") + name);
    return 1;
}

KOVA_MODULE_EXPORT int kova_module_run(KovaModule* handle)
{
    auto* module = reinterpret_cast<FakeModule*>(handle);
    if (!module || !module->window)
        return 1;
    report("run visible=" + QByteArray::number(module->window->isVisible())
           + " opacity=" + QByteArray::number(module->window->opacity()));
    if (qgetenv("KOVA_FAKE_MODULE_FAIL") == "run")
        return 1;
    module->root = new QQuickItem;
    module->root->setObjectName(QStringLiteral("fakeRootView"));
    module->root->setParentItem(module->window->contentItem());
    return 0;
}

KOVA_MODULE_EXPORT void kova_module_destroy(KovaModule* handle)
{
    auto* module = reinterpret_cast<FakeModule*>(handle);
    if (!module)
        return;
    report("destroy");
    delete module->commands;
    delete module->other;
    delete module->root;
    delete module;
}

} // extern "C"
