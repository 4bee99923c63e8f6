#pragma once

#include "platform/media/file_picker.h"

#include <QCoro/QCoroTask>

#include <QString>

#include <memory>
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
    /// Closes the camera's page if one is open: its pick answers none and the camera is
    /// released.
    virtual void closeCamera() = 0;
};

/// What a run of the gallery chooser gave: the picked file (none when the user cancelled),
/// or why the chooser could not open.
struct GalleryPick {
    std::optional<PickedFile> file;
    std::optional<QString> failure;
};

/// Runs `picker`'s gallery chooser at full quality; a thrown failure comes back described
/// in `failure` instead of escaping.
QCoro::Task<GalleryPick> pickFromGallery(std::shared_ptr<ImagePicker> picker);
