/*
 * Chooses the word for a kind; anything but ringtone gives "notification".
 */
#include "data/notifications/ringtone_kind.h"

QString ringtoneKindName(RingtoneKind kind)
{
    return kind == RingtoneKind::ringtone ? QStringLiteral("ringtone") : QStringLiteral("notification");
}
