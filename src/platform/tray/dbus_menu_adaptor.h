/*
 * Declares the D-Bus face of the tray menu: Qt exposes the properties, public slots and signals
 * below under the interface named in Q_CLASSINFO. Their names and parameter types form the wire
 * signatures, so changing one changes the protocol that menu hosts see.
 */
#pragma once

#include "platform/tray/dbus_tray_types.h"

#include <QDBusAbstractAdaptor>
#include <QStringList>

// A forward declaration is enough here, because the header only holds a pointer.
class StatusNotifierTray;

/// The com.canonical.dbusmenu interface of the tray's context menu.
class DBusMenuAdaptor : public QDBusAbstractAdaptor {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "com.canonical.dbusmenu")
    Q_PROPERTY(uint Version READ version)
    Q_PROPERTY(QString TextDirection READ textDirection)
    Q_PROPERTY(QString Status READ status)
    Q_PROPERTY(QStringList IconThemePath READ iconThemePath)

public:
    // `object` becomes the QObject parent, which owns the adaptor and is the object to register on
    // the bus.
    DBusMenuAdaptor(QObject* object, StatusNotifierTray* tray);

    uint version() const { return 3; }
    QString textDirection() const { return QStringLiteral("ltr"); }
    QString status() const { return QStringLiteral("normal"); }
    QStringList iconThemePath() const { return {}; }

public slots:
    // The return value is the first output on the bus and the non-const reference `layout` the
    // second, so the reply reads revision, then layout.
    uint GetLayout(int parentId, int recursionDepth, const QStringList& propertyNames, DBusMenuLayoutItem& layout);
    DBusMenuItemPropertiesList GetGroupProperties(const QList<int>& ids, const QStringList& propertyNames);
    QDBusVariant GetProperty(int id, const QString& name);
    void Event(int id, const QString& eventId, const QDBusVariant& data, uint timestamp);
    QList<int> EventGroup(const DBusMenuEventList& events);
    bool AboutToShow(int id);
    QList<int> AboutToShowGroup(const QList<int>& ids, QList<int>& idErrors);

signals:
    void ItemsPropertiesUpdated(const DBusMenuItemPropertiesList& updated, const DBusMenuItemKeysList& removed);
    void LayoutUpdated(uint revision, int parent);
    void ItemActivationRequested(int id, uint timestamp);

private:
    // Not owned; it has to stay valid for as long as calls can arrive.
    StatusNotifierTray* m_tray;
};
