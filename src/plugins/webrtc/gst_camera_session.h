#pragma once

#include "platform/camera/camera_session.h"
#include "platform/camera/camera_sources.h"

#include <QFuture>
#include <QPromise>

#include <atomic>
#include <memory>

class VideoFrameFanout;
struct GstCameraTap;
class GstCameraEvents;
typedef struct _GstElement GstElement;

/// The camera on GStreamer. The viewfinder runs one pipeline: the camera converted to I420
/// and handed, newest frame only, to the views through a VideoFrameFanout, as a call's self
/// view is. A photo is the next frame converted to an image. A recording swaps in a second
/// pipeline that also feeds the viewfinder and encodes H.264 (and AAC from the microphone,
/// when there is one) into an MP4 file, finished by an end of stream.
///
/// The camera is the one the sources name, else the system's first video source (the device
/// monitor's "Video/Source"); never a stand-in picture. Building, starting and stopping a
/// pipeline block, so they run on worker threads; GStreamer's own threads reach this object
/// only through queued signals. An error says what failed (the camera, the microphone or
/// the recording, by the element that posted it); a camera whose pictures end fails too.
class GstCameraSession final : public CameraSession {
    Q_OBJECT
public:
    /// How long a stopping recording may take to finish its file.
    static constexpr int kFinishTimeoutMs = 10000;
    /// How long a photo may wait for the next frame.
    static constexpr int kPhotoTimeoutMs = 3000;

    explicit GstCameraSession(CameraSources sources);
    ~GstCameraSession() override;

    QCoro::Task<> start() override;
    void attachViewfinder(QObject* sink) override;
    void detachViewfinder(QObject* sink) override;
    QCoro::Task<QImage> takePhoto() override;
    QCoro::Task<> startRecording(QString path) override;
    QCoro::Task<> stopRecording() override;
    QFuture<void> close() override;

    /// Camera pipelines of this process that GStreamer has not yet freed (for tests: a
    /// released camera is one whose pipeline is gone, stopped and unreferenced).
    static int livePipelines();

private:
    QCoro::Task<> launch(QString recordTo);
    /// Stops the running pipeline on a worker; the future ends once it has stopped.
    QFuture<void> stopPipeline();
    void onFirstFrame(quint64 serial);
    void onPhoto(quint64 serial, const QImage& image);
    void onFailure(quint64 serial, const QString& message, const QString& detail);
    void onCameraEnded(quint64 serial);
    void onEnd(quint64 serial);
    /// The running pipeline failed by itself: stops it and says why.
    void stopAfter(const QString& message);

    CameraSources m_sources;
    std::shared_ptr<VideoFrameFanout> m_frames;
    std::shared_ptr<GstCameraEvents> m_events;
    std::shared_ptr<GstCameraTap> m_tap;
    GstElement* m_pipeline = nullptr;
    quint64 m_serial = 0;
    bool m_closed = false;
    /// Whether this system can encode a video's sound.
    bool m_canEncodeSound = false;
    std::shared_ptr<QPromise<QImage>> m_photo;
    std::shared_ptr<QPromise<void>> m_end;
    /// Held by the session until it closes, and by every step that builds or stops one of
    /// its pipelines: once the last lets go, `m_released` ends.
    std::shared_ptr<void> m_hold;
    QFuture<void> m_released;
};
