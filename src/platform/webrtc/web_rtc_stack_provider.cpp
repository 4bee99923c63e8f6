#include "platform/webrtc/web_rtc_stack_provider.h"

#include "platform/webrtc/gst_web_rtc_stack.h"

const Provider<WebRtcStack> webRtcStackProvider("webRtcStackProvider", [](Ref&) -> std::shared_ptr<WebRtcStack> {
    return std::make_shared<GstWebRtcStack>();
});
