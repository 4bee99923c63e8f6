// The self-updater's dialogs over the home screen: the offer, a download under way, a
// download that failed its check, and the answer of a check that found nothing newer; the
// offer where the system cannot install (no installer launcher), and the rail's button
// while a download runs in the background.

#include "shot_registry.h"

#include "app/update/update_flow_provider.h"
#include "data/updater/installer_launcher.h"
#include "data/updater/update_available_state.h"
#include "data/updater/update_plain_error.h"
#include "data/updater/updater_providers.h"
#include "data/updater/windows_updater.h"
#include "support/harness/await_task.h"
#include "support/harness/qml_harness.h"

#include <QCoro/QCoroSignal>
#include <QQuickItem>
#include <QTest>

namespace {

/// A launcher that starts nothing (the shots never install).
class IdleLauncher final : public InstallerLauncher {
public:
    void launch(const QString&, const QStringList&) override {}
};

/// An updater that answers its check at once and whose download waits until it is told;
/// without a launcher where `installs` is false.
class ShotUpdater final : public WindowsUpdater {
public:
    explicit ShotUpdater(bool installs)
        : WindowsUpdater(nullptr, nullptr, installs ? std::make_shared<IdleLauncher>() : nullptr)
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
    explicit UpdateShotState(bool installs)
        : updater(std::make_shared<ShotUpdater>(installs))
    {
    }
    std::shared_ptr<ShotUpdater> updater;
    std::shared_ptr<UpdateAvailableState> available = std::make_shared<UpdateAvailableState>();
    std::shared_ptr<UpdateFlow> flow =
        std::make_shared<UpdateFlow>(updater, available, std::make_shared<UpdateDownloadController>());
    ~UpdateShotState() { updater->hold->cancel(); }
};

std::function<std::shared_ptr<void>(QmlHarness&)> updateShot(const char* stage)
{
    const QString which = QString::fromLatin1(stage);
    return [which](QmlHarness& harness) -> std::shared_ptr<void> {
        auto shot = std::make_shared<UpdateShotState>(which != QLatin1String("unavailable"));
        harness.container.overrideWithValue(updateFlowProvider, shot->flow);
        harness.container.overrideWithValue(updateAvailableProvider, shot->available);
        shot->updater->newer = which != QLatin1String("uptodate");
        if (which == QLatin1String("error"))
            shot->updater->failure = QStringLiteral("A integridade do arquivo baixado não confere. Tente novamente "
                                                    "mais tarde ou contacte o suporte.");
        awaitTask(shot->flow->runManualCheck());
        const bool downloads = which == QLatin1String("downloading") || which == QLatin1String("error") ||
                               which == QLatin1String("background");
        if (downloads) {
            shot->flow->startDownload();
            QTest::qWaitFor([&] { return bool(shot->updater->progress); }, 3000);
            if (shot->updater->progress)
                shot->updater->progress(38 * 1048576, 96 * 1048576);
        }
        if (which == QLatin1String("background"))
            shot->flow->closeDialog(); // "Continuar em segundo plano"
        return shot;
    };
}

// The pointer rests on the rail's update button, so that its tooltip shows.
void hoverUpdateButton(QmlHarness& harness)
{
    harness.settle();
    QQuickItem* button = harness.find(QStringLiteral("rail.update"));
    if (!button || !button->isVisible())
        return;
    const QPointF centre = button->mapToScene(QPointF(button->width() / 2, button->height() / 2));
    // From elsewhere first: a move to where the pointer already was (the previous picture's
    // window) is no move, and nothing would hover.
    QTest::mouseMove(harness.view(), QPoint(1, 1));
    QTest::mouseMove(harness.view(), centre.toPoint());
    // The tooltip shows after a delay.
    QTest::qWaitFor([&] { return harness.countVisibleTexts(QStringLiteral("Baixando atualização…")) > 0; }, 3000);
    harness.waitUntilStill(); // and fades in
    harness.settle();
}

const ShotRegistrar updateShots({
    {"update-available", "/", RouterSessionState::Authenticated, updateShot("offer")},
    {"update-downloading", "/", RouterSessionState::Authenticated, updateShot("downloading")},
    {"update-error", "/", RouterSessionState::Authenticated, updateShot("error")},
    {"update-uptodate", "/", RouterSessionState::Authenticated, updateShot("uptodate")},
    {"update-unavailable", "/", RouterSessionState::Authenticated, updateShot("unavailable")},
    {"update-rail-downloading", "/", RouterSessionState::Authenticated, updateShot("background"), hoverUpdateButton},
});

} // namespace
