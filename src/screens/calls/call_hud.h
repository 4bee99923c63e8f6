#pragma once

#include <QObject>

#include <functional>
#include <memory>

class Clock;
class ClockTimer;

/// The overlay of a connected video call (title and controls): it fades `kHideMs` after the
/// last touch, and a tap on the picture shows or hides it. While `active` says no (a voice
/// call, a call not connected) it neither fades nor toggles.
class CallHud : public QObject {
    Q_OBJECT
public:
    static constexpr int kHideMs = 4000;

    CallHud(std::shared_ptr<Clock> clock, std::function<bool()> active, QObject* parent = nullptr);
    ~CallHud() override;

    bool visible() const { return m_visible; }
    /// A touch: the fade starts again from now.
    void bump();
    void toggle();

signals:
    void visibleChanged();

private:
    std::shared_ptr<Clock> m_clock;
    std::function<bool()> m_active;
    std::unique_ptr<ClockTimer> m_timer;
    bool m_visible = true;
};
