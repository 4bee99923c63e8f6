#include "core/time/local_time_zone.h"

#include <algorithm>

namespace LocalTimeZone {

namespace {

struct ThreadCopy {
    QTimeZone zone = QTimeZone::systemTimeZone();
    qint64 readAtMs = steadyNowMs();
    quint64 generation = 0; // counts the reads of the zone
};

ThreadCopy& threadCopy()
{
    thread_local ThreadCopy copy;
    return copy;
}

// The years whose rules a zone file holds (1900 to 2200); times outside them, and a zone
// the system could not name, go through the C library's local time.
constexpr qint64 kEarliest = -2'208'988'800'000LL;
constexpr qint64 kLatest = 7'258'118'400'000LL;

} // namespace

qint64 steadyNowMs()
{
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

const QTimeZone& zoneAsOf(qint64 steadyMs)
{
    ThreadCopy& copy = threadCopy();
    // A time before the copy's own (another caller's clock) counts as stale too.
    if (steadyMs - copy.readAtMs >= kMaxAge.count() || steadyMs < copy.readAtMs) {
        copy.zone = QTimeZone::systemTimeZone();
        copy.readAtMs = steadyMs;
        ++copy.generation;
    }
    return copy.zone;
}

const QTimeZone& zone() { return zoneAsOf(steadyNowMs()); }

namespace {

// The offset span of the last time asked on this thread, with a zone of that fixed offset:
// every time inside the span is made from it without asking the system's zone again.
struct SpanZone {
    quint64 generation = 0;
    OffsetSpan span{0, 0, 0}; // holds no time until asked
    QTimeZone fixed;
};

// The span around `msecs` in `local` (this thread's copy of the system's zone), or null when
// the time is one the spans do not serve: before the epoch a zoned time takes the zone's
// standard offset (no daylight time), which the spans between transitions do not follow,
// and after the zone file's last year the C library decides.
const SpanZone* spanZoneAt(const QTimeZone& local, qint64 msecs)
{
    if (!local.isValid() || msecs < 0 || msecs > kLatest)
        return nullptr;
    thread_local SpanZone last;
    const quint64 generation = threadCopy().generation;
    if (last.generation != generation || !last.span.contains(msecs)) {
        const OffsetSpan span = offsetSpanAt(local, msecs);
        if (last.generation != generation || span.offsetSeconds != last.span.offsetSeconds || !last.fixed.isValid())
            last.fixed = QTimeZone(span.offsetSeconds);
        last.span = span;
        last.generation = generation;
    }
    return last.fixed.isValid() ? &last : nullptr;
}

// A time the spans do not serve (see spanZoneAt).
QDateTime outsideTheSpans(const QTimeZone& local, qint64 msecs)
{
    if (!local.isValid() || msecs < kEarliest || msecs > kLatest)
        return QDateTime::fromMSecsSinceEpoch(msecs, Qt::LocalTime);
    return QDateTime::fromMSecsSinceEpoch(msecs, local);
}

} // namespace

QDateTime fromMSecsSinceEpoch(qint64 msecs)
{
    const QTimeZone& local = zone();
    if (const SpanZone* span = spanZoneAt(local, msecs))
        return QDateTime::fromMSecsSinceEpoch(msecs, span->fixed);
    return outsideTheSpans(local, msecs);
}

LocalTimes::LocalTimes()
    : m_zone(zone())
{
}

QDateTime LocalTimes::fromMSecsSinceEpoch(qint64 msecs)
{
    if (msecs < m_from || msecs >= m_until) {
        const SpanZone* span = spanZoneAt(m_zone, msecs);
        if (!span)
            return outsideTheSpans(m_zone, msecs);
        // Kept only over the times the spans serve.
        m_from = std::max<qint64>(span->span.from, 0);
        m_until = std::min<qint64>(span->span.until, kLatest + 1);
        m_fixed = span->fixed;
    }
    return QDateTime::fromMSecsSinceEpoch(msecs, m_fixed);
}

QDate dateOf(qint64 msecs)
{
    const SpanZone* span = spanZoneAt(zone(), msecs);
    if (!span)
        return fromMSecsSinceEpoch(msecs).date();
    const qint64 localMs = msecs + qint64(span->span.offsetSeconds) * 1000;
    return QDateTime::fromMSecsSinceEpoch(localMs, Qt::UTC).date();
}

OffsetSpan offsetSpanAt(const QTimeZone& zone, qint64 msecs)
{
    const QDateTime at = QDateTime::fromMSecsSinceEpoch(msecs, Qt::UTC);
    OffsetSpan span;
    span.offsetSeconds = zone.offsetFromUtc(at);
    const QTimeZone::OffsetData previous = zone.previousTransition(at.addMSecs(1));
    if (previous.atUtc.isValid())
        span.from = previous.atUtc.toMSecsSinceEpoch();
    const QTimeZone::OffsetData next = zone.nextTransition(at);
    if (next.atUtc.isValid())
        span.until = next.atUtc.toMSecsSinceEpoch();
    // Only the instant asked is sure when the zone's transitions disagree with its offsets.
    if (span.from > msecs || span.until <= msecs) {
        span.from = msecs;
        span.until = msecs + 1;
    }
    return span;
}

} // namespace LocalTimeZone
