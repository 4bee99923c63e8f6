/*
 * Shows the time since start by subtracting clock readings instead of counting ticks, so late
 * ticks do not add up to an error. componentComplete takes the container's clock unless start was
 * already given one; start then arms the repeating timer that drives tick.
 */
#include "screens/chat/composer/recording_stopwatch.h"

#include "core/providers/qml_services.h"
#include "core/time/clock.h"
#include "core/time/clock_provider.h"

#include <algorithm>

RecordingStopwatch::RecordingStopwatch(QObject* parent)
    : QObject(parent)
{
}

RecordingStopwatch::~RecordingStopwatch() = default;

void RecordingStopwatch::componentComplete()
{
    if (m_clock)
        return;
    if (ProviderContainer* container = QmlServices::container(this))
        start(container->read(clockProvider));
}

void RecordingStopwatch::start(std::shared_ptr<Clock> clock)
{
    m_clock = std::move(clock);
    if (!m_clock)
        return;
    m_startedAt = m_clock->elapsedMs();
    m_shown = std::chrono::milliseconds::zero();
    m_timer = m_clock->createTimer();
    m_timer->setSingleShot(false);
    connect(m_timer.get(), &ClockTimer::timeout, this, &RecordingStopwatch::tick);
    m_timer->start(kTick);
    emit textChanged();
}

void RecordingStopwatch::tick()
{
    const std::chrono::milliseconds elapsed(std::max<qint64>(0, m_clock->elapsedMs() - m_startedAt));
    using std::chrono::duration_cast;
    using std::chrono::seconds;
    // Compares truncated seconds: with 1000 ms shown, 1800 changes nothing and 2000 does.
    if (duration_cast<seconds>(elapsed) == duration_cast<seconds>(m_shown))
        return;
    m_shown = elapsed;
    emit textChanged();
}

QString RecordingStopwatch::formatElapsed(std::chrono::milliseconds elapsed)
{
    // 3675 seconds are 61 minutes and 15 seconds, which reads "01:15".
    const qint64 total = std::max<qint64>(0, std::chrono::duration_cast<std::chrono::seconds>(elapsed).count());
    return QStringLiteral("%1:%2")
        .arg((total / 60) % 60, 2, 10, QLatin1Char('0'))
        .arg(total % 60, 2, 10, QLatin1Char('0'));
}
