/*
 * Turns window and tray events into hiding, showing or ending the program. init() connects the
 * signals and sets up the icon; from then on a close request reaches onWindowClose(), a left click
 * showWindow(), and a menu click is matched by key to showWindow() or quit(). m_iconSet and the
 * tray's own report together decide whether closing hides or minimises.
 */
#include "data/tray/tray_service.h"

#include "core/logger/app_logger.h"

TrayService::TrayService(std::shared_ptr<SystemTray> tray, std::shared_ptr<WindowController> window,
                         QString iconPath, QObject* parent)
    : QObject(parent)
    , m_tray(std::move(tray))
    , m_window(std::move(window))
    , m_iconPath(std::move(iconPath))
{
}

QList<SystemTray::MenuItem> TrayService::menuItems()
{
    SystemTray::MenuItem show;
    show.key = QStringLiteral("show");
    show.label = QStringLiteral("Abrir Kova Messenger");
    SystemTray::MenuItem separator;
    separator.separator = true;
    separator.enabled = false;
    SystemTray::MenuItem exit;
    exit.key = QStringLiteral("exit");
    exit.label = QStringLiteral("Fechar");
    return {show, separator, exit};
}

void TrayService::init()
{
    if (m_started)
        return;
    m_started = true;

    // The wiring comes before the tray calls that may throw, so close requests are handled even
    // without an icon.
    m_window->setPreventClose(true);
    connect(m_window.get(), &WindowController::closeRequested, this, &TrayService::onWindowClose);
    connect(m_tray.get(), &SystemTray::leftButtonDown, this, &TrayService::showWindow);
    connect(m_tray.get(), &SystemTray::rightButtonDown, this, [this] { m_tray->popUpContextMenu(); });
    connect(m_tray.get(), &SystemTray::menuItemClicked, this, &TrayService::onMenuItemClicked);

    try {
        m_tray->setIcon(m_iconPath);
        // Set right after setIcon(), so a later failure of the tooltip or the menu does not rule
        // out hiding the window.
        m_iconSet = true;
        m_tray->setToolTip(QString::fromLatin1(kToolTip));
        m_tray->setContextMenu(menuItems());
    } catch (const std::exception& error) {
        AppLogger::instance().w(QStringLiteral("windows-tray: falha ao iniciar a bandeja"), error);
    }
}

void TrayService::onWindowClose()
{
    if (!m_window->isPreventClose())
        return;
    // Both conditions count: an icon that was accepted may still not be shown, and a hidden window
    // would then have no icon to bring it back.
    if (m_iconSet && m_tray->isShown())
        m_window->hide();
    else
        m_window->minimize();
}

void TrayService::showWindow()
{
    m_window->show();
    if (m_window->isMinimized())
        m_window->restore();
    m_window->focus();
}

void TrayService::quit()
{
    m_window->setPreventClose(false);
    try {
        m_tray->destroy();
    } catch (...) {
        // The window goes all the same.
    }
    m_window->destroy();
}

void TrayService::onMenuItemClicked(int id)
{
    // The id is looked up in the tray's own menu because menuItems() assigns none; an id that is
    // not found does nothing.
    for (const SystemTray::MenuItem& item : m_tray->menu()) {
        if (item.id != id)
            continue;
        if (item.key == QLatin1String("show"))
            showWindow();
        else if (item.key == QLatin1String("exit"))
            quit();
        return;
    }
}
