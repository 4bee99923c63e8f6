// The self-updater's dialogs over the home screen: the offer, a download under way, a
// download that failed its check, and the answer of a check that found nothing newer.

#include "shot_registry.h"

#include "app/update/update_flow_provider.h"
#include "data/updater/installer_launcher.h"
#include "data/updater/update_available_state.h"
#include "data/updater/update_plain_error.h"
#include "data/updater/windows_updater.h"
#include "support/harness/await_task.h"
#include "support/harness/qml_harness.h"

#include <QCoro/QCoroSignal>
#include <QTest>

namespace {

/// An updater that answers its check at once and whose download waits until it is told.
class ShotUpdater final : public WindowsUpdater {
public:
    ShotUpdater()
        : WindowsUpdater(nullptr, nullptr, std::make_shared<UnavailableInstallerLauncher>())
    {
    }
    bool newer = true;
    std::optional<QString> failure;
    UpdateDownloader::Progress progress;
    std::shared_ptr<CancelToken> hold = std::make_shared<CancelToken>();

    QCoro::Task<UpdatePeek> peek() override
    {
        UpdateManifest manifest;
        manifest.version = QStringLiteral("1.46.0");
        manifest.url = QStringLiteral("https://chat.kova.example/public/update/kova.exe");
        co_return UpdatePeek{newer, manifest};
    }
    QCoro::Task<QString> download(UpdateManifest, std::shared_ptr<CancelToken>, UpdateDownloader::Progress report) override
    {
        progress = report;
        if (failure)
            throw UpdatePlainError(*failure);
        const std::shared_ptr<CancelToken> waiting = hold;
        co_await qCoro(waiting.get(), &CancelToken::cancelled);
        co_return QString();
    }
};

struct UpdateShotState {
    std::shared_ptr<ShotUpdater> updater = std::make_shared<ShotUpdater>();
    std::shared_ptr<UpdateFlow> flow = std::make_shared<UpdateFlow>(updater, std::make_shared<UpdateAvailableState>(),
                                                                    std::make_shared<UpdateDownloadController>());
    ~UpdateShotState() { updater->hold->cancel(); }
};

std::function<std::shared_ptr<void>(QmlHarness&)> updateShot(const char* stage)
{
    const QString which = QString::fromLatin1(stage);
    return [which](QmlHarness& harness) -> std::shared_ptr<void> {
        auto shot = std::make_shared<UpdateShotState>();
        harness.container.overrideWithValue(updateFlowProvider, shot->flow);
        shot->updater->newer = which != QLatin1String("uptodate");
        if (which == QLatin1String("error"))
            shot->updater->failure = QStringLiteral("A integridade do arquivo baixado não confere. Tente novamente "
                                                    "mais tarde ou contacte o suporte.");
        awaitTask(shot->flow->runManualCheck());
        if (which == QLatin1String("downloading") || which == QLatin1String("error")) {
            shot->flow->startDownload();
            QTest::qWait(20);
            if (shot->updater->progress)
                shot->updater->progress(38 * 1048576, 96 * 1048576);
        }
        return shot;
    };
}

const ShotRegistrar updateShots({
    {"update-available", "/", RouterSessionState::Authenticated, updateShot("offer")},
    {"update-downloading", "/", RouterSessionState::Authenticated, updateShot("downloading")},
    {"update-error", "/", RouterSessionState::Authenticated, updateShot("error")},
    {"update-uptodate", "/", RouterSessionState::Authenticated, updateShot("uptodate")},
});

} // namespace
