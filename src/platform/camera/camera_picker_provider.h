#pragma once

#include "core/providers/provider_container.h"
#include "platform/camera/camera_picker.h"

/// The camera page over the application's window, capturing through the GStreamer plugin
/// (loaded by the first page) from the camera that KOVA_CAMERA_SOURCE names or the system's
/// first one.
extern const Provider<CameraPicker> cameraPickerProvider;
