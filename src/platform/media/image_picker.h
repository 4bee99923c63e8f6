#pragma once

#include "platform/media/file_picker.h"

#include <QCoro/QCoroTask>

#include <optional>

enum class ImageSource {
    gallery,
    camera,
};

/// The platform's picker of photos and videos, from the user's pictures or a camera.
class ImagePicker {
public:
    virtual ~ImagePicker() = default;
    /// `imageQuality` (0 to 100) is a hint for pickers that re-encode what they give.
    virtual QCoro::Task<std::optional<PickedFile>> pickImage(ImageSource source, int imageQuality) = 0;
    /// A video of any length.
    virtual QCoro::Task<std::optional<PickedFile>> pickVideo(ImageSource source) = 0;
};
