/*
 * Wires a call engine to the providers, with the clock read at once and the rest on demand.
 */
#include "features/calls/data/webrtc_call_service_provider.h"

#include "core/time/clock_provider.h"
#include "features/calls/data/calls_providers.h"
#include "platform/webrtc/web_rtc_stack_provider.h"

MeshWebrtcCallService::Dependencies meshCallEngineDependencies(Ref& ref)
{
    // The callbacks run long after this function returns, so they capture the container and not
    // ref; the container must outlive the engine.
    ProviderContainer* container = &ref.container();
    return MeshWebrtcCallService::Dependencies{
        .signaling = [container] { return container->read(callSignalingProvider); },
        .iceConfig = [container] { return container->read(iceConfigApiProvider); },
        .callsApi = [container] { return container->read(callsApiProvider); },
        .stack = [container] { return container->read(webRtcStackProvider); },
        .clock = ref.read(clockProvider),
    };
}
