#pragma once

#include "platform/camera/camera_sources.h"

#include <QtPlugin>

#include <memory>

class CameraSession;

/// What the GStreamer plugin captures from a camera. The module reaches it through
/// `cameraCaptureEngine`, which loads the plugin at the first call.
class CameraCaptureEngine {
public:
    virtual ~CameraCaptureEngine() = default;

    /// A session over these sources, not yet started.
    virtual std::unique_ptr<CameraSession> openCamera(const CameraSources& sources) = 0;
};

#define KOVA_CAMERA_CAPTURE_ENGINE_IID "org.kova.messenger.CameraCaptureEngine/1"
Q_DECLARE_INTERFACE(CameraCaptureEngine, KOVA_CAMERA_CAPTURE_ENGINE_IID)

/// The plugin's camera side, loading the plugin at the first call. Throws an AppException
/// with the text for the user when the plugin cannot be loaded.
CameraCaptureEngine& cameraCaptureEngine();
