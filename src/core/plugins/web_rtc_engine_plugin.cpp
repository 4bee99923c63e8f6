/*
 * Shares one WebRTC plugin loader across the process, created at the first call without loading
 * the plugin.
 */
#include "core/plugins/web_rtc_engine_plugin.h"

EnginePlugin& webRtcEnginePlugin()
{
    static EnginePlugin plugin(QStringLiteral("kova_webrtc.so"));
    return plugin;
}
