#pragma once

#include <QByteArray>
#include <QDBusArgument>
#include <QDBusVariant>
#include <QList>
#include <QMetaType>
#include <QString>
#include <QVariantMap>

// The D-Bus structures of the tray protocols (StatusNotifierItem and its menu).

/// One picture of an icon: width, height and ARGB32 pixels in network byte order ("(iiay)").
struct DBusTrayImage {
    int width = 0;
    int height = 0;
    QByteArray pixels;
};
using DBusTrayImageList = QList<DBusTrayImage>;

/// The tooltip: icon name, pictures, title and text ("(sa(iiay)ss)").
struct DBusTrayToolTip {
    QString iconName;
    DBusTrayImageList images;
    QString title;
    QString description;
};

/// One node of the menu layout: id, properties and children ("(ia{sv}av)").
struct DBusMenuLayoutItem {
    int id = 0;
    QVariantMap properties;
    QList<DBusMenuLayoutItem> children;
};

/// The properties of one menu item ("(ia{sv})").
struct DBusMenuItemProperties {
    int id = 0;
    QVariantMap properties;
};
using DBusMenuItemPropertiesList = QList<DBusMenuItemProperties>;

/// The names of removed properties of one item ("(ias)").
struct DBusMenuItemKeys {
    int id = 0;
    QStringList keys;
};
using DBusMenuItemKeysList = QList<DBusMenuItemKeys>;

/// One event of a group ("(isvu)").
struct DBusMenuEvent {
    int id = 0;
    QString eventId;
    QDBusVariant data;
    uint timestamp = 0;
};
using DBusMenuEventList = QList<DBusMenuEvent>;

Q_DECLARE_METATYPE(DBusTrayImage)
Q_DECLARE_METATYPE(DBusTrayToolTip)
Q_DECLARE_METATYPE(DBusMenuLayoutItem)
Q_DECLARE_METATYPE(DBusMenuItemProperties)
Q_DECLARE_METATYPE(DBusMenuItemKeys)
Q_DECLARE_METATYPE(DBusMenuEvent)

QDBusArgument& operator<<(QDBusArgument& argument, const DBusTrayImage& image);
const QDBusArgument& operator>>(const QDBusArgument& argument, DBusTrayImage& image);
QDBusArgument& operator<<(QDBusArgument& argument, const DBusTrayToolTip& tip);
const QDBusArgument& operator>>(const QDBusArgument& argument, DBusTrayToolTip& tip);
QDBusArgument& operator<<(QDBusArgument& argument, const DBusMenuLayoutItem& item);
const QDBusArgument& operator>>(const QDBusArgument& argument, DBusMenuLayoutItem& item);
QDBusArgument& operator<<(QDBusArgument& argument, const DBusMenuItemProperties& item);
const QDBusArgument& operator>>(const QDBusArgument& argument, DBusMenuItemProperties& item);
QDBusArgument& operator<<(QDBusArgument& argument, const DBusMenuItemKeys& item);
const QDBusArgument& operator>>(const QDBusArgument& argument, DBusMenuItemKeys& item);
QDBusArgument& operator<<(QDBusArgument& argument, const DBusMenuEvent& event);
const QDBusArgument& operator>>(const QDBusArgument& argument, DBusMenuEvent& event);

/// Registers the structures with QtDBus; safe to call more than once.
void registerDBusTrayTypes();
