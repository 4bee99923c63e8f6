#pragma once

#include "platform/camera/camera_picker.h"

#include <QList>
#include <QObject>

#include <QCoro/QCoroSignal>

// A camera picker that answers `answer` and records each request and each closing. With
// `hold` set, a capture waits like an open page: until `release` answers it, or a closing
// answers none.
class FakeCameraPicker final : public QObject, public CameraPicker {
    Q_OBJECT
public:
    struct Request {
        CameraCaptureMode mode;
        int imageQuality;
    };

    QCoro::Task<std::optional<PickedFile>> capture(CameraCaptureMode mode, int imageQuality) override
    {
        requests.append({mode, imageQuality});
        if (!hold)
            co_return answer;
        ++m_waiting;
        co_await qCoro(this, &FakeCameraPicker::answered);
        co_return m_given;
    }
    void closeCapture() override
    {
        ++closings;
        give(std::nullopt);
    }
    /// The held captures answer `file`.
    void release(std::optional<PickedFile> file) { give(std::move(file)); }

    std::optional<PickedFile> answer;
    bool hold = false;
    QList<Request> requests;
    int closings = 0;

signals:
    void answered();

private:
    void give(std::optional<PickedFile> file)
    {
        if (m_waiting == 0)
            return;
        m_waiting = 0;
        m_given = std::move(file);
        emit answered();
    }
    int m_waiting = 0;
    std::optional<PickedFile> m_given;
};
