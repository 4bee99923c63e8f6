#pragma once

#include <QJsonObject>
#include <QObject>

// What presence needs of the live channel: the stream of the server's events. Presence
// depends on this interface only; WsClient implements it.
class WsClientPresence : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;

signals:
    /// One server event: every received frame that decodes to a JSON object, in arrival
    /// order. A listener connected later does not see earlier events.
    void events(const QJsonObject& event);
};
