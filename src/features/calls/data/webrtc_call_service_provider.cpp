#include "features/calls/data/webrtc_call_service_provider.h"

#include "core/time/clock_provider.h"
#include "features/calls/data/calls_providers.h"
#include "platform/webrtc/web_rtc_stack_provider.h"

const Provider<MeshWebrtcCallService> meshCallEngineProvider("meshCallEngineProvider", [](Ref& ref) {
    ProviderContainer* container = &ref.container();
    MeshWebrtcCallService::Dependencies dependencies{
        .signaling = [container] { return container->read(callSignalingProvider); },
        .iceConfig = [container] { return container->read(iceConfigApiProvider); },
        .callsApi = [container] { return container->read(callsApiProvider); },
        .stack = [container] { return container->read(webRtcStackProvider); },
        .clock = ref.read(clockProvider),
    };
    return std::make_shared<MeshWebrtcCallService>(std::move(dependencies));
});

const Provider<WebrtcCallService> webrtcCallServiceProvider(
    QStringLiteral("webrtcCallServiceProvider"),
    [](Ref& ref) -> std::shared_ptr<WebrtcCallService> { return ref.read(meshCallEngineProvider); });
