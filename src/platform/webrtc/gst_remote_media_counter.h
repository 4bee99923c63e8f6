#pragma once

#include <QtGlobal>

/// Decoded buffers received from a remote peer, by kind (for tests and benchmarks).
class GstRemoteMediaCounter {
public:
    virtual ~GstRemoteMediaCounter() = default;
    virtual qint64 audioBuffers() const = 0;
    virtual qint64 videoBuffers() const = 0;
};
