/*
 * Filters WebSocket events down to call signals, checking name and data type first so that the
 * parser receives only an object.
 */
#include "features/calls/domain/call_signaling.h"

std::optional<CallSignal> CallSignaling::fromWsEvent(const QJsonObject& event)
{
    const QJsonValue name = event.value(QLatin1String("event"));
    if (!name.isString() || name.toString() != QLatin1String("chamada:sinal"))
        return std::nullopt;
    const QJsonValue data = event.value(QLatin1String("data"));
    if (!data.isObject())
        return std::nullopt;
    return CallSignal::fromJson(data.toObject());
}
