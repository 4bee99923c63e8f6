/*
 * Fades the overlay with a single-shot timer that is made anew at each bump.
 */
#include "screens/calls/call_hud.h"

#include "core/time/clock.h"

CallHud::CallHud(std::shared_ptr<Clock> clock, std::function<bool()> active, QObject* parent)
    : QObject(parent)
    , m_clock(std::move(clock))
    , m_active(std::move(active))
{
}

CallHud::~CallHud() = default;

void CallHud::bump()
{
    // Dropped before the check, so a call that is no longer active loses its pending fade as well.
    // A touch 3 s after the last one moves the fade from 4 s to 7 s.
    m_timer.reset();
    if (!m_active() || !m_clock)
        return;
    m_timer = m_clock->createTimer();
    m_timer->setSingleShot(true);
    connect(m_timer.get(), &ClockTimer::timeout, this, [this] {
        m_visible = false;
        emit visibleChanged();
    });
    m_timer->start(std::chrono::milliseconds(kHideMs));
}

void CallHud::toggle()
{
    if (!m_active())
        return;
    m_visible = !m_visible;
    emit visibleChanged();
    if (m_visible)
        bump();
    else
        m_timer.reset();
}
