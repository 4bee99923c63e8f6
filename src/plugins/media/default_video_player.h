#pragma once

#include "shared/video/video_player.h"

#include <QPointer>

#include <chrono>

class QAudioOutput;
class QMediaPlayer;

/// VideoPlayer over Qt Multimedia's QMediaPlayer (GStreamer on Linux) with the default
/// audio output. Made only when a video opens, so Qt Multimedia does not start with the
/// program.
class DefaultVideoPlayer final : public VideoPlayer {
    Q_OBJECT
public:
    explicit DefaultVideoPlayer(QObject* parent = nullptr);
    ~DefaultVideoPlayer() override;

    void setOutput(QObject* output) override;
    QCoro::Task<> open(QString path) override;
    QCoro::Task<> play() override;
    QCoro::Task<> pause() override;
    QCoro::Task<> seek(qint64 positionMs) override;
    void release() override;
    VideoPlayerState state() const override { return m_state; }

    /// How long opening a file may take before it counts as failed.
    static constexpr std::chrono::seconds kLoadLimit{20};

private:
    void publish();

    QPointer<QMediaPlayer> m_player;
    QAudioOutput* m_output = nullptr;
    VideoPlayerState m_state;
};
