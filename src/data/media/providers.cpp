#include "data/media/providers.h"

#include "core/logger/app_logger.h"
#include "data/media/download_policy_repository.h"
#include "data/session/session_api_client_provider.h"
#include "data/session/session_sources_provider.h"
#include "platform/connectivity/connectivity_source_provider.h"
#include "platform/storage/known_folders_provider.h"

#include <QPointer>

const Provider<AsyncValue<DownloadPolicy>> downloadPolicyProvider("downloadPolicyProvider", [](Ref& ref) {
    return std::make_shared<AsyncValue<DownloadPolicy>>(ref.watch(downloadPolicyRepositoryProvider)->load());
});

namespace {

// Hands the current policy to the downloader now and whenever it loads. While it loads or
// after an error the downloader keeps the policy it had.
void followPolicy(ProviderContainer& container, MediaDownloader* downloader)
{
    std::shared_ptr<AsyncValue<DownloadPolicy>> value;
    try {
        value = container.read(downloadPolicyProvider);
    } catch (const std::exception& e) {
        AppLogger::instance().w(QStringLiteral("[media] política de download indisponível"), e);
        return;
    }
    const auto apply = [downloader, weak = std::weak_ptr<AsyncValue<DownloadPolicy>>(value)] {
        if (const auto current = weak.lock(); current && current->hasValue())
            downloader->setPolicy(*current->value());
    };
    apply();
    QObject::connect(value.get(), &AsyncValueBase::changed, downloader, apply);
}

} // namespace

const Provider<MediaDownloader> mediaDownloaderProvider("mediaDownloaderProvider", [](Ref& ref) {
    auto downloader = std::make_shared<MediaDownloader>(
        ref.watch(sessionApiClientProvider), ref.watch(connectivitySourceProvider), ref.watch(knownFoldersProvider));
    downloader->ativarRetryAoVoltarRede();

    ProviderContainer* container = &ref.container();
    followPolicy(*container, downloader.get());
    // A reloaded policy is a new value: follow it once the container has settled.
    QObject::connect(
        container, &ProviderContainer::invalidated, downloader.get(),
        [container, target = downloader.get()](const QString& key) {
            if (key == downloadPolicyProvider.key())
                followPolicy(*container, target);
        },
        Qt::QueuedConnection);

    // One downloader per session: when a session ends (sign-out or expiry), the downloads
    // it started are given up with it and the next session starts with a fresh one.
    ref.invalidateOn(ref.read(sessionSourcesProvider).get(), &SessionSources::stopping);
    ref.onDispose([d = downloader.get()] { d->dispose(); });
    return downloader;
});
