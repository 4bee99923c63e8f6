/*
 * Builds the WebSocket client from the shared cookie jar, clock and connectivity source, and
 * offers the same object again under its narrower presence interface. Two hooks close it: disposal
 * of the provider ends it for good, while a stopping session only disconnects it, so a later
 * connect can still succeed.
 */
#include "data/ws/ws_client_provider.h"

#include "core/time/clock_provider.h"
#include "data/http/cookie_jar_provider.h"
#include "data/local/app_database_provider.h"
#include "data/session/session_sources_provider.h"
#include "platform/connectivity/connectivity_source_provider.h"

namespace {

// The database is taken by value, so the coroutine itself keeps it alive until the read has
// finished.
QCoro::Task<std::optional<qint64>> readGlobalWsSeq(std::shared_ptr<AppDatabase> database)
{
    QCoro::Task<std::optional<qint64>> reading = database->getGlobalWsSeq();
    co_return co_await reading;
}

} // namespace

const Provider<WsClient> wsClientProvider("wsClientProvider", [](Ref& ref) {
    ProviderContainer* container = &ref.container();
    WsClient::Options options;
    options.sinceSeqReader = [container] { return readGlobalWsSeq(container->read(appDatabaseProvider)); };
    auto client = std::make_shared<WsClient>(ref.watch(cookieJarProvider), ref.read(clockProvider),
                                             ref.read(connectivitySourceProvider), std::move(options));
    // Captures a plain pointer; the hook adds no owner to the client.
    ref.onDispose([c = client.get()] { [[maybe_unused]] QCoro::Task<> disposing = c->dispose(); });
    // A session that ends closes the connection before its data is cleared.
    QObject::connect(ref.read(sessionSourcesProvider).get(), &SessionSources::stopping, client.get(),
                     [c = client.get()] { [[maybe_unused]] QCoro::Task<> closing = c->disconnect(); });
    return client;
});

const Provider<WsClientPresence> wsClientPresenceProvider("wsClientPresenceProvider", [](Ref& ref) {
    return std::static_pointer_cast<WsClientPresence>(ref.watch(wsClientProvider));
});
