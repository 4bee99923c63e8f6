#pragma once

#include "core/time/clock.h"
#include "features/presence/data/presence_api.h"

#include <QObject>

#include <chrono>
#include <memory>

/// Pings the server every 45 s while switched on, so that others see this user online.
/// Starts off; the same switch twice does nothing; on sends one ping at once.
class PresenceHeartbeat : public QObject {
    Q_OBJECT
public:
    static constexpr std::chrono::milliseconds kInterval{45'000};

    PresenceHeartbeat(std::shared_ptr<PresenceApiHeartbeat> api, std::shared_ptr<Clock> clock,
                      QObject* parent = nullptr);
    ~PresenceHeartbeat() override;

    void definirAtivo(bool active);
    bool ativo() const { return m_ativo; }
    /// Stops for good: later switches do nothing.
    void dispose();

private:
    void bater();

    std::shared_ptr<PresenceApiHeartbeat> m_api;
    std::shared_ptr<Clock> m_clock;
    std::unique_ptr<ClockTimer> m_timer;
    bool m_ativo = false;
    bool m_descartado = false;
};
