#pragma once

#include "core/plugins/engine_plugin.h"

/// The GStreamer plugin (kova_webrtc.so): the calls' WebRTC stack and the camera capture of
/// the attach menu. Loaded by the first call or the first camera page.
EnginePlugin& webRtcEnginePlugin();
