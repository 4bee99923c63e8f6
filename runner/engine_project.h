#pragma once

#include <optional>
#include <string>
#include <vector>

namespace kova::host {

class HostPlatform;

/// Where the engine finds its files and what the application's entry receives.
/// Every path lies in the folder "data" beside the program.
struct EngineProject {
    std::string assetsDir;                  ///< holds the module's "assets/..." files
    std::optional<std::string> icuDataFile; ///< only where the platform ships one
    std::string modulePath;                 ///< the application module "app.so"
    std::vector<std::string> arguments;     ///< the application's entry-point arguments, UTF-8
};

/// The project for a program that lives in `programDir`, with the platform's ICU data file
/// and no arguments yet.
EngineProject buildEngineProject(const std::string& programDir, const HostPlatform& platform);

} // namespace kova::host
