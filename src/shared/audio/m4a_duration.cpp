#include "shared/audio/m4a_duration.h"

#include <QtEndian>

#include <cstdint>
#include <limits>

namespace {

// A box found in the buffer: where its content starts and where the box ends.
struct Atom {
    qint64 contentStart;
    qint64 end;
};

quint32 readU32(QByteArrayView bytes, qint64 at)
{
    return qFromBigEndian<quint32>(bytes.data() + at);
}

qint64 readI64(QByteArrayView bytes, qint64 at)
{
    return qFromBigEndian<qint64>(bytes.data() + at);
}

// The first box of `type` among the boxes that follow one another from `start` to `end`.
// The first malformed box ends the search: the walk never guesses where the next one is.
// Callers guarantee 0 <= start <= end <= bytes.size().
std::optional<Atom> findAtomWithin(QByteArrayView bytes, qint64 start, qint64 end, const char (&type)[5])
{
    while (end - start >= 8) {
        const qint64 remaining = end - start;
        qint64 size = readU32(bytes, start);
        qint64 header = 8;
        if (size == 1) {
            if (remaining < 16)
                return std::nullopt;
            size = readI64(bytes, start + 8); // signed: a negative size is rejected below
            header = 16;
        } else if (size == 0) {
            size = remaining; // the box runs to the end of its container
        }
        if (size < header || size > remaining)
            return std::nullopt;
        if (QByteArrayView(bytes.data() + start + 4, 4) == QByteArrayView(type, 4))
            return Atom{start + header, start + size};
        start += size;
    }
    return std::nullopt;
}

// duration × 1,000,000 ÷ timeScale, truncated, without forming the full product:
// duration = q × timeScale + r, so the result is q × 1,000,000 + r × 1,000,000 ÷ timeScale,
// where r < timeScale < 2^32 keeps the second product far from overflow. Nothing when the
// result does not fit in 64 bits.
std::optional<std::chrono::microseconds> toMicros(qint64 duration, quint32 timeScale)
{
    constexpr qint64 perSecond = 1'000'000;
    const qint64 scale = timeScale;
    const qint64 whole = duration / scale;
    const qint64 rest = duration % scale;
    qint64 micros = 0;
    if (__builtin_mul_overflow(whole, perSecond, &micros))
        return std::nullopt;
    if (__builtin_add_overflow(micros, rest * perSecond / scale, &micros))
        return std::nullopt;
    return std::chrono::microseconds(micros);
}

std::optional<std::chrono::microseconds> durationFromMvhd(QByteArrayView bytes, qint64 start, qint64 end)
{
    const qint64 length = end - start;
    if (length <= 0)
        return std::nullopt;
    quint32 timeScale = 0;
    qint64 duration = 0;
    if (bytes[start] == 1) {
        if (length < 32)
            return std::nullopt;
        timeScale = readU32(bytes, start + 20);
        duration = readI64(bytes, start + 24);
    } else {
        if (length < 20)
            return std::nullopt;
        timeScale = readU32(bytes, start + 12);
        const quint32 duration32 = readU32(bytes, start + 16);
        if (duration32 == std::numeric_limits<quint32>::max()) // "duration not known"
            return std::nullopt;
        duration = duration32;
    }
    if (timeScale == 0 || duration <= 0)
        return std::nullopt;
    return toMicros(duration, timeScale);
}

} // namespace

std::optional<std::chrono::microseconds> m4aDuration(QByteArrayView bytes)
{
    const auto moov = findAtomWithin(bytes, 0, bytes.size(), "moov");
    if (!moov)
        return std::nullopt;
    const auto mvhd = findAtomWithin(bytes, moov->contentStart, moov->end, "mvhd");
    if (!mvhd)
        return std::nullopt;
    return durationFromMvhd(bytes, mvhd->contentStart, mvhd->end);
}
