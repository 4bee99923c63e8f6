#pragma once

#include <QMetaType>

/// The call engine's state, in this order.
enum class RtcCallState { Connecting, Connected, Ended };

/// The caller-facing phase: preparing (media and ICE servers), ringing (the caller waits
/// for the first answer), connecting (an answer or readiness notice arrived; a callee as
/// soon as its start finishes).
enum class RtcPhase { Preparing, Ringing, Connecting };

Q_DECLARE_METATYPE(RtcCallState)
Q_DECLARE_METATYPE(RtcPhase)
