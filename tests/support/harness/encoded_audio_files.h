#pragma once

#include <QString>

#include <optional>

// Short audio and video files made on the spot with GStreamer's own encoders (a sine tone
// from audiotestsrc, the test pattern of videotestsrc), for tests that play real files. Each answers the file's path, or the
// reason it could not be made (an encoder that this machine lacks) as `skipReason`.
struct EncodedAudio {
    QString path;
    QString skipReason;
    bool ok() const { return skipReason.isEmpty(); }
};

namespace EncodedAudioFiles {

/// AAC-LC in MPEG-4 audio (.m4a), mono 44.1 kHz, `milliseconds` long (a multiple of 100).
EncodedAudio m4a(const QString& folder, const QString& name, int milliseconds);
/// Opus in WebM, mono 48 kHz, `milliseconds` long (a multiple of 100).
EncodedAudio webm(const QString& folder, const QString& name, int milliseconds);

} // namespace EncodedAudioFiles

namespace EncodedVideoFiles {

/// VP8 in WebM without sound: 160 by 120 pixels of the moving test pattern at 10 frames a
/// second, `milliseconds` long (a multiple of 100).
EncodedAudio webm(const QString& folder, const QString& name, int milliseconds);

} // namespace EncodedVideoFiles
