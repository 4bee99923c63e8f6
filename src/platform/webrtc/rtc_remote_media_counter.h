#pragma once

#include <QtGlobal>

/// Decoded buffers received from a remote peer, by kind (for tests and benchmarks): a remote
/// stream of the GStreamer stack is one.
class RtcRemoteMediaCounter {
public:
    virtual ~RtcRemoteMediaCounter() = default;
    virtual qint64 audioBuffers() const = 0;
    virtual qint64 videoBuffers() const = 0;
};
