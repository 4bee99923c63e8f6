/*
 * Casts the media plugin's instance to the playback interface; without that interface it throws an
 * error that starts with the plugin's path.
 */
#include "shared/media/media_playback_engine.h"

#include "core/plugins/media_engine_plugin.h"

#include <stdexcept>

MediaPlaybackEngine& mediaPlaybackEngine()
{
    EnginePlugin& plugin = mediaEnginePlugin();
    auto* engine = qobject_cast<MediaPlaybackEngine*>(plugin.instance());
    if (!engine)
        throw std::runtime_error((plugin.path() + QStringLiteral(" não reproduz mídia")).toStdString());
    return *engine;
}
