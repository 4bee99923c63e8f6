#include "features/calls/data/webrtc_call_service_provider.h"

#include "features/calls/data/idle_webrtc_call_service.h"

const Provider<WebrtcCallService> webrtcCallServiceProvider(
    QStringLiteral("webrtcCallServiceProvider"),
    [](Ref&) -> std::shared_ptr<WebrtcCallService> { return std::make_shared<IdleWebrtcCallService>(); });
