#pragma once

#include "platform/webrtc/web_rtc_stack.h"
#include "platform/webrtc/web_rtc_stack_options.h"

#include <QString>
#include <QStringList>

#include <memory>

class WebRtcStackFactory;

/// The calls plugin (the WebRTC stack on GStreamer, with everything it links), loaded by
/// the first call that needs the stack and kept for the rest of the process. The module
/// does not link it, so a start that makes no call never maps GStreamer's WebRTC
/// libraries. It sits in the "plugins" folder beside the module's own file.
class WebRtcPlugin {
public:
    /// A stack with these options; when the plugin cannot be loaded, a stack whose every
    /// request fails with the text that calls are unavailable.
    static std::shared_ptr<WebRtcStack> createStack(const WebRtcStackOptions& options = {});
    /// The elements every call with these options needs that this system lacks (the sinks'
    /// included, not the described microphone and camera: each capture finds its own); the
    /// plugin's file name when the plugin itself cannot be loaded.
    static QStringList missingElements(const WebRtcStackOptions& options = {});
    /// Whether the plugin has been loaded in this process.
    static bool isLoaded();
    /// Where the plugin is looked for: "plugins/kova_webrtc.so" beside the module.
    static QString path();

private:
    /// The loaded plugin; null (with the failure logged) when it cannot be loaded.
    static WebRtcStackFactory* factory();
};
