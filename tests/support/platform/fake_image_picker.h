/*
 * Answers image and video picks alike from one preset `answer`, logging both kinds in a single
 * list so that their order can be checked.
 */
#pragma once

#include "platform/media/image_picker.h"

#include <QList>

// A photo and video picker that answers `answer` and records each request.
class FakeImagePicker final : public ImagePicker {
public:
    struct Request {
        bool video;
        ImageSource source;
        int imageQuality; // -1 for videos
    };

    QCoro::Task<std::optional<PickedFile>> pickImage(ImageSource source, int imageQuality) override
    {
        requests.append({false, source, imageQuality});
        co_return answer;
    }
    QCoro::Task<std::optional<PickedFile>> pickVideo(ImageSource source) override
    {
        requests.append({true, source, -1});
        co_return answer;
    }

    void closeCamera() override { ++cameraClosings; }

    // Empty until a test sets it, so a pick returns no file by default; it is not used up by a
    // pick.
    std::optional<PickedFile> answer;
    QList<Request> requests;
    int cameraClosings = 0;
};
