#pragma once

#include <QByteArray>
#include <QJsonValue>
#include <QList>
#include <QPair>
#include <QString>

/// The compact JSON text of an object whose members keep the given order (QJsonObject
/// sorts its keys). For request bodies whose key order is part of their wire form.
QByteArray orderedJsonObject(const QList<QPair<QString, QJsonValue>>& members);
