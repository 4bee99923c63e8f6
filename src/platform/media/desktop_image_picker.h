#pragma once

#include "platform/camera/camera_picker.h"
#include "platform/media/file_picker.h"
#include "platform/media/image_picker.h"

#include <memory>

/// Photos and videos on a desktop: the "gallery" is a file dialog showing pictures or
/// videos, the camera is the camera picker's page.
class DesktopImagePicker final : public ImagePicker {
public:
    DesktopImagePicker(std::shared_ptr<FilePicker> files, std::shared_ptr<CameraPicker> camera);

    QCoro::Task<std::optional<PickedFile>> pickImage(ImageSource source, int imageQuality) override;
    QCoro::Task<std::optional<PickedFile>> pickVideo(ImageSource source) override;
    void closeCamera() override;

private:
    QCoro::Task<std::optional<PickedFile>> pickOne(FileTypeFilter filter);

    std::shared_ptr<FilePicker> m_files;
    std::shared_ptr<CameraPicker> m_camera;
};
