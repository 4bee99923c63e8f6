/*
 * Parses the status name on each call and passes it to the tick_status functions; for an unknown
 * name, colour and weight fall back to sent.
 */
#include "tick_look.h"

#include "tick_status.h"

QString TickLook::label(const QString& status)
{
    const std::optional<TickStatus> tick = tickStatusFromName(status);
    return tick ? tickLabel(*tick) : QString();
}

QColor TickLook::colour(const QString& status, const QColor& foreground, const QColor& error)
{
    return tickColour(tickStatusFromName(status).value_or(TickStatus::sent), foreground, error);
}

int TickLook::weight(const QString& status)
{
    return tickWeight(tickStatusFromName(status).value_or(TickStatus::sent));
}
