#pragma once

#include "core/providers/provider_container.h"
#include "features/calls/data/mesh_webrtc_call_service.h"
#include "features/calls/data/webrtc_call_service.h"

/// What a call engine is built over: signalling, ICE servers, the calls API and the
/// WebRTC stack, each looked up when the engine needs it (the stack starts on the first
/// call), and the container's clock. The signed-in user's engine lives in their session
/// scope (meshCallEngineProvider, services/session/session_providers.h).
MeshWebrtcCallService::Dependencies meshCallEngineDependencies(Ref& ref);
