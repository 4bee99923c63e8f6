#pragma once

#include <QString>

/// A finished voice recording.
struct RecordedAudio {
    /// The recorded file.
    QString path;
    /// The base name of `path`.
    QString name;
    /// Always "audio/mp4".
    QString mime;
    /// Playing time in whole seconds, at least 1: read from the file when it can be,
    /// otherwise the time spent recording.
    qint64 durationSec = 1;
    /// Whole seconds between start and stop, at least 0.
    qint64 wallClockSec = 0;
    /// The recording was cut short (stopped by the system, or the file holds far less than
    /// the time spent); such a recording is discarded, not sent.
    bool interrupted = false;

    friend bool operator==(const RecordedAudio&, const RecordedAudio&) = default;
};
