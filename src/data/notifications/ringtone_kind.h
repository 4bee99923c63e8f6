#pragma once

#include <QString>

/// Which sounds the native picker offers: ringtones (voice and video calls) or notification
/// sounds (messages).
enum class RingtoneKind {
    ringtone,
    notification,
};

/// "ringtone" or "notification", as the native side expects it.
QString ringtoneKindName(RingtoneKind kind);
