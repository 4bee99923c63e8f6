/*
 * Answers WebRTC calls from memory, with numbered ids and descriptions in place of real media and
 * network. The stack shares one gate with the tracks, streams and connections it makes: a step
 * flagged to hang first marks itself as begun, then waits there until `releaseHung`. Captures and
 * new connections can wait at gates of their own, set by the test. A gate opens once and stays
 * open, so after `releaseHung` the hang flags hold nothing up.
 */
#include "support/platform/fake_web_rtc_stack.h"

#include "platform/webrtc/rtc_picture_sink.h"

#include <QCoro/QCoroSignal>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <QVideoFrame>
#include <QVideoFrameFormat>
#include <QVideoSink>

#include <cstring>

#include <stdexcept>

QCoro::Task<> FakeRtcGate::wait()
{
    if (m_released)
        co_return;
    // Counts a waiter from before it suspends until it has resumed; `hungSteps` reports this
    // number for the shared gate.
    ++m_waiting;
    co_await qCoro(&m_signal, &WakeSignal::fired);
    --m_waiting;
}

void FakeRtcGate::release()
{
    // Fired once: each waiter is resumed once.
    if (m_released)
        return;
    // Set before the signal fires, so a step that runs during the firing and waits again passes
    // straight through.
    m_released = true;
    m_signal.fire();
}

QCoro::Task<> FakeRtcTrack::stop()
{
    stopped = true;
    if (hangOnStop)
        co_await m_gate->wait();
}

void FakeRtcStream::attachVideoSink(QObject* sink)
{
    // One entry per sink: attaching the same sink again neither adds it nor redraws the picture.
    if (!sink || sinks.contains(sink) || tracksOf(RtcMediaTrack::Kind::Video).isEmpty())
        return;
    sinks.append(sink);
    // The same pixel format as the video frame below, so rows can be copied without conversion.
    // The image starts uninitialised, and the gradient then fills all of it.
    QImage picture(320, 240, QImage::Format_RGBA8888);
    QPainter painter(&picture);
    QLinearGradient shade(0, 0, 0, 240);
    shade.setColorAt(0, pictureColor.lighter(140));
    shade.setColorAt(1, pictureColor.darker(180));
    painter.fillRect(picture.rect(), shade);
    painter.setPen(Qt::NoPen);
    painter.setBrush(pictureColor.lighter(170));
    painter.drawEllipse(QPointF(160, 100), 44, 48);
    // Runs from y = 160 to 300, so the picture's lower edge at 240 cuts it off.
    painter.drawEllipse(QRectF(80, 160, 160, 140));
    painter.end();
    if (auto* pictureSink = qobject_cast<RtcPictureSink*>(sink)) {
        pictureSink->setPicture(picture);
        return;
    }
    // A sink of neither kind stays in `sinks` but gets no picture.
    auto* videoSink = qobject_cast<QVideoSink*>(sink);
    if (!videoSink)
        return;
    QVideoFrame frame(QVideoFrameFormat(picture.size(), QVideoFrameFormat::Format_RGBA8888));
    if (!frame.map(QVideoFrame::WriteOnly))
        return;
    // Copied row by row because the frame's rows may be padded beyond the picture's 1280 bytes
    // (320 pixels of 4 bytes).
    for (int row = 0; row < picture.height(); ++row)
        memcpy(frame.bits(0) + row * frame.bytesPerLine(0), picture.constScanLine(row), size_t(picture.bytesPerLine()));
    frame.unmap();
    videoSink->setVideoFrame(frame);
}

void FakeRtcStream::detachVideoSink(QObject* sink)
{
    // A sink that was not attached is left as it is, not blanked.
    if (!sinks.removeAll(sink))
        return;
    if (auto* pictureSink = qobject_cast<RtcPictureSink*>(sink))
        pictureSink->setPicture({});
    else if (auto* videoSink = qobject_cast<QVideoSink*>(sink))
        videoSink->setVideoFrame({});
}

QCoro::Task<> FakeRtcStream::dispose()
{
    disposed = true;
    if (hangOnDispose)
        co_await m_gate->wait();
}

FakeRtcPeerConnection::FakeRtcPeerConnection(QJsonObject configuration_, int number_, std::shared_ptr<FakeRtcGate> gate)
    : configuration(std::move(configuration_))
    , number(number_)
    , m_gate(std::move(gate))
{
}

void FakeRtcPeerConnection::addTrack(std::shared_ptr<RtcMediaTrack> track, std::shared_ptr<RtcMediaStream>)
{
    // Thrown straight from the call, as this is no coroutine; the refused track is not recorded.
    if (failAddTrack)
        throw std::runtime_error("track refused");
    addedTracks.append(track->id());
}

QCoro::Task<RtcSessionDescription> FakeRtcPeerConnection::createOffer(RtcOfferOptions options)
{
    // Recorded first, so the count includes this offer: the second one from connection 1 reads
    // "offer-sdp-1-2".
    offersMade.append(options);
    co_return RtcSessionDescription{QStringLiteral("offer"), QStringLiteral("offer-sdp-%1-%2").arg(number).arg(offersMade.size())};
}

QCoro::Task<RtcSessionDescription> FakeRtcPeerConnection::createAnswer(RtcOfferOptions options)
{
    answersMade.append(options);
    // Carries no count, so repeated answers from one connection have the same text.
    co_return RtcSessionDescription{QStringLiteral("answer"), QStringLiteral("answer-sdp-%1").arg(number)};
}

QCoro::Task<> FakeRtcPeerConnection::setLocalDescription(RtcSessionDescription description)
{
    local = description;
    co_return;
}

QCoro::Task<> FakeRtcPeerConnection::setRemoteDescription(RtcSessionDescription description)
{
    m_remote = description;
    co_return;
}

QCoro::Task<> FakeRtcPeerConnection::addCandidate(RtcIceCandidate candidate)
{
    candidates.append(candidate);
    co_return;
}

QCoro::Task<> FakeRtcPeerConnection::restartIce()
{
    ++iceRestarts;
    co_return;
}

QCoro::Task<> FakeRtcPeerConnection::close()
{
    closed = true;
    if (hangOnClose) {
        std::shared_ptr<FakeRtcGate> gate = m_gate;
        co_await gate->wait();
    }
    // Reached only after a hung close is let go: until then `closed` is true while
    // `connectionState` gives the earlier state. No signal is emitted; a test that wants one uses
    // `reportState`.
    m_state = RtcConnectionState::Closed;
}

void FakeRtcPeerConnection::reportState(RtcConnectionState state)
{
    m_state = state;
    emit connectionStateChanged(state);
}

void FakeWebRtcStack::releaseHung()
{
    if (captureGate)
        captureGate->release();
    if (connectionGate)
        connectionGate->release();
    m_gate->release();
}

FakeWebRtcStack::FakeWebRtcStack()
    : m_gate(std::make_shared<FakeRtcGate>())
{
}

FakeWebRtcStack::~FakeWebRtcStack()
{
    // Tracks, streams and connections held elsewhere keep the shared gate alive, so its own
    // destructor might come too late to free the steps waiting at it.
    releaseHung();
}

QCoro::Task<std::shared_ptr<RtcMediaStream>> FakeWebRtcStack::getUserMedia(RtcMediaConstraints constraints)
{
    captures.append(constraints);
    if (captureGate) {
        // The copy keeps the gate alive through the wait even if the test replaces `captureGate`
        // meanwhile.
        std::shared_ptr<FakeRtcGate> gate = captureGate;
        co_await gate->wait();
    }
    // Asked after the wait, so a test can still choose the failure while the capture is held. The
    // function has to throw; if it returns, the capture goes on.
    if (failCapture)
        failCapture();
    // Counts only streams already made, so a failed capture uses up no number: the first success
    // gives "local-1", "audio-1" and, with video, "video-1".
    const int n = static_cast<int>(streams.size()) + 1;
    QList<std::shared_ptr<RtcMediaTrack>> tracks;
    auto audio = std::make_shared<FakeRtcTrack>(RtcMediaTrack::Kind::Audio, QStringLiteral("audio-%1").arg(n), m_gate);
    audio->hangOnStop = hangOnRelease;
    tracks.append(audio);
    if (constraints.video) {
        auto video = std::make_shared<FakeRtcTrack>(RtcMediaTrack::Kind::Video, QStringLiteral("video-%1").arg(n), m_gate);
        video->hangOnStop = hangOnRelease;
        tracks.append(video);
    }
    auto stream = std::make_shared<FakeRtcStream>(QStringLiteral("local-%1").arg(n), tracks, m_gate);
    stream->hangOnDispose = hangOnRelease;
    streams.append(stream);
    co_return stream;
}

QCoro::Task<std::shared_ptr<RtcPeerConnection>> FakeWebRtcStack::createPeerConnection(QJsonObject configuration)
{
    if (connectionGate) {
        std::shared_ptr<FakeRtcGate> gate = connectionGate;
        co_await gate->wait();
    }
    auto pc = std::make_shared<FakeRtcPeerConnection>(configuration, static_cast<int>(connections.size()) + 1, m_gate);
    pc->hangOnClose = hangOnClose;
    // This list only watches, while `connectionsHeld` owns: a connection outlives the engine's use
    // of it until the test drops it there, and then the entry here turns null.
    connections.append(pc.get());
    connectionsHeld.append(pc);
    co_return pc;
}

QCoro::Task<> FakeWebRtcStack::switchCamera(std::shared_ptr<RtcMediaTrack>)
{
    co_return;
}

QCoro::Task<> FakeWebRtcStack::setSpeakerphone(bool on)
{
    speakerSwitches.append(on);
    co_return;
}
