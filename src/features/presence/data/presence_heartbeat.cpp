/*
 * Repeats a ping on a timer for as long as it is switched on. definirAtivo records the new state
 * and drops the old timer, then for "on" pings and starts a fresh one; after dispose it ignores
 * every switch.
 */
#include "features/presence/data/presence_heartbeat.h"

PresenceHeartbeat::PresenceHeartbeat(std::shared_ptr<PresenceApiHeartbeat> api, std::shared_ptr<Clock> clock,
                                     QObject* parent)
    : QObject(parent)
    , m_api(std::move(api))
    , m_clock(std::move(clock))
{
}

PresenceHeartbeat::~PresenceHeartbeat() = default;

void PresenceHeartbeat::definirAtivo(bool active)
{
    if (m_descartado || active == m_ativo)
        return;
    m_ativo = active;
    m_timer.reset();
    if (!active)
        return;
    // m_ativo must already be set, because bater checks it before sending.
    bater();
    m_timer = m_clock->createTimer();
    m_timer->setSingleShot(false);
    connect(m_timer.get(), &ClockTimer::timeout, this, &PresenceHeartbeat::bater);
    m_timer->start(kInterval);
}

void PresenceHeartbeat::dispose()
{
    m_descartado = true;
    m_ativo = false;
    m_timer.reset();
}

void PresenceHeartbeat::bater()
{
    if (m_ativo && !m_descartado)
        m_api->heartbeat(); // never fails; not awaited
}
