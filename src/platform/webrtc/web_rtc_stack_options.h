#pragma once

#include <QString>

#include <optional>

/// How the stack captures and plays media (the stack in the calls plugin runs on GStreamer:
/// sources and sinks are gst-launch descriptions).
struct WebRtcStackOptions {
    /// The microphone and the camera as gst-launch source descriptions; none stands for the
    /// system's first device of the kind. A call without its device fails: nothing stands in
    /// for a missing microphone or camera.
    std::optional<QString> audioSource;
    std::optional<QString> videoSource;
    QString audioSink = QStringLiteral("autoaudiosink");
    /// Where a peer's decoded I420 frames end. A fakesink named "kova_frames" with
    /// handoffs hands them to the views that show the stream.
    QString videoSink = QStringLiteral("fakesink name=kova_frames sync=false signal-handoffs=true");
    /// ICE on 127.0.0.1 only, without STUN or TURN (tests and benchmarks).
    bool loopbackOnly = false;
};
