#pragma once

#include "platform/camera/camera_picker.h"

#include <QList>

// A camera picker that answers `answer` and records each request and each closing.
class FakeCameraPicker final : public CameraPicker {
public:
    struct Request {
        CameraCaptureMode mode;
        int imageQuality;
    };

    QCoro::Task<std::optional<PickedFile>> capture(CameraCaptureMode mode, int imageQuality) override
    {
        requests.append({mode, imageQuality});
        co_return answer;
    }
    void closeCapture() override { ++closings; }

    std::optional<PickedFile> answer;
    QList<Request> requests;
    int closings = 0;
};
