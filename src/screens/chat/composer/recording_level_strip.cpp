/*
 * Draws a row of round-capped vertical bars from a fixed-length window of levels, or from a
 * computed wave until the first level is pushed. The setters and pushLevel change members and ask
 * for a repaint; paint then takes its geometry from the static bars function, which reads no
 * members. Nothing sets the strip back to idle, so the wave does not return after the first level.
 */
#include "screens/chat/composer/recording_level_strip.h"

#include <QPainter>
#include <QPen>

#include <algorithm>
#include <cmath>
#include <numbers>

RecordingLevelStrip::RecordingLevelStrip(QQuickItem* parent)
    : QQuickPaintedItem(parent)
    , m_levels(kBars, 0.0)
{
    setAntialiasing(true);
}

void RecordingLevelStrip::setPhase(double phase)
{
    // NaN never equals the stored phase, so without the finite test it would be stored and
    // signalled on each call.
    if (!std::isfinite(phase) || phase == m_phase)
        return;
    m_phase = phase;
    emit phaseChanged();
    if (m_idle)
        update(); // real levels do not move with the phase
}

void RecordingLevelStrip::setActiveColor(const QColor& colour)
{
    if (colour == m_activeColor)
        return;
    m_activeColor = colour;
    emit colorsChanged();
    update();
}

void RecordingLevelStrip::setIdleColor(const QColor& colour)
{
    if (colour == m_idleColor)
        return;
    m_idleColor = colour;
    emit colorsChanged();
    update();
}

void RecordingLevelStrip::pushLevel(double level)
{
    const double kept = std::isfinite(level) ? std::clamp(level, 0.0, 1.0) : 0.0;
    m_idle = false;
    // One out, one in: the list keeps its kBars entries, and with them the slot width stays the
    // same.
    m_levels.removeFirst();
    m_levels.append(kept);
    emit levelsChanged();
    update();
}

double RecordingLevelStrip::waveValue(int i, int n, double phase)
{
    const double g = phase * 2 * std::numbers::pi;
    const double h = n > 0 ? double(i) / n : 0.0;
    // The weighted sines span 0 to 1, so the value stays within 0.18 and 0.73. Phases 0 and 1 are
    // a whole turn apart and give the same wave, so a looping phase does not jump.
    const double value =
        ((std::sin(6 * h + g) * 0.5 + 0.5) * 0.6 + (std::sin(11 * h - g) * 0.5 + 0.5) * 0.4) * 0.55 + 0.18;
    return std::clamp(value, 0.05, 1.0);
}

QList<RecordingLevelStrip::Bar> RecordingLevelStrip::bars(const QList<double>& levels, double phase, bool idle,
                                                          double width, double height)
{
    QList<Bar> result;
    const int n = int(levels.size());
    if (n == 0 || width <= 0 || height <= 0)
        return result;
    const double slot = width / n;
    const double lineWidth = std::clamp(slot / 2, 2.0, 4.0);
    result.reserve(n);
    for (int i = 0; i < n; ++i) {
        const double value = idle ? waveValue(i, n, phase) : std::clamp(levels[i], 0.0, 1.0);
        // The lower bound must not exceed the upper one in std::clamp: a strip 2 high gets bars of
        // 2, not 3.
        const double barHeight = std::clamp(value * height, std::min(3.0, height), height);
        result.append(Bar{i * slot + slot / 2, height / 2 - barHeight / 2, height / 2 + barHeight / 2, lineWidth});
    }
    return result;
}

void RecordingLevelStrip::paint(QPainter* painter)
{
    const QList<Bar> drawn = bars(m_levels, m_phase, m_idle, width(), height());
    if (drawn.isEmpty())
        return;
    QPen pen(m_idle ? m_idleColor : m_activeColor);
    pen.setCapStyle(Qt::RoundCap);
    pen.setWidthF(drawn.first().lineWidth);
    painter->setPen(pen);
    for (const Bar& bar : drawn)
        painter->drawLine(QPointF(bar.x, bar.top), QPointF(bar.x, bar.bottom));
}
