#include "features/auth/data/auth_providers.h"

#include "core/logger/app_logger.h"
#include "data/http/auth_events.h"
#include "data/http/cookie_jar_provider.h"
#include "data/http/sessionless_api_client_provider.h"
#include "data/local/app_database_provider.h"
#include "data/local/cache_session.h"
#include "data/media/offline_media_folder.h"
#include "data/session/session_generation_provider.h"
#include "data/session/session_sources_provider.h"
#include "data/storage/secure_storage_service.h"
#include "platform/storage/known_folders_provider.h"
#include "shared/audio/audio_playback_service_provider.h"

namespace {

// The service is held until its step ends.
QCoro::Task<> stopPlayback(std::shared_ptr<AudioPlaybackService> audio)
{
    auto stopping = audio->parar();
    co_await stopping;
}

QCoro::Task<std::optional<QString>> readCacheOwner(std::shared_ptr<AppDatabase> database)
{
    auto reading = CacheSession::owner(database);
    co_return co_await reading;
}

// The offline copies of the pictures, files and voice messages go with the messages they
// belong to. A failure is logged; the session change goes on.
QCoro::Task<> removeOfflineMedia(std::shared_ptr<KnownFolders> folders)
{
    try {
        auto removing = OfflineMediaFolder::remove(std::move(folders));
        const bool removed = co_await removing;
        if (!removed)
            appLog().w(QStringLiteral("session: part of the offline media could not be removed"));
    } catch (...) {
        appLog().w(QStringLiteral("session: the offline media could not be removed"), std::current_exception());
    }
}

QCoro::Task<> openCacheTo(std::shared_ptr<AppDatabase> database, std::shared_ptr<KnownFolders> folders, QString owner,
                          bool clearFirst)
{
    auto opening = CacheSession::open(database, owner, clearFirst);
    co_await opening;
    // Another user's cache was emptied: their media go too.
    if (clearFirst) {
        auto removing = removeOfflineMedia(std::move(folders));
        co_await removing;
    }
}

QCoro::Task<> closeCacheSession(std::shared_ptr<AppDatabase> database, std::shared_ptr<KnownFolders> folders,
                                bool keepUnsent)
{
    std::exception_ptr failure;
    try {
        auto closing = CacheSession::close(database, keepUnsent);
        co_await closing;
    } catch (...) {
        failure = std::current_exception();
    }
    // A sign-out takes everything (an expiry keeps the messages never sent, and the media
    // stay with them for the same user's return).
    if (!keepUnsent) {
        auto removing = removeOfflineMedia(std::move(folders));
        co_await removing;
    }
    if (failure)
        std::rethrow_exception(failure);
}

} // namespace

const Provider<AuthApi> authApiProvider("authApiProvider", [](Ref& ref) {
    return std::make_shared<AuthApi>(ref.watch(sessionlessApiClientProvider));
});

const Provider<AuthRepository> authRepositoryProvider("authRepositoryProvider", [](Ref& ref) {
    return std::make_shared<AuthRepository>(ref.watch(authApiProvider));
});

// Read, not watched: a rebuilt HTTP client must not reset who is signed in. The sign-out
// services are looked up when a step runs. The container owns the controller, and a step
// that resumes after a wait runs only while the controller (so the container) still lives.
const Provider<SessionController> sessionControllerProvider("sessionControllerProvider", [](Ref& ref) {
    ProviderContainer* container = &ref.container();
    SessionController::Housekeeping housekeeping{
        .stopPlayback = [container] { return stopPlayback(container->read(audioPlaybackServiceProvider)); },
        .stopSources = [container] { container->read(sessionSourcesProvider)->stopAll(); },
        .cacheOwner = [container] { return readCacheOwner(container->read(appDatabaseProvider)); },
        .openCache =
            [container](QString owner, bool clearFirst) {
                return openCacheTo(container->read(appDatabaseProvider), container->read(knownFoldersProvider),
                                   std::move(owner), clearFirst);
            },
        .closeCache =
            [container](bool keepUnsent) {
                return closeCacheSession(container->read(appDatabaseProvider), container->read(knownFoldersProvider),
                                         keepUnsent);
            },
        .deleteServerCookies =
            [container] {
                const QUrl server = container->read(sessionlessApiClientProvider)->baseUrl();
                return container->read(cookieJarProvider)->removeCookiesFor(server);
            },
        .beginGeneration = [container] { container->read(sessionGenerationProvider)->advance(); },
    };
    auto controller = std::make_shared<SessionController>(std::move(housekeeping), ref.read(authRepositoryProvider),
                                                          ref.read(secureStorageServiceProvider));
    const std::shared_ptr<AuthEvents> events = ref.read(authEventsProvider);
    QObject::connect(events.get(), &AuthEvents::sessionExpired, controller.get(), &SessionController::markExpired);
    return controller;
});

// The user whose data is written now: empty from the moment a sign-out begins, so every
// per-user service built on it is disposed before the cache is cleared.
const Provider<QString> currentUsernameProvider("currentUsernameProvider", [](Ref& ref) {
    const std::shared_ptr<SessionController> session = ref.watch(sessionControllerProvider);
    SessionController* controller = session.get();
    ref.invalidateWhenChanged(controller, &SessionController::dataUsernameChanged,
                              [controller] { return controller->dataUsername(); });
    return std::make_shared<QString>(controller->dataUsername());
});
