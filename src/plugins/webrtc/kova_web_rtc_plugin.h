#pragma once

#include "platform/camera/camera_capture_engine.h"
#include "platform/webrtc/web_rtc_stack_factory.h"

#include <QObject>

/// The GStreamer plugin's entry: the module finds the calls' WebRTC stack (WebRtcPlugin
/// loads the plugin on the first call) and the camera of the attach menu
/// (`cameraCaptureEngine`, on the first camera page) through this instance.
class KovaWebRtcPlugin final : public QObject, public WebRtcStackFactory, public CameraCaptureEngine {
    Q_OBJECT
    Q_PLUGIN_METADATA(IID KOVA_WEB_RTC_STACK_FACTORY_IID)
    Q_INTERFACES(WebRtcStackFactory CameraCaptureEngine)

public:
    using QObject::QObject;

    std::shared_ptr<WebRtcStack> createStack(const WebRtcStackOptions& options) override;
    QStringList missingElements(const WebRtcStackOptions& options) override;
    std::unique_ptr<CameraSession> openCamera(const CameraSources& sources) override;
};
