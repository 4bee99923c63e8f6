#pragma once

#include "platform/webrtc/web_rtc_stack_options.h"

#include <QList>

#include <functional>
#include <memory>
#include <mutex>

class GstPeerConnection;
class GstRemoteStream;
typedef struct _GstElement GstElement;

/// What GStreamer's threads share with a peer connection: the object to hand calls to
/// (cleared when it goes) and what the receiving side builds. Each signal handler of the
/// connection's elements holds the bridge, so it outlives the connection while GStreamer
/// may still call back; the release disconnects them, so the bridge (and the remote stream
/// it holds) goes with the connection whatever the elements' stops do. Once the connection
/// begins to close, the bridge hands nothing more to it and takes no new receiver.
struct GstPeerBridge {
    std::mutex mutex;
    GstPeerConnection* target = nullptr;
    std::shared_ptr<GstRemoteStream> remote;
    WebRtcStackOptions options;
    GstElement* pipeline = nullptr; // owned by the capture session

    /// Runs `call` on the target's thread, queued; nothing when the target is gone or the
    /// connection is closing.
    void post(std::function<void(GstPeerConnection&)> call);
    /// Puts `receiver` (a new element, taken over) into the pipeline and runs `start` on it
    /// (its state, its links), under the bridge's lock, so a close waits for a receiver
    /// being added. A connection that is closing takes none: the element is dropped and the
    /// answer is false.
    bool addReceiver(GstElement* receiver, const std::function<void(GstElement*)>& start);
    /// Marks the connection closing and takes every receiver added so far, each with a
    /// reference of its own, for the connection's release.
    QList<GstElement*> close();

    /// Connects `handler` to `signal` of `instance` with its own hold on `bridge` as the
    /// handler's data (released with the handler).
    static void connectSignal(void* instance, const char* signal, void (*handler)(), const std::shared_ptr<GstPeerBridge>& bridge);
    /// Disconnects every handler connectSignal gave `instance`, and with them their holds on
    /// the bridge (a handler running meanwhile finishes first).
    static void disconnectSignals(GstElement* instance);
    /// Hands webrtcbin's local candidates (only loopback ones in loopback mode) and its
    /// connection states to the connection.
    static void followConnection(GstElement* webrtc, const std::shared_ptr<GstPeerBridge>& bridge);

private:
    bool m_closing = false;
    QList<GstElement*> m_receivers;
};
