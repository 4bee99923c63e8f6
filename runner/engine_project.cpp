#include "engine_project.h"

#include "platform/host_platform.h"

#include <filesystem>

namespace kova::host {

EngineProject buildEngineProject(const std::string& programDir, const HostPlatform& platform)
{
    const std::filesystem::path data = std::filesystem::path(programDir) / "data";
    EngineProject project;
    project.assetsDir = data.string();
    project.icuDataFile = platform.icuDataFile(data.string());
    project.modulePath = (data / "app.so").string();
    return project;
}

} // namespace kova::host
