/*
 * Creates the offline sync service and the trigger that runs it after a sign-in. The trigger
 * passes the user name to a coroutine that reads the stored window, checks that this user is still
 * signed in, opens their scope and only then starts the sync, which works on the objects the scope
 * handed over.
 */
#include "services/sync/offline_sync_providers.h"

#include "data/session/session_sources_provider.h"
#include "data/sync/sync_settings_providers.h"
#include "features/auth/data/session_watch_provider.h"
#include "services/session/open_session_provider.h"
#include "services/session/session_scope_provider.h"

#include <QPointer>

namespace {

QCoro::Task<> runSignInFullSync(QPointer<ProviderContainer> container, QString username)
{
    const std::shared_ptr<SyncWindowNotifier> window = container->read(syncWindowMonthsProvider);
    auto reading = window->loaded();
    const int months = co_await reading;
    // The container may have been destroyed while the window was loading, so it is checked again
    // before the next read.
    if (!container)
        co_return;
    // The name is compared as well as the phase, because another user may have signed in during
    // the wait.
    const std::shared_ptr<SessionWatch> session = container->read(sessionWatchProvider);
    if (session->phase() != SessionPhase::Authenticated || session->username() != username)
        co_return; // the session ended meanwhile
    // The sync works on the user's open scope: opened here when start-up has not yet done so.
    container->read(sessionScopeProvider)->open();
    const std::shared_ptr<OfflineSyncService> service = container->read(offlineSyncServiceProvider);
    // A month counts as 30 days, so a stored window of 6 gives 180 days.
    auto syncing = service->runFullSync(std::chrono::days(30) * months);
    co_await syncing;
}

} // namespace

const Provider<OfflineSyncService> offlineSyncServiceProvider("offlineSyncServiceProvider", [](Ref& ref) {
    // The session holder is read, not watched, so the service stays the same from one user to the
    // next.
    auto service = std::make_shared<OfflineSyncService>(ref.container(), ref.read(openSessionProvider));
    ref.onDispose([s = service.get()] { s->dispose(); });
    // A session that ends stops a running sync before its next conversation.
    QObject::connect(ref.read(sessionSourcesProvider).get(), &SessionSources::stopping, service.get(),
                     &OfflineSyncService::cancel);
    return service;
});

const Provider<SignInSync> signInSyncProvider("signInSyncProvider", [](Ref& ref) {
    QPointer<ProviderContainer> container(&ref.container());
    return std::make_shared<SignInSync>(ref.watch(sessionWatchProvider), [container](QString username) { return runSignInFullSync(container, std::move(username)); });
});
