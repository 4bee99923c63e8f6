/*
 * Converts the tray and menu structures to and from D-Bus arguments. Each type has a writer and a
 * reader that go through the same fields in the same order; the order is the wire format, so a
 * change in one must be made in the other. `registerDBusTrayTypes` makes these operators known to
 * Qt D-Bus and has to run before the types are sent or received.
 */
#include "platform/tray/dbus_tray_types.h"

#include <QDBusMetaType>

// The three fields travel as one D-Bus structure; without the begin and end calls they would be
// three separate arguments.
QDBusArgument& operator<<(QDBusArgument& argument, const DBusTrayImage& image)
{
    argument.beginStructure();
    argument << image.width << image.height << image.pixels;
    argument.endStructure();
    return argument;
}

const QDBusArgument& operator>>(const QDBusArgument& argument, DBusTrayImage& image)
{
    argument.beginStructure();
    argument >> image.width >> image.height >> image.pixels;
    argument.endStructure();
    return argument;
}

QDBusArgument& operator<<(QDBusArgument& argument, const DBusTrayToolTip& tip)
{
    argument.beginStructure();
    argument << tip.iconName << tip.images << tip.title << tip.description;
    argument.endStructure();
    return argument;
}

const QDBusArgument& operator>>(const QDBusArgument& argument, DBusTrayToolTip& tip)
{
    argument.beginStructure();
    argument >> tip.iconName >> tip.images >> tip.title >> tip.description;
    argument.endStructure();
    return argument;
}

// Writes an item with its whole subtree. A D-Bus signature cannot refer to itself, so each child
// is wrapped in a variant, and converting that variant calls this operator again. A root with two
// leaves gives an array of two variants, each holding a structure whose own child array is empty.
QDBusArgument& operator<<(QDBusArgument& argument, const DBusMenuLayoutItem& item)
{
    argument.beginStructure();
    argument << item.id << item.properties;
    // The element type is given up front, so the array has a valid signature even when there are
    // no children.
    argument.beginArray(qMetaTypeId<QDBusVariant>());
    for (const DBusMenuLayoutItem& child : item.children)
        argument << QDBusVariant(QVariant::fromValue(child));
    argument.endArray();
    argument.endStructure();
    return argument;
}

// Rebuilds the tree written by the operator above, one level of recursion for each level of the
// menu.
const QDBusArgument& operator>>(const QDBusArgument& argument, DBusMenuLayoutItem& item)
{
    argument.beginStructure();
    argument >> item.id >> item.properties;
    // `item` may be reused by the caller, and the loop only appends.
    item.children.clear();
    argument.beginArray();
    while (!argument.atEnd()) {
        QDBusVariant variant;
        argument >> variant;
        // Qt leaves a structure inside a variant undecoded, as a QDBusArgument, so it is taken out
        // and read by a recursive call.
        const QDBusArgument inner = variant.variant().value<QDBusArgument>();
        DBusMenuLayoutItem child;
        inner >> child;
        item.children << child;
    }
    argument.endArray();
    argument.endStructure();
    return argument;
}

QDBusArgument& operator<<(QDBusArgument& argument, const DBusMenuItemProperties& item)
{
    argument.beginStructure();
    argument << item.id << item.properties;
    argument.endStructure();
    return argument;
}

const QDBusArgument& operator>>(const QDBusArgument& argument, DBusMenuItemProperties& item)
{
    argument.beginStructure();
    argument >> item.id >> item.properties;
    argument.endStructure();
    return argument;
}

// Carries an id with property names only, without values; ItemsPropertiesUpdated uses a list of
// these for the properties that were removed.
QDBusArgument& operator<<(QDBusArgument& argument, const DBusMenuItemKeys& item)
{
    argument.beginStructure();
    argument << item.id << item.keys;
    argument.endStructure();
    return argument;
}

const QDBusArgument& operator>>(const QDBusArgument& argument, DBusMenuItemKeys& item)
{
    argument.beginStructure();
    argument >> item.id >> item.keys;
    argument.endStructure();
    return argument;
}

// One entry of the list that EventGroup receives; the fields match the parameters of a single
// Event call.
QDBusArgument& operator<<(QDBusArgument& argument, const DBusMenuEvent& event)
{
    argument.beginStructure();
    argument << event.id << event.eventId << event.data << event.timestamp;
    argument.endStructure();
    return argument;
}

const QDBusArgument& operator>>(const QDBusArgument& argument, DBusMenuEvent& event)
{
    argument.beginStructure();
    argument >> event.id >> event.eventId >> event.data >> event.timestamp;
    argument.endStructure();
    return argument;
}

void registerDBusTrayTypes()
{
    // The initialiser of a local static runs once, even with several threads, so repeated calls
    // cost nothing more.
    static const bool registered = [] {
        qDBusRegisterMetaType<DBusTrayImage>();
        // The list types are registered in their own right, since Qt D-Bus looks up each type used
        // as an argument or a property.
        qDBusRegisterMetaType<DBusTrayImageList>();
        qDBusRegisterMetaType<DBusTrayToolTip>();
        qDBusRegisterMetaType<DBusMenuLayoutItem>();
        qDBusRegisterMetaType<DBusMenuItemProperties>();
        qDBusRegisterMetaType<DBusMenuItemPropertiesList>();
        qDBusRegisterMetaType<DBusMenuItemKeys>();
        qDBusRegisterMetaType<DBusMenuItemKeysList>();
        qDBusRegisterMetaType<DBusMenuEvent>();
        qDBusRegisterMetaType<DBusMenuEventList>();
        return true;
    }();
    Q_UNUSED(registered);
}
