/*
 * Plays a camera by noting each step in `state`, which the test may share, and by answering with
 * pictures and bytes held in the session. A recording's path is kept from its start until its
 * stop, when the file is written in one go.
 */
#include "support/platform/fake_camera_session.h"

#include "core/errors/app_exception.h"
#include "platform/webrtc/rtc_picture_sink.h"

#include <QFile>

FakeCameraSession::FakeCameraSession(std::shared_ptr<State> shared)
    : state(std::move(shared))
{
    // A gradient instead of a flat colour; the largest values, 63 * 4 = 252 and 47 * 5 = 235, stay
    // within a colour channel.
    photo = QImage(64, 48, QImage::Format_RGB32);
    for (int y = 0; y < photo.height(); ++y)
        for (int x = 0; x < photo.width(); ++x)
            photo.setPixel(x, y, qRgb(x * 4, y * 5, 128));
}

FakeCameraSession::~FakeCameraSession()
{
    // Destroying the session also marks the state closed, so a test sees the release even if
    // nobody called `close`.
    close();
}

QCoro::Task<> FakeCameraSession::start()
{
    if (startFailure)
        throw AppException(*startFailure);
    state->started = true;
    co_return;
}

void FakeCameraSession::attachViewfinder(QObject* sink)
{
    state->viewfinders.append(sink);
    // a painted view shows the camera's picture at once
    if (auto* picture = qobject_cast<RtcPictureSink*>(sink))
        picture->setPicture(viewfinderPicture.isNull() ? photo : viewfinderPicture);
}

void FakeCameraSession::detachViewfinder(QObject* sink)
{
    state->viewfinders.removeAll(sink);
}

QCoro::Task<QImage> FakeCameraSession::takePhoto()
{
    co_return photo;
}

QCoro::Task<> FakeCameraSession::startRecording(QString path)
{
    state->recordingTo = path;
    ++state->recordings;
    co_return;
}

QCoro::Task<> FakeCameraSession::stopRecording()
{
    QFile file(state->recordingTo);
    // A short write counts as a failure too. With no recording started the path is empty, the file
    // cannot be opened, and this throws.
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(videoBytes) != videoBytes.size())
        throw AppException(QStringLiteral("fake recording not written"));
    co_return;
}

QFuture<void> FakeCameraSession::close()
{
    state->closed = true;
    return QtFuture::makeReadyFuture();
}
