#pragma once

#include "platform/webrtc/web_rtc_stack.h"
#include "platform/webrtc/web_rtc_stack_options.h"

#include <QStringList>
#include <QtPlugin>

#include <memory>

/// What the calls plugin offers the module: stacks made with given options. The module
/// never links the plugin; `WebRtcPlugin` loads it on the first call and finds this
/// interface on its instance.
class WebRtcStackFactory {
public:
    virtual ~WebRtcStackFactory() = default;

    virtual std::shared_ptr<WebRtcStack> createStack(const WebRtcStackOptions& options) = 0;
    /// The elements every call with these options needs that this system lacks, the
    /// described microphone and camera left out (starts the media framework when needed: not
    /// on the UI thread at start-up).
    virtual QStringList missingElements(const WebRtcStackOptions& options) = 0;
};

#define KOVA_WEB_RTC_STACK_FACTORY_IID "org.kova.messenger.WebRtcStackFactory/1"
Q_DECLARE_INTERFACE(WebRtcStackFactory, KOVA_WEB_RTC_STACK_FACTORY_IID)
