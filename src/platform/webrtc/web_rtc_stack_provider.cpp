#include "platform/webrtc/web_rtc_stack_provider.h"

#include "platform/webrtc/web_rtc_plugin.h"

const Provider<WebRtcStack> webRtcStackProvider("webRtcStackProvider", [](Ref&) -> std::shared_ptr<WebRtcStack> {
    return WebRtcPlugin::createStack();
});
