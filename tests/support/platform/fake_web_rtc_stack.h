#pragma once

#include "core/async/wake_signal.h"
#include "platform/webrtc/web_rtc_stack.h"

#include <QColor>
#include <QJsonObject>
#include <QList>
#include <QPointer>

#include <functional>
#include <memory>

// A scripted WebRTC stack for the call engine's logic: streams and peer connections that
// record what the engine asks of them and answer at once, unless a test makes a step fail
// or hang. Hung steps are released when the stack goes (or by releaseHung), so no
// coroutine is left waiting.

/// A gate that hung steps wait at.
class FakeRtcGate {
public:
    ~FakeRtcGate() { release(); }
    QCoro::Task<> wait();
    void release();
    int waiting() const { return m_waiting; }

private:
    WakeSignal m_signal;
    int m_waiting = 0;
    bool m_released = false;
};

class FakeRtcTrack final : public RtcMediaTrack {
public:
    FakeRtcTrack(Kind kind, QString id, std::shared_ptr<FakeRtcGate> gate)
        : m_kind(kind)
        , m_id(std::move(id))
        , m_gate(std::move(gate))
    {
    }
    Kind kind() const override { return m_kind; }
    QString id() const override { return m_id; }
    bool enabled() const override { return m_enabled; }
    void setEnabled(bool enabled) override { m_enabled = enabled; }
    QCoro::Task<> stop() override;

    bool stopped = false;
    bool hangOnStop = false;

private:
    Kind m_kind;
    QString m_id;
    bool m_enabled = true;
    std::shared_ptr<FakeRtcGate> m_gate;
};

class FakeRtcStream final : public RtcMediaStream {
public:
    FakeRtcStream(QString id, QList<std::shared_ptr<RtcMediaTrack>> tracks, std::shared_ptr<FakeRtcGate> gate)
        : m_id(std::move(id))
        , m_tracks(std::move(tracks))
        , m_gate(std::move(gate))
    {
    }
    QString id() const override { return m_id; }
    QList<std::shared_ptr<RtcMediaTrack>> tracks() const override { return m_tracks; }
    QCoro::Task<> dispose() override;
    /// A stream with a video track shows one still picture: a gradient of `pictureColor`.
    void attachVideoSink(QObject* sink) override;
    /// Lets go of the sink and blanks it, as the real stack does.
    void detachVideoSink(QObject* sink) override;

    bool disposed = false;
    bool hangOnDispose = false;
    QColor pictureColor = QColor(0x3b, 0x6e, 0x8f);
    QList<QObject*> sinks;

private:
    QString m_id;
    QList<std::shared_ptr<RtcMediaTrack>> m_tracks;
    std::shared_ptr<FakeRtcGate> m_gate;
};

class FakeRtcPeerConnection final : public RtcPeerConnection {
    Q_OBJECT
public:
    FakeRtcPeerConnection(QJsonObject configuration, int number, std::shared_ptr<FakeRtcGate> gate);

    void addTrack(std::shared_ptr<RtcMediaTrack> track, std::shared_ptr<RtcMediaStream> stream) override;
    QCoro::Task<RtcSessionDescription> createOffer(RtcOfferOptions options) override;
    QCoro::Task<RtcSessionDescription> createAnswer(RtcOfferOptions options) override;
    QCoro::Task<> setLocalDescription(RtcSessionDescription description) override;
    QCoro::Task<> setRemoteDescription(RtcSessionDescription description) override;
    std::optional<RtcSessionDescription> remoteDescription() const override { return m_remote; }
    QCoro::Task<> addCandidate(RtcIceCandidate candidate) override;
    QCoro::Task<> restartIce() override;
    QCoro::Task<> close() override;
    RtcConnectionState connectionState() const override { return m_state; }

    /// Moves to the state and tells the engine.
    void reportState(RtcConnectionState state);
    /// A local candidate found by ICE.
    void reportCandidate(const RtcIceCandidate& candidate) { emit iceCandidate(candidate); }
    /// Remote media arrived in this stream.
    void reportTrack(std::shared_ptr<RtcMediaStream> stream) { emit track({std::move(stream)}); }

    const QJsonObject configuration;
    const int number;
    QList<QString> addedTracks;
    QList<RtcOfferOptions> offersMade;
    QList<RtcOfferOptions> answersMade;
    std::optional<RtcSessionDescription> local;
    QList<RtcIceCandidate> candidates;
    int iceRestarts = 0;
    bool closed = false;
    bool hangOnClose = false;
    bool failAddTrack = false;

private:
    std::optional<RtcSessionDescription> m_remote;
    RtcConnectionState m_state = RtcConnectionState::New;
    std::shared_ptr<FakeRtcGate> m_gate;
};

class FakeWebRtcStack final : public WebRtcStack {
public:
    FakeWebRtcStack();
    ~FakeWebRtcStack() override;

    QCoro::Task<std::shared_ptr<RtcMediaStream>> getUserMedia(RtcMediaConstraints constraints) override;
    QCoro::Task<std::shared_ptr<RtcPeerConnection>> createPeerConnection(QJsonObject configuration) override;
    QCoro::Task<> switchCamera(std::shared_ptr<RtcMediaTrack> track) override;
    QCoro::Task<> setSpeakerphone(bool on) override;

    /// Releases every step that hangs.
    void releaseHung();
    int hungSteps() const { return m_gate->waiting(); }

    /// The next capture fails with this (absent: succeeds).
    std::function<void()> failCapture;
    /// Captures wait at this gate until it is released (absent: answer at once).
    std::shared_ptr<FakeRtcGate> captureGate;
    /// Connections are created only once this gate is released (absent: at once).
    std::shared_ptr<FakeRtcGate> connectionGate;
    /// New connections hang when closed.
    bool hangOnClose = false;
    /// Streams of the capture hang when disposed, their tracks when stopped.
    bool hangOnRelease = false;

    QList<RtcMediaConstraints> captures;
    QList<std::shared_ptr<FakeRtcStream>> streams;
    QList<QPointer<FakeRtcPeerConnection>> connections;
    QList<std::shared_ptr<FakeRtcPeerConnection>> connectionsHeld;
    QList<bool> speakerSwitches;

private:
    std::shared_ptr<FakeRtcGate> m_gate;
};
