/*
 * Answers the menu's D-Bus calls from StatusNotifierTray, which holds the items, their properties
 * and the layout revision. The adaptor keeps no menu state of its own, so each query reflects the
 * tray at that moment.
 */
#include "platform/tray/dbus_menu_adaptor.h"

#include "platform/tray/status_notifier_tray.h"

DBusMenuAdaptor::DBusMenuAdaptor(QObject* object, StatusNotifierTray* tray)
    : QDBusAbstractAdaptor(object)
    , m_tray(tray)
{
    // Signals of the parent object are not forwarded automatically; those of the adaptor have to
    // be emitted on it directly.
    setAutoRelaySignals(false);
}

uint DBusMenuAdaptor::GetLayout(int parentId, int recursionDepth, const QStringList&, DBusMenuLayoutItem& layout)
{
    layout = m_tray->layout(parentId, recursionDepth);
    return m_tray->revision();
}

DBusMenuItemPropertiesList DBusMenuAdaptor::GetGroupProperties(const QList<int>& ids, const QStringList&)
{
    DBusMenuItemPropertiesList result;
    for (int id : ids) {
        const QVariantMap properties = m_tray->itemProperties(id);
        // Empty properties mark an unknown id, which is left out; the root, id 0, is listed even
        // without any.
        if (id == 0 || !properties.isEmpty())
            result << DBusMenuItemProperties{id, properties};
    }
    return result;
}

QDBusVariant DBusMenuAdaptor::GetProperty(int id, const QString& name)
{
    return QDBusVariant(m_tray->itemProperties(id).value(name));
}

void DBusMenuAdaptor::Event(int id, const QString& eventId, const QDBusVariant&, uint)
{
    m_tray->menuEvent(id, eventId);
}

QList<int> DBusMenuAdaptor::EventGroup(const DBusMenuEventList& events)
{
    QList<int> unknown;
    for (const DBusMenuEvent& event : events) {
        // Unknown ids are returned to the caller, and the remaining events are still delivered.
        if (event.id != 0 && m_tray->itemProperties(event.id).isEmpty())
            unknown << event.id;
        else
            m_tray->menuEvent(event.id, event.eventId);
    }
    return unknown;
}

bool DBusMenuAdaptor::AboutToShow(int)
{
    // Tells the caller that the menu needs no refresh before it is shown.
    return false;
}

QList<int> DBusMenuAdaptor::AboutToShowGroup(const QList<int>&, QList<int>& idErrors)
{
    idErrors.clear();
    return {};
}
