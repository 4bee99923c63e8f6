#include "services/ws/ws_route_context.h"

#include "core/async/detached.h"
#include "core/providers/provider_container.h"
#include "core/time/clock_provider.h"
#include "data/local/app_database.h"
#include "data/local/app_database_provider.h"
#include "data/session/session_generation_provider.h"
#include "features/auth/data/auth_providers.h"
#include "services/ws/ws_message_sink_provider.h"

WsRouteContext::WsRouteContext(ProviderContainer& owner)
    : container(owner)
    , clock(owner.read(clockProvider))
{
}

std::shared_ptr<WsMessageSink> WsRouteContext::sink() const
{
    return container.read(wsMessageSinkProvider);
}

QString WsRouteContext::currentUsername() const
{
    try {
        const std::shared_ptr<QString> name = container.read(currentUsernameProvider);
        return name ? *name : QString();
    } catch (const std::exception&) {
        return QString();
    }
}

quint64 WsRouteContext::sessionGeneration() const
{
    return container.read(sessionGenerationProvider)->current();
}

void WsRouteContext::storeSequence(std::optional<qint64> sequence) const
{
    if (!sequence || *sequence <= 0)
        return;
    // The sequence number is a hint for the next connect; losing one is harmless.
    detached([this, seq = *sequence] { return container.read(appDatabaseProvider)->setGlobalWsSeq(seq); },
             QStringLiteral("[ws-router] storing the sequence number"));
}
