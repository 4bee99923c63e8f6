/*
 * Ties the instance lock, the Qt Quick window and its title bar theme to the lifetime of a
 * borrowed engine view. The lock is taken first, and its status later decides whether the window
 * answers activation requests. Teardown runs in reverse and may be repeated.
 */
#include "platform/linux/linux_host_platform.h"

#include "platform/engine_view.h"
#include "platform/linux/single_instance_guard.h"
#include "platform/linux/title_bar_theme.h"
#include "platform/utf8.h"
#include "quick_host_window.h"

#include <QDBusConnection>
#include <QQuickWindow>

namespace kova::host {

LinuxHostPlatform::LinuxHostPlatform(int argc, const char* const* argv)
    : LinuxHostPlatform(argc, argv,
                        std::make_unique<SingleInstanceGuard>(SingleInstanceGuard::defaultRuntimeDir(),
                                                              SingleInstanceGuard::currentSessionKey()))
{
}

LinuxHostPlatform::LinuxHostPlatform(int argc, const char* const* argv, std::unique_ptr<SingleInstanceGuard> guard)
    : m_arguments(utf8Arguments(argc, argv))
    , m_guard(std::move(guard))
{
}

LinuxHostPlatform::~LinuxHostPlatform()
{
    destroyHostWindow();
}

InstanceStatus LinuxHostPlatform::acquireSingleInstance()
{
    m_status = m_guard->acquire();
    return m_status;
}

void LinuxHostPlatform::activateRunningInstance()
{
    // Blocks while retrying every 25 ms, since the first instance listens only once its window is
    // open.
    m_guard->requestActivation(std::chrono::seconds(2));
}

void LinuxHostPlatform::releaseSingleInstance()
{
    m_guard->release();
}

bool LinuxHostPlatform::createHostWindow(const std::string& title, LogicalPoint origin, LogicalSize size, EngineView& view)
{
    // Stored before open() can fail, so destroyHostWindow() still destroys the view.
    m_view = &view;
    m_window = std::make_unique<QuickHostWindow>(view);
    if (!m_window->open(QString::fromStdString(title), origin, size))
        return false;

    m_theme = std::make_unique<TitleBarTheme>(QDBusConnection::sessionBus(), m_window->window());
    m_theme->start();

    // Without the lock or the socket the window still runs, but no later start can raise it.
    if (m_status == InstanceStatus::First && m_guard->listen())
        QObject::connect(m_guard.get(), &SingleInstanceGuard::activationRequested, m_window.get(),
                         &QuickHostWindow::bringToFront);
    return true;
}

void LinuxHostPlatform::destroyHostWindow()
{
    // Requests stop before their receiver goes, and the theme goes before the window it was given.
    // The lock stays held.
    m_guard->stopListening();
    m_theme.reset();
    m_window.reset();
    if (m_view) {
        m_view->destroy();
        m_view = nullptr;
    }
}

} // namespace kova::host
