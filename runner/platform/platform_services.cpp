/*
 * Walks the fixed table front to back, handing each name to the view.
 */
#include "platform/platform_services.h"

#include "platform/engine_view.h"

namespace kova::host {

void registerPlatformServices(EngineView& view)
{
    for (std::string_view name : kPlatformServices)
        view.registerService(name);
}

} // namespace kova::host
