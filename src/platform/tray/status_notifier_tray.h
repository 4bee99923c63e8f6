#pragma once

#include "platform/tray/dbus_tray_types.h"
#include "platform/tray/system_tray.h"

#include <QDBusConnection>
#include <QPointer>

class QDBusServiceWatcher;
class StatusNotifierItemAdaptor;
class DBusMenuAdaptor;

/// The system tray of Linux desktops: a StatusNotifierItem with its menu exported over
/// D-Bus (com.canonical.dbusmenu) and registered with the desktop's
/// org.kde.StatusNotifierWatcher. The desktop draws the icon and opens the menu itself.
/// Where no watcher (or no tray host) exists, `isShown` stays false.
class StatusNotifierTray final : public SystemTray {
    Q_OBJECT
public:
    static constexpr const char* kItemPath = "/StatusNotifierItem";
    static constexpr const char* kMenuPath = "/MenuBar";
    static constexpr const char* kWatcherService = "org.kde.StatusNotifierWatcher";

    explicit StatusNotifierTray(QDBusConnection bus = QDBusConnection::sessionBus(), QObject* parent = nullptr);
    ~StatusNotifierTray() override;

    void setIcon(const QString& path) override;
    void setToolTip(const QString& text) override;
    void setContextMenu(const QList<MenuItem>& items) override;
    QList<MenuItem> menu() const override { return m_menu; }
    void popUpContextMenu() override {}
    void destroy() override;
    bool isShown() const override { return m_shown; }

    /// The bus name the item is exported under, once exported.
    QString serviceName() const { return m_serviceName; }

    // What the exported objects read and report.
    DBusTrayImageList iconPixmaps() const { return m_icon; }
    DBusTrayToolTip toolTip() const;
    QString title() const { return m_toolTip; }
    uint revision() const { return m_revision; }
    DBusMenuLayoutItem layout(int parentId, int depth) const;
    QVariantMap itemProperties(int id) const;
    void activated();
    void contextMenuAsked();
    void menuEvent(int id, const QString& eventId);

private:
    void exportItem();
    void registerWithWatcher();
    void setShown(bool shown);

    QDBusConnection m_bus;
    QString m_serviceName;
    bool m_exported = false;
    bool m_destroyed = false;
    bool m_shown = false;
    DBusTrayImageList m_icon;
    QString m_toolTip;
    QList<MenuItem> m_menu;
    uint m_revision = 1;
    StatusNotifierItemAdaptor* m_itemAdaptor = nullptr;
    DBusMenuAdaptor* m_menuAdaptor = nullptr;
    QObject* m_itemObject = nullptr;
    QObject* m_menuObject = nullptr;
    QDBusServiceWatcher* m_watcherWatch = nullptr;
};
