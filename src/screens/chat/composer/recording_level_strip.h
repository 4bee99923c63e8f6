#pragma once

#include <QColor>
#include <QList>
#include <QQuickPaintedItem>
#include <QtQml/qqmlregistration.h>

/// The level strip of the voice recording bar: 28 vertical bars, the last 28 microphone
/// levels with the newest at the right end. Until the first level arrives it draws a
/// gently moving wave in the idle colour, driven by `phase` (0 to 1).
///
///   RecordingLevelStrip { phase: wave.value; activeColor: AppTheme.primary; ... }
///   Connections { target: composer; function onAmplitudeLevel(l) { strip.pushLevel(l) } }
class RecordingLevelStrip : public QQuickPaintedItem {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(double phase READ phase WRITE setPhase NOTIFY phaseChanged)
    Q_PROPERTY(QColor activeColor READ activeColor WRITE setActiveColor NOTIFY colorsChanged)
    Q_PROPERTY(QColor idleColor READ idleColor WRITE setIdleColor NOTIFY colorsChanged)
    /// No level has arrived yet.
    Q_PROPERTY(bool idle READ idle NOTIFY levelsChanged)
    Q_PROPERTY(QList<double> levels READ levels NOTIFY levelsChanged)
public:
    static constexpr int kBars = 28;

    explicit RecordingLevelStrip(QQuickItem* parent = nullptr);

    double phase() const { return m_phase; }
    void setPhase(double phase);
    QColor activeColor() const { return m_activeColor; }
    void setActiveColor(const QColor& colour);
    QColor idleColor() const { return m_idleColor; }
    void setIdleColor(const QColor& colour);
    bool idle() const { return m_idle; }
    QList<double> levels() const { return m_levels; }

    /// One level: the oldest drops off the left, the new one (kept within 0 and 1) joins
    /// at the right.
    Q_INVOKABLE void pushLevel(double level);

    /// One bar as drawn: its centre line and its width.
    struct Bar {
        double x = 0;
        double top = 0;
        double bottom = 0;
        double lineWidth = 0;
    };
    /// The bars for a strip of `width` × `height`: slot i is centred at (i + ½) × slot
    /// width, its height is the value × height kept within 3 and the height, centred
    /// vertically; the line is half a slot wide, kept within 2 and 4. Idle values come
    /// from the wave at `phase`; otherwise the levels.
    static QList<Bar> bars(const QList<double>& levels, double phase, bool idle, double width, double height);
    /// The idle wave's value of bar i of n at `phase`, kept within 0.05 and 1.
    static double waveValue(int i, int n, double phase);

    void paint(QPainter* painter) override;

signals:
    void phaseChanged();
    void colorsChanged();
    void levelsChanged();

private:
    QList<double> m_levels;
    double m_phase = 0;
    bool m_idle = true;
    QColor m_activeColor{Qt::darkGreen};
    QColor m_idleColor{Qt::gray};
};
