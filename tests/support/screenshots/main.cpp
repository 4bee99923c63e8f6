// Renders every registered screen and component gallery (galleries/*.qml), in the light and
// the dark theme, at a desktop and a narrow size, to PNG files. Areas register what they show
// in files of their own (shot_registry.h).
//   kova_screenshots <output folder>

#include "shot_registry.h"

#include "app/router/router.h"
#include "app/router/router_provider.h"
#include "core/time/clock_provider.h"
#include "data/net/network_monitor.h"
#include "data/net/online_status.h"
#include "data/net/providers.h"
#include "features/auth/domain/auth_actions_provider.h"
#include "platform/storage/key_value_store_provider.h"
#include "support/fake_server/fake_auth_actions.h"
#include "support/harness/private_test_home.h"
#include "support/harness/qml_harness.h"
#include "support/harness/sidebar_harness.h"
#include "support/platform/fake_clock.h"
#include "support/platform/in_memory_key_value_store.h"

#include <QDir>

#include <algorithm>
#include <QGuiApplication>
#include <QQuickWindow>
#include <QTest>
#include <QTextStream>

namespace {

// A network that stays down, so the offline strip shows.
class OfflineMonitor final : public NetworkMonitor {
public:
    bool isOnline() const override { return false; }
};

bool save(const QString& folder, QmlHarness& harness, const QString& name, bool dark, const char* sizeName)
{
    harness.settle();
    harness.settle();
    const QImage image = harness.view()->grabWindow();
    const QString file = QDir(folder).filePath(QStringLiteral("%1-%2-%3.png")
                                                   .arg(name,
                                                        dark ? QStringLiteral("dark") : QStringLiteral("light"),
                                                        QLatin1String(sizeName)));
    if (!image.save(file))
        return false;
    QTextStream(stdout) << file << '\n';
    return true;
}

bool renderGallery(const QString& folder, const QString& name, bool dark, const QSize& size, const char* sizeName)
{
    QmlHarness harness;
    static OfflineMonitor offline;
    harness.container.overrideWithValue<KeyValueStore>(keyValueStoreProvider, std::make_shared<InMemoryKeyValueStore>());
    harness.container.overrideWithValue<Clock>(
        clockProvider, std::make_shared<FakeClock>(QDateTime(QDate(2026, 6, 15), QTime(12, 0)).toMSecsSinceEpoch() * 1000));
    harness.container.overrideWithValue(isOnlineProvider, std::make_shared<OnlineStatus>(&offline));
    harness.theme.setThemeMode(dark ? ThemeMode::Dark : ThemeMode::Light);
    const auto prepare = galleryPreparation(name);
    const std::shared_ptr<void> prepared = prepare ? prepare(harness) : nullptr;
    const auto properties = galleryProperties(name);
    const QString file = QStringLiteral(KOVA_GALLERIES_DIR "/%1.qml").arg(name);
    if (!harness.load(QUrl::fromLocalFile(file).toString(), properties ? properties(prepared) : QVariantMap(), size))
        return false;
    harness.waitUntilStill();
    const bool saved = save(folder, harness, name, dark, sizeName);
    // the views go before what `prepare` made for them
    harness.view()->setSource(QUrl());
    return saved;
}

bool render(const QString& folder, const Shot& shot, bool dark, const QSize& size, const char* sizeName)
{
    QmlHarness harness;
    auto router = std::make_shared<Router>(shot.session);
    harness.container.overrideWithValue(routerProvider, router);
    harness.container.overrideWithValue<KeyValueStore>(keyValueStoreProvider, std::make_shared<InMemoryKeyValueStore>());
    harness.container.overrideWithValue<AuthActions>(authActionsProvider, std::make_shared<FakeAuthActions>());
    harness.container.overrideWithValue<Clock>(clockProvider, std::make_shared<FakeClock>());
    harness.theme.setThemeMode(dark ? ThemeMode::Dark : ThemeMode::Light);
    // Without a preparation of its own, the sidebar reads an empty fake server and keeps its
    // cache in temporary folders.
    const std::shared_ptr<void> prepared =
        shot.prepare ? shot.prepare(harness)
                     : std::make_shared<SidebarHarness>(harness.container, QStringLiteral("demo"), std::make_shared<FakeClock>());
    router->go(shot.location);
    if (!harness.load(QStringLiteral("app/qml/AppRoot.qml"), {}, size))
        return false;
    if (shot.act)
        shot.act(harness);
    return save(folder, harness, shot.name, dark, sizeName);
}

} // namespace

int main(int argc, char** argv)
{
    // The files made for the galleries, and whatever else is written for "the user", stay in
    // a home of the program's own, gone when it ends.
    const kova::test::PrivateTestHome home;
    // as the program starts: the report viewer's web engine draws into the shared context
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    QGuiApplication app(argc, argv);
    const QString folder = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral("screenshots");
    if (!QDir().mkpath(folder)) {
        QTextStream(stderr) << "cannot create " << folder << '\n';
        return 1;
    }
    // Further arguments narrow the run to the shots and galleries whose names start with one of them.
    QStringList only;
    for (int i = 2; i < argc; ++i)
        only << QString::fromLocal8Bit(argv[i]);
    const auto wanted = [&only](const QString& name) {
        return only.isEmpty() || std::any_of(only.begin(), only.end(), [&name](const QString& p) { return name.startsWith(p); });
    };
    bool ok = true;
    for (const Shot& shot : registeredShots()) {
        if (!wanted(shot.name))
            continue;
        for (bool dark : {false, true}) {
            ok = render(folder, shot, dark, {1100, 720}, "desktop") && ok;
            ok = render(folder, shot, dark, {400, 800}, "narrow") && ok;
        }
    }
    for (const QString& gallery : registeredGalleries()) {
        if (!wanted(gallery))
            continue;
        for (bool dark : {false, true}) {
            ok = renderGallery(folder, gallery, dark, {1100, 720}, "desktop") && ok;
            ok = renderGallery(folder, gallery, dark, {400, 800}, "narrow") && ok;
        }
    }
    return ok ? 0 : 1;
}
