#pragma once

#include "core/providers/provider_container.h"
#include "features/calls/data/mesh_webrtc_call_service.h"
#include "features/calls/data/webrtc_call_service.h"

/// The one call engine, created on first read and kept for the program's life. Its
/// collaborators (signalling, ICE servers, calls API, the WebRTC stack) are looked up each
/// time it needs them.
extern const Provider<MeshWebrtcCallService> meshCallEngineProvider;

/// The call engine as the real-time event router drives it: the mesh engine.
extern const Provider<WebrtcCallService> webrtcCallServiceProvider;
