#include "platform/webrtc/web_rtc_stack_provider.h"

#include "platform/camera/camera_sources.h"
#include "platform/webrtc/web_rtc_plugin.h"

const Provider<WebRtcStack> webRtcStackProvider("webRtcStackProvider", [](Ref&) -> std::shared_ptr<WebRtcStack> {
    // The calls' camera is the camera page's: KOVA_CAMERA_SOURCE's when it names one.
    WebRtcStackOptions options;
    options.videoSource = CameraSources::fromEnvironment().camera;
    return WebRtcPlugin::createStack(options);
});
