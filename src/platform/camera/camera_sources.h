#pragma once

#include <QString>

#include <optional>

/// Where a camera capture takes its pictures and its sound from, each as a GStreamer source
/// description. None stands for the system's own device: its first camera, and its first
/// microphone for the sound of a video.
struct CameraSources {
    /// The environment variable whose value, when set, stands in for the camera.
    static constexpr const char* kCameraVariable = "KOVA_CAMERA_SOURCE";

    std::optional<QString> camera;
    /// An empty description records videos without sound.
    std::optional<QString> microphone;

    /// The camera named by KOVA_CAMERA_SOURCE when it is set (and not blank), else the
    /// system's devices.
    static CameraSources fromEnvironment();
    /// Whether KOVA_CAMERA_SOURCE names a camera: then a camera exists, whatever the system
    /// finds by itself.
    static bool cameraOverridden();
};
