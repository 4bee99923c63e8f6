#pragma once

#include "core/providers/provider_container.h"
#include "platform/webrtc/web_rtc_stack.h"

/// The WebRTC stack of calls: the calls plugin (GStreamer's webrtcbin), loaded when the first
/// call reads this provider. It captures from the system's first microphone and from the
/// camera KOVA_CAMERA_SOURCE names, else the system's first camera (as the camera page does).
/// Tests override it with a scripted stack or a GStreamer stack on test sources.
extern const Provider<WebRtcStack> webRtcStackProvider;
