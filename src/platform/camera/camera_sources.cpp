/*
 * Reads the camera override from the environment afresh at each call, through one helper, so both
 * public functions agree on what counts as set.
 */
#include "platform/camera/camera_sources.h"

#include <QtGlobal>

namespace {

std::optional<QString> cameraVariable()
{
    // Trimming comes before the test: "  " counts as unset, and " videotestsrc " gives
    // "videotestsrc".
    const QString value = qEnvironmentVariable(CameraSources::kCameraVariable).trimmed();
    if (value.isEmpty())
        return std::nullopt;
    return value;
}

} // namespace

CameraSources CameraSources::fromEnvironment()
{
    CameraSources sources;
    // Only the camera can be overridden here; the microphone stays unset, which means the system's
    // own.
    sources.camera = cameraVariable();
    return sources;
}

bool CameraSources::cameraOverridden()
{
    return cameraVariable().has_value();
}
