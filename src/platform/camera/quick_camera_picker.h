#pragma once

#include "platform/camera/camera_picker.h"

#include <QPointer>

#include <functional>
#include <memory>

class CameraCapture;
class CameraSession;
class Clock;
class KnownFolders;

/// The desktop's camera picker: `CameraCapturePage.qml` over the application's window,
/// driven by a `CameraCapture` over a session that `openSession` gives (the GStreamer
/// plugin's, in the program). The page goes, and the camera is released, as soon as the
/// capture has its answer. Without a window nothing is shown and nothing is answered.
class QuickCameraPicker final : public CameraPicker {
public:
    /// A session not yet started; throws an AppException (the text for the user) when the
    /// camera cannot be reached at all.
    using SessionOpener = std::function<std::unique_ptr<CameraSession>()>;

    QuickCameraPicker(SessionOpener openSession, std::shared_ptr<KnownFolders> folders, std::shared_ptr<Clock> clock);
    ~QuickCameraPicker() override;

    QCoro::Task<std::optional<PickedFile>> capture(CameraCaptureMode mode, int imageQuality) override;
    void closeCapture() override;

private:
    SessionOpener m_openSession;
    std::shared_ptr<KnownFolders> m_folders;
    std::shared_ptr<Clock> m_clock;
    QPointer<CameraCapture> m_open;
};
