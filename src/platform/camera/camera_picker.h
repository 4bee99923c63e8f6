#pragma once

#include "platform/media/file_picker.h"

#include <QCoro/QCoroTask>

#include <optional>

/// What the camera page takes.
enum class CameraCaptureMode {
    photo,
    video,
};

/// The camera as a picker: a page over the window with a live viewfinder, where the user
/// takes a photo or records a video, or cancels. One page at a time.
class CameraPicker {
public:
    virtual ~CameraPicker() = default;
    /// Answers the file taken (a JPEG at `imageQuality` for a photo, an MPEG-4 file for a
    /// video, both private files of the temporary folder); none when the user cancels,
    /// there is no camera, or the page is closed from outside.
    virtual QCoro::Task<std::optional<PickedFile>> capture(CameraCaptureMode mode, int imageQuality) = 0;
    /// Closes the page that is open, if any: its capture answers none and the camera is
    /// released.
    virtual void closeCapture() = 0;
};
