#include "engine_project.h"

#include "platform/host_platform.h"

#include <filesystem>

namespace kova::host {

namespace {

// The project's paths are UTF-8 everywhere. A path made from a narrow string reads it in the
// system's ANSI code page on Windows, so the conversions name UTF-8 explicitly.
std::filesystem::path pathFromUtf8(const std::string& text)
{
    return std::filesystem::path(std::u8string(text.begin(), text.end()));
}

std::string utf8Of(const std::filesystem::path& path)
{
    const std::u8string text = path.u8string();
    return std::string(text.begin(), text.end());
}

} // namespace

EngineProject buildEngineProject(const std::string& programDir, const HostPlatform& platform)
{
    const std::filesystem::path data = pathFromUtf8(programDir) / "data";
    EngineProject project;
    project.assetsDir = utf8Of(data);
    project.icuDataFile = platform.icuDataFile(project.assetsDir);
    project.modulePath = utf8Of(data / "app.so");
    return project;
}

} // namespace kova::host
