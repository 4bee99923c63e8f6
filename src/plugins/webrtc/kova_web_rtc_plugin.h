#pragma once

#include "platform/webrtc/web_rtc_stack_factory.h"

#include <QObject>

/// The calls plugin's entry: the module finds the WebRTC stack on GStreamer through this
/// instance (WebRtcPlugin loads the plugin on the first call).
class KovaWebRtcPlugin final : public QObject, public WebRtcStackFactory {
    Q_OBJECT
    Q_PLUGIN_METADATA(IID KOVA_WEB_RTC_STACK_FACTORY_IID)
    Q_INTERFACES(WebRtcStackFactory)

public:
    using QObject::QObject;

    std::shared_ptr<WebRtcStack> createStack(const WebRtcStackOptions& options) override;
    QStringList missingElements(const WebRtcStackOptions& options) override;
};
