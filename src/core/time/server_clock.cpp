#include "core/time/server_clock.h"

#include "core/time/clock_provider.h"

ServerClock::ServerClock(std::shared_ptr<Clock> localClock)
    : m_clock(std::move(localClock))
{
}

qint64 ServerClock::serverNowMicros() const
{
    return m_clock->nowMicros() + m_offset.count();
}

QDateTime ServerClock::agora() const
{
    return QDateTime::fromMSecsSinceEpoch(serverNowMicros() / 1000).toLocalTime();
}

bool ServerClock::aprender(qint64 serverMicros, qint64 sentMicros, qint64 receivedMicros)
{
    const qint64 roundTrip = receivedMicros - sentMicros;
    if (roundTrip < 0 || roundTrip > kMaxRoundTrip.count())
        return false;
    const qint64 midpoint = sentMicros + roundTrip / 2;
    m_offset = std::chrono::microseconds(serverMicros - midpoint);
    return true;
}

const Provider<ServerClock> serverClockProvider("serverClockProvider", [](Ref& ref) {
    return std::make_shared<ServerClock>(ref.watch(clockProvider));
});
