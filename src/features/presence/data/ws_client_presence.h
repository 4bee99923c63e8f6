#pragma once

#include <QObject>
#include <QVariantMap>

/// What presence needs of the WebSocket client: every decoded event, as a map.
class WsClientPresence : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;
signals:
    void event(const QVariantMap& event);
};
