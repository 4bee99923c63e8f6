/*
 * Passes each request for a stack, its missing elements or a camera session straight to the
 * GStreamer classes and keeps nothing, so what it creates belongs to the caller.
 */
#include "plugins/webrtc/kova_web_rtc_plugin.h"

#include "plugins/webrtc/gst_camera_session.h"
#include "plugins/webrtc/gst_web_rtc_stack.h"

std::shared_ptr<WebRtcStack> KovaWebRtcPlugin::createStack(const WebRtcStackOptions& options)
{
    return std::make_shared<GstWebRtcStack>(options);
}

QStringList KovaWebRtcPlugin::missingElements(const WebRtcStackOptions& options)
{
    return GstWebRtcStack::missingElements(options);
}

std::unique_ptr<CameraSession> KovaWebRtcPlugin::openCamera(const CameraSources& sources)
{
    return std::make_unique<GstCameraSession>(sources);
}
