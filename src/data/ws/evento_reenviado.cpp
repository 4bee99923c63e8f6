/*
 * Looks for a replay mark at the top level first, then inside "data" when that is an object.
 */
#include "data/ws/evento_reenviado.h"

namespace {

bool marcado(const QJsonValue& value)
{
    if (value.isBool())
        return value.toBool();
    if (value.isDouble())
        return value.toDouble() != 0.0;
    if (value.isString()) {
        const QString text = value.toString();
        // Text is not trimmed and "2" is no mark, although the number 2 is.
        return text == QLatin1String("1") || text.toLower() == QLatin1String("true");
    }
    return false;
}

} // namespace

bool eventoEhReenvio(const QJsonObject& event)
{
    if (marcado(event.value(QLatin1String("_replay"))))
        return true;
    const QJsonValue data = event.value(QLatin1String("data"));
    return data.isObject() && marcado(data.toObject().value(QLatin1String("_replay")));
}
