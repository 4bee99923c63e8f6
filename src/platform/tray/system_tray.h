#pragma once

#include <QList>
#include <QObject>
#include <QString>

/// The desktop's system tray: one icon with a tooltip and a context menu.
///
/// `setIcon`, `setToolTip` and `setContextMenu` throw `SystemTrayError` when the tray
/// cannot take them. `isShown` tells whether a desktop really shows the icon now: some
/// desktops (and headless sessions) have no tray at all.
class SystemTray : public QObject {
    Q_OBJECT
public:
    struct MenuItem {
        int id = 0;          // given by the tray
        QString key;
        QString label;
        bool separator = false;
        bool enabled = true;
    };

    using QObject::QObject;

    virtual void setIcon(const QString& path) = 0;
    virtual void setToolTip(const QString& text) = 0;
    /// Replaces the menu; the tray gives each item its id (see `menu`).
    virtual void setContextMenu(const QList<MenuItem>& items) = 0;
    /// The current menu with the ids the tray gave.
    virtual QList<MenuItem> menu() const = 0;
    /// Opens the context menu where the desktop does not open it by itself.
    virtual void popUpContextMenu() = 0;
    /// Removes the icon.
    virtual void destroy() = 0;
    virtual bool isShown() const = 0;

signals:
    void leftButtonDown();
    void leftButtonUp();
    void rightButtonDown();
    void rightButtonUp();
    void menuItemClicked(int id);
    void shownChanged(bool shown);
};

class SystemTrayError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};
