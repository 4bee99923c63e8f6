/*
 * Picks a gallery image and turns any exception into a described failure, so callers read the
 * outcome from one value.
 */
#include "platform/media/image_picker.h"

#include "core/result/error_cause.h"

// The picker is taken by value so that the coroutine keeps it alive while the dialog is open.
QCoro::Task<GalleryPick> pickFromGallery(std::shared_ptr<ImagePicker> picker)
{
    GalleryPick result;
    try {
        QCoro::Task<std::optional<PickedFile>> picking = picker->pickImage(ImageSource::gallery, 100);
        result.file = co_await std::move(picking);
    } catch (...) {
        result.failure = ErrorCause::describeException(std::current_exception());
    }
    co_return result;
}
