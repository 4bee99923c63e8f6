#pragma once

#include "platform/media/file_picker.h"
#include "platform/media/image_picker.h"

#include <memory>

/// Photos and videos on a desktop: the "gallery" is a file dialog showing pictures or
/// videos; there is no camera picker, so a camera request answers nothing.
class DesktopImagePicker final : public ImagePicker {
public:
    explicit DesktopImagePicker(std::shared_ptr<FilePicker> files);

    QCoro::Task<std::optional<PickedFile>> pickImage(ImageSource source, int imageQuality) override;
    QCoro::Task<std::optional<PickedFile>> pickVideo(ImageSource source) override;

private:
    QCoro::Task<std::optional<PickedFile>> pickOne(FileTypeFilter filter);

    std::shared_ptr<FilePicker> m_files;
};
