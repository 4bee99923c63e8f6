#pragma once

#include "platform/tray/system_tray.h"
#include "platform/window/window_controller.h"

#include <QObject>
#include <QString>

#include <memory>

/// Keeps the program alive in the system tray: closing the window puts it away, the tray
/// icon brings it back, and only the tray menu's "Fechar" ends the program.
///
/// The window goes to the tray only while the desktop really shows the icon; where there
/// is no tray (some desktops, headless sessions) closing minimises the window instead, so
/// that it can always be reached again.
class TrayService : public QObject {
    Q_OBJECT
public:
    static constexpr const char* kToolTip = "Kova Messenger";

    TrayService(std::shared_ptr<SystemTray> tray, std::shared_ptr<WindowController> window, QString iconPath,
                QObject* parent = nullptr);

    /// Turns prevent-close on, listens to the window and the tray, then sets the icon,
    /// the tooltip and the menu; a failure there is logged as "windows-tray: falha ao
    /// iniciar a bandeja" and skips the rest of that step. A second call does nothing.
    void init();
    bool isStarted() const { return m_started; }

    /// The window's close request.
    void onWindowClose();
    /// Brings the window back: shows it, restores it when minimised, focuses it.
    void showWindow();
    /// Ends the program: prevent-close off, the icon removed (a failure is ignored), the
    /// window destroyed.
    void quit();

    /// The menu: "show" ("Abrir Kova Messenger"), a separator, "exit" ("Fechar").
    static QList<SystemTray::MenuItem> menuItems();

private:
    void onMenuItemClicked(int id);

    std::shared_ptr<SystemTray> m_tray;
    std::shared_ptr<WindowController> m_window;
    QString m_iconPath;
    bool m_started = false;
    bool m_iconSet = false;
};
