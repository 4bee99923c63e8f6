#include "platform/webrtc/web_rtc_plugin.h"

#include "core/logger/app_logger.h"
#include "platform/webrtc/unavailable_web_rtc_stack.h"
#include "platform/webrtc/web_rtc_stack_factory.h"

#include <QDir>
#include <QFileInfo>
#include <QPluginLoader>

#include <dlfcn.h>

#include <atomic>
#include <mutex>

namespace {

const char kWebRtcPluginFile[] = "kova_webrtc.so";

/// An address inside the module, to learn the module's own file.
void webRtcPluginModuleAnchor() {}

struct WebRtcPluginState {
    std::once_flag once;
    std::atomic<WebRtcStackFactory*> factory{nullptr};
};

WebRtcPluginState& webRtcPluginState()
{
    static WebRtcPluginState state;
    return state;
}

} // namespace

QString WebRtcPlugin::path()
{
    QString folder;
    Dl_info info{};
    if (dladdr(reinterpret_cast<void*>(&webRtcPluginModuleAnchor), &info) && info.dli_fname)
        folder = QFileInfo(QString::fromLocal8Bit(info.dli_fname)).absolutePath();
    return QDir(folder).filePath(QStringLiteral("plugins/") + QLatin1String(kWebRtcPluginFile));
}

WebRtcStackFactory* WebRtcPlugin::factory()
{
    WebRtcPluginState& state = webRtcPluginState();
    std::call_once(state.once, [&state] {
        QPluginLoader loader(path());
        QObject* instance = loader.instance();
        auto* factory = qobject_cast<WebRtcStackFactory*>(instance);
        if (!factory) {
            appLog().w(QStringLiteral("[call] o módulo de chamadas não carregou: %1")
                           .arg(instance ? QStringLiteral("%1 não oferece a pilha WebRTC").arg(loader.fileName())
                                         : loader.errorString()));
            return;
        }
        // The plugin stays loaded for the rest of the process: its objects outlive any one call.
        state.factory.store(factory);
    });
    return state.factory.load();
}

bool WebRtcPlugin::isLoaded()
{
    return webRtcPluginState().factory.load() != nullptr;
}

std::shared_ptr<WebRtcStack> WebRtcPlugin::createStack(const WebRtcStackOptions& options)
{
    if (WebRtcStackFactory* plugin = factory())
        return plugin->createStack(options);
    return std::make_shared<UnavailableWebRtcStack>(UnavailableWebRtcStack::text({}));
}

QStringList WebRtcPlugin::missingElements(const WebRtcStackOptions& options)
{
    if (WebRtcStackFactory* plugin = factory())
        return plugin->missingElements(options);
    return {QString::fromLatin1(kWebRtcPluginFile)};
}
