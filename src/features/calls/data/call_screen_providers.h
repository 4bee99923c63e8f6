#pragma once

#include "core/providers/provider_container.h"
#include "features/calls/data/call_ringback_service.h"
#include "features/calls/data/call_screen_awake_service.h"

/// The ringback tone of outgoing calls; its disposal releases the tone.
extern const Provider<CallRingbackService> callRingbackProvider;

/// The display wake lock of the in-call screen, over the platform's wake lock.
extern const Provider<CallScreenAwakeService> callScreenAwakeProvider;
