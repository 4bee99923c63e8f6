/*
 * Builds a call signal from its JSON object, turning unusable ids into 0 instead of failing.
 */
#include "features/calls/domain/call_signal.h"

#include "core/json/json_read.h"

#include <cmath>

namespace {

qint64 integerOf(const QJsonValue& value)
{
    if (value.isDouble()) {
        const double number = value.toDouble();
        // The bound lies just under the qint64 maximum, as casting a double outside that range is
        // undefined.
        if (!std::isfinite(number) || std::abs(number) > 9.0e18)
            return 0;
        // Drops the fraction: 12.9 gives 12.
        return static_cast<qint64>(number);
    }
    if (value.isString()) {
        bool ok = false;
        // " 42 " gives 42; "4.5" gives 0.
        const qint64 parsed = value.toString().trimmed().toLongLong(&ok);
        return ok ? parsed : 0;
    }
    return 0;
}


} // namespace

CallSignal CallSignal::fromJson(const QJsonObject& json)
{
    CallSignal signal;
    signal.callId = integerOf(json.value(QLatin1String("chamada_id")));
    signal.sender = JsonRead::textOrEmpty(json.value(QLatin1String("de")));
    signal.kind = JsonRead::textOrEmpty(json.value(QLatin1String("tipo")));
    signal.payload = json.value(QLatin1String("payload"));
    signal.signalId = integerOf(json.value(QLatin1String("sinal_id")));
    return signal;
}
