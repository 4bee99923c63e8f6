#pragma once

#include "core/providers/provider_container.h"
#include "platform/webrtc/web_rtc_stack.h"

/// The WebRTC stack of calls: the calls plugin (GStreamer's webrtcbin), loaded when the first
/// call reads this provider. Tests override it with a scripted stack or a GStreamer stack on
/// test sources.
extern const Provider<WebRtcStack> webRtcStackProvider;
