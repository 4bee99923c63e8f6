#include "platform/media/desktop_image_picker.h"

DesktopImagePicker::DesktopImagePicker(std::shared_ptr<FilePicker> files)
    : m_files(std::move(files))
{
}

QCoro::Task<std::optional<PickedFile>> DesktopImagePicker::pickImage(ImageSource source, int imageQuality)
{
    // Files are given as they are; nothing here re-encodes, so the quality has no use.
    Q_UNUSED(imageQuality);
    if (source == ImageSource::camera)
        co_return std::nullopt;
    co_return co_await pickOne(FileTypeFilter::images);
}

QCoro::Task<std::optional<PickedFile>> DesktopImagePicker::pickVideo(ImageSource source)
{
    if (source == ImageSource::camera)
        co_return std::nullopt;
    co_return co_await pickOne(FileTypeFilter::videos);
}

QCoro::Task<std::optional<PickedFile>> DesktopImagePicker::pickOne(FileTypeFilter filter)
{
    const QList<PickedFile> files = co_await m_files->pickFiles(filter, false);
    if (files.isEmpty())
        co_return std::nullopt;
    co_return files.first();
}
