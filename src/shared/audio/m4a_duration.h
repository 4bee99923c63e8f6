#pragma once

#include <QByteArrayView>

#include <chrono>
#include <optional>

/// The playing time of an MPEG-4 audio file (.m4a), read from the movie header box
/// ("mvhd" inside the top-level "moov") of the file's complete bytes.
///
/// Answers nothing for any malformed, truncated or unexpected input; never reads outside
/// `bytes`. Box sizes come from the file and are not trusted: every offset is checked
/// before it is used and no arithmetic on them can overflow.
std::optional<std::chrono::microseconds> m4aDuration(QByteArrayView bytes);
