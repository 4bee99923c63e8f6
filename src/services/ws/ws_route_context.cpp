/*
 * Holds what the event families share, from the container, clock and message sink to the active
 * conversation and the disposed flag. The session's objects and generation are asked for on each
 * call instead of being kept, so a handler works with the session open at that moment.
 */
#include "services/ws/ws_route_context.h"

#include "core/async/detached.h"
#include "core/providers/provider_container.h"
#include "core/time/clock_provider.h"
#include "data/local/app_database.h"
#include "data/local/app_database_provider.h"
#include "data/session/session_generation_provider.h"
#include "services/session/open_session_provider.h"
#include "services/ws/ws_message_sink_provider.h"

WsRouteContext::WsRouteContext(ProviderContainer& owner)
    : container(owner)
    , clock(owner.read(clockProvider))
    , m_session(owner.read(openSessionProvider))
    , m_sink(owner.read(wsMessageSinkProvider))
{
}

std::shared_ptr<const SessionObjects> WsRouteContext::session() const
{
    return m_session->objects();
}

QString WsRouteContext::currentUsername() const
{
    const std::shared_ptr<const SessionObjects> open = session();
    return open ? open->username : QString();
}

// Handlers keep the value from before a wait and compare it afterwards; a difference means the
// session changed meanwhile.
quint64 WsRouteContext::sessionGeneration() const
{
    return container.read(sessionGenerationProvider)->current();
}

void WsRouteContext::storeSequence(std::optional<qint64> sequence) const
{
    // Absent, zero and negative numbers are skipped: 57 is written, 0 is not.
    if (!sequence || *sequence <= 0)
        return;
    // The sequence number is a hint for the next connect; losing one is harmless.
    detached([this, seq = *sequence] { return container.read(appDatabaseProvider)->setGlobalWsSeq(seq); },
             QStringLiteral("[ws-router] storing the sequence number"));
}
