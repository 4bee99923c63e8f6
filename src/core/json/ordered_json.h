#pragma once

#include <QByteArray>
#include <QJsonObject>
#include <QJsonValue>
#include <QList>
#include <QString>

/// One member of an object written in order: its key and the compact JSON text of its value.
struct OrderedJsonMember {
    OrderedJsonMember(const QString& key, const QJsonValue& value);
    /// A nested object that keeps the order of its own members.
    OrderedJsonMember(const QString& key, const QList<OrderedJsonMember>& object);

    QString key;
    QByteArray valueText;
};

using OrderedJsonMembers = QList<OrderedJsonMember>;

/// The compact JSON text of an object whose members keep the given order (QJsonObject
/// sorts its keys). For request bodies and stored texts whose key order is part of their form.
QByteArray orderedJsonObject(const OrderedJsonMembers& members);

/// The same members as a QJsonObject, for reading them (the order is lost).
QJsonObject toJsonObject(const OrderedJsonMembers& members);
