#pragma once

#include <QJsonObject>

class WsRouteContext;

/// The router's receipt and reaction family. While a session scope is open, a
/// "receipt:status" records the event's sequence number and, when it is "delivered" or
/// "read" for a message id above 0, raises the cached message's status ("played" true or 1
/// marks a voice message played); a "reaction:update" refetches the open conversation.
class WsReceiptEvents {
public:
    explicit WsReceiptEvents(WsRouteContext& context);

    void onReceiptStatus(const QJsonObject& event);
    void onReactionUpdate();

private:
    WsRouteContext& m_context;
};
