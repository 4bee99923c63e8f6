/*
 * Reaches the calls plugin through its factory interface and turns a failed load into a usable
 * answer. Both stack creation and the element check ask for the factory first, so a failure is
 * logged there and never leaves as a standard exception.
 */
#include "platform/webrtc/web_rtc_plugin.h"

#include "core/logger/app_logger.h"
#include "core/plugins/web_rtc_engine_plugin.h"
#include "platform/webrtc/unavailable_web_rtc_stack.h"
#include "platform/webrtc/web_rtc_stack_factory.h"

#include <QFileInfo>

#include <exception>

QString WebRtcPlugin::path()
{
    return webRtcEnginePlugin().path();
}

WebRtcStackFactory* WebRtcPlugin::factory()
{
    try {
        QObject* instance = webRtcEnginePlugin().instance();
        // The cast gives null when the loaded instance does not declare this interface, which
        // counts as a failed load.
        if (auto* factory = qobject_cast<WebRtcStackFactory*>(instance))
            return factory;
        appLog().w(QStringLiteral("[call] o módulo de chamadas não carregou: %1 não oferece a pilha WebRTC").arg(path()));
    } catch (const std::exception& error) {
        appLog().w(QStringLiteral("[call] o módulo de chamadas não carregou: %1").arg(QString::fromUtf8(error.what())));
    }
    return nullptr;
}

bool WebRtcPlugin::isLoaded()
{
    return webRtcEnginePlugin().isLoaded();
}

std::shared_ptr<WebRtcStack> WebRtcPlugin::createStack(const WebRtcStackOptions& options)
{
    if (WebRtcStackFactory* plugin = factory())
        return plugin->createStack(options);
    // The empty list selects the text saying that GStreamer could not be started.
    return std::make_shared<UnavailableWebRtcStack>(UnavailableWebRtcStack::text({}));
}

QStringList WebRtcPlugin::missingElements(const WebRtcStackOptions& options)
{
    if (WebRtcStackFactory* plugin = factory())
        return plugin->missingElements(options);
    // A non-empty list, so a plugin that cannot load does not pass for a complete system.
    return {QFileInfo(path()).fileName()};
}
