#pragma once

#include <memory>

struct GstPeerBridge;
typedef struct _GstElement GstElement;

/// The receiving side of a peer connection: each stream webrtcbin opens is decoded, and
/// each decoded audio or video pad gets a playback branch of its own (the configured sinks),
/// its buffers counted and its pictures handed to the peer's views. The branches are the
/// bridge's receivers; the connection removes them when it is released, and a branch that
/// arrives once the connection is closing is not added.
class GstReceiveBranch {
public:
    /// Builds the branches for whatever `webrtc` receives from now on.
    static void follow(GstElement* webrtc, const std::shared_ptr<GstPeerBridge>& bridge);
};
