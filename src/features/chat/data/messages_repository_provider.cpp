#include "features/chat/data/messages_repository_provider.h"

#include "core/time/clock_provider.h"
#include "core/time/server_clock.h"
#include "data/local/app_database_provider.h"
#include "data/media/providers.h"
#include "data/net/providers.h"
#include "data/ws/ws_client_provider.h"
#include "features/auth/data/auth_providers.h"
#include "features/chat/data/messages_api_provider.h"

const Provider<InterruptedSendsClaim> interruptedSendsClaimProvider("interruptedSendsClaimProvider", [](Ref&) {
    return std::make_shared<InterruptedSendsClaim>();
});

const Provider<MessagesRepository> messagesRepositoryProvider("messagesRepositoryProvider", [](Ref& ref) {
    const QString me = *ref.watch(currentUsernameProvider);
    MessagesRepository::Options options;
    options.mediaDownloader = ref.watch(mediaDownloaderProvider);
    options.networkMonitor = ref.watch(networkMonitorProvider);
    options.clock = ref.read(clockProvider);
    options.serverClock = ref.read(serverClockProvider);
    auto api = ref.watch(messagesApiProvider);
    auto db = ref.watch(appDatabaseProvider);
    auto events = ref.watch(wsClientProvider);
    // Claimed last, once every input is there.
    options.recoverInterruptedSends = ref.read(interruptedSendsClaimProvider)->claim(me);
    auto repository = MessagesRepository::create(std::move(api), me, std::move(db), std::move(events), std::move(options));
    ref.onDispose([r = repository.get()] { r->dispose(); });
    return repository;
});

const ProviderFamily<MessagesWatch, qint64> messagesStreamProvider(
    "messagesStreamProvider", [](Ref& ref, const qint64& conversationId) {
        return std::shared_ptr<MessagesWatch>(ref.watch(messagesRepositoryProvider)->watch(conversationId));
    });
