#pragma once

#include "features/presence/domain/presence.h"

#include <QDateTime>
#include <QString>

/// The Portuguese last-seen text of a presence at `now` (local time): "online", "sem
/// informação", "visto agora", "visto há <m> min", "visto há <h>h", "visto ontem",
/// "visto há <n> dias" or "visto em dd/MM/yyyy".
QString formatPresence(const Presence& presence, const QDateTime& now);
