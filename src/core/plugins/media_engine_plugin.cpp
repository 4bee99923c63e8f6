/*
 * Shares one media plugin loader across the process; creating it loads nothing until instance() is
 * called.
 */
#include "core/plugins/media_engine_plugin.h"

EnginePlugin& mediaEnginePlugin()
{
    static EnginePlugin plugin(QStringLiteral("kova_media.so"));
    return plugin;
}
