#pragma once

#include "platform/webrtc/web_rtc_stack_options.h"

#include <memory>

class VideoFrameFanout;
typedef struct _GstElement GstElement;

/// One pipeline per capture: it encodes the microphone (and the camera) once, and its tees
/// feed every peer connection of the call. A connection made before any capture gets an
/// empty pipeline of its own to receive into.
///
/// Going away stops the pipeline on GStreamer's take-down threads (GstTakeDown): stopping
/// joins GStreamer's threads.
class GstCaptureSession {
public:
    /// The RTP the capture sends: Opus on payload 96, VP8 on payload 97.
    static constexpr const char* kAudioRtpCaps =
        "application/x-rtp,media=audio,encoding-name=OPUS,payload=96,clock-rate=48000";
    static constexpr const char* kVideoRtpCaps =
        "application/x-rtp,media=video,encoding-name=VP8,payload=97,clock-rate=90000";

    /// Builds the capture, the microphone encoded to the audio tee and, with `video`, the
    /// camera scaled to 320x240 at 15 fps, shown to the self view before the encoder and
    /// encoded to the video tee, and sets it playing. The devices are the ones `options`
    /// describe, else the system's first ones; a missing or unusable device throws an
    /// AppException with the user's text. Blocks: run it on a worker thread.
    static GstElement* launch(const WebRtcStackOptions& options, bool video);
    /// An empty pipeline, playing, for connections made before any capture to receive into.
    /// Blocks: run it on a worker thread.
    static GstElement* launchEmpty();
    /// Takes over a pipeline that `launch` gave, finding the capture's named elements; with
    /// `video` the self view gets the camera's frames.
    static std::shared_ptr<GstCaptureSession> adopt(GstElement* pipeline, bool video);
    /// The calls' pipelines of this process that GStreamer has not yet freed (for tests: a
    /// released capture is one whose pipeline is gone, stopped and unreferenced).
    static int livePipelines();

    GstCaptureSession();
    ~GstCaptureSession();
    GstCaptureSession(const GstCaptureSession&) = delete;
    GstCaptureSession& operator=(const GstCaptureSession&) = delete;

    GstElement* pipeline = nullptr;
    GstElement* audioTee = nullptr;
    GstElement* videoTee = nullptr;
    GstElement* volume = nullptr;
    GstElement* valve = nullptr;
    /// The camera's own picture, for the self view.
    std::shared_ptr<VideoFrameFanout> selfFrames;
};
