/*
 * Gets the plugin's root object and casts it to the capture interface, throwing with the plugin's
 * path when the object does not implement it.
 */
#include "platform/media/media_capture_engine.h"

#include "core/plugins/media_engine_plugin.h"

#include <stdexcept>

MediaCaptureEngine& mediaCaptureEngine()
{
    EnginePlugin& plugin = mediaEnginePlugin();
    auto* engine = qobject_cast<MediaCaptureEngine*>(plugin.instance());
    if (!engine)
        throw std::runtime_error((plugin.path() + QStringLiteral(" não grava mídia")).toStdString());
    return *engine;
}
