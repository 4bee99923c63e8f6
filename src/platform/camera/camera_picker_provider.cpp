/*
 * Wires the camera picker to its folders, its clock and a way to open sessions.
 */
#include "platform/camera/camera_picker_provider.h"

#include "core/time/clock_provider.h"
#include "platform/camera/camera_capture_engine.h"
#include "platform/camera/camera_session.h"
#include "platform/camera/quick_camera_picker.h"
#include "platform/storage/known_folders_provider.h"

const Provider<CameraPicker> cameraPickerProvider("cameraPickerProvider", [](Ref& ref) {
    // The opener runs at each capture, not when the picker is built, so the plugin load and the
    // reading of KOVA_CAMERA_SOURCE wait for a page.
    return std::make_shared<QuickCameraPicker>(
        [] { return cameraCaptureEngine().openCamera(CameraSources::fromEnvironment()); },
        ref.watch(knownFoldersProvider), ref.watch(clockProvider));
});
