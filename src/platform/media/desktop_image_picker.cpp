/*
 * Sends each request either to the camera page or to a file dialog, and answers one file or none
 * either way.
 */
#include "platform/media/desktop_image_picker.h"

DesktopImagePicker::DesktopImagePicker(std::shared_ptr<FilePicker> files, std::shared_ptr<CameraPicker> camera)
    : m_files(std::move(files))
    , m_camera(std::move(camera))
{
}

QCoro::Task<std::optional<PickedFile>> DesktopImagePicker::pickImage(ImageSource source, int imageQuality)
{
    if (source == ImageSource::camera) {
        auto capturing = m_camera->capture(CameraCaptureMode::photo, imageQuality);
        co_return co_await capturing;
    }
    // Files from the gallery are given as they are: nothing re-encodes them.
    co_return co_await pickOne(FileTypeFilter::images);
}

QCoro::Task<std::optional<PickedFile>> DesktopImagePicker::pickVideo(ImageSource source)
{
    if (source == ImageSource::camera) {
        // The capture call requires a quality, but it applies to photos only, so the 100 has no
        // bearing on a video.
        auto capturing = m_camera->capture(CameraCaptureMode::video, 100);
        co_return co_await capturing;
    }
    co_return co_await pickOne(FileTypeFilter::videos);
}

void DesktopImagePicker::closeCamera()
{
    // A camera pick still waiting then ends with none through its own task.
    m_camera->closeCapture();
}

QCoro::Task<std::optional<PickedFile>> DesktopImagePicker::pickOne(FileTypeFilter filter)
{
    // Multiple choice is off, so the first file is the whole answer; an empty list, from a
    // cancelled or unshown dialog, becomes none.
    const QList<PickedFile> files = co_await m_files->pickFiles(filter, false);
    if (files.isEmpty())
        co_return std::nullopt;
    co_return files.first();
}
