#pragma once

#include "core/providers/provider_container.h"
#include "features/calls/data/webrtc_call_service.h"

/// The one call engine.
extern const Provider<WebrtcCallService> webrtcCallServiceProvider;
