#pragma once

#include <QString>

/// How the stack captures and plays media (the stack in the calls plugin runs on GStreamer:
/// sources and sinks are gst-launch descriptions).
struct WebRtcStackOptions {
    /// Capture and playback as gst-launch descriptions.
    QString audioSource = QStringLiteral("autoaudiosrc");
    QString videoSource = QStringLiteral("autovideosrc");
    QString audioSink = QStringLiteral("autoaudiosink");
    /// Where a peer's decoded I420 frames end. A fakesink named "kova_frames" with
    /// handoffs hands them to the views that show the stream.
    QString videoSink = QStringLiteral("fakesink name=kova_frames sync=false signal-handoffs=true");
    /// ICE on 127.0.0.1 only, without STUN or TURN (tests and benchmarks).
    bool loopbackOnly = false;
};
