#pragma once

#include "features/calls/domain/call_signal.h"

#include <QJsonObject>

#include <optional>

/// Reads call signals out of WebSocket events.
class CallSignaling {
public:
    /// A signal only when the event's "event" value is "chamada:sinal" (its "type" key is
    /// not read) and its "data" is a JSON object.
    static std::optional<CallSignal> fromWsEvent(const QJsonObject& event);
};
