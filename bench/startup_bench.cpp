// Start-up time.
//
// - ProcessToSignInFirstFrame: the real program, from starting the process to the first
//   frame of the sign-in screen (offscreen, software rendering).
// - ShellFirstFrameWithLargeCache: in one process, from creating the view to the first
//   frame of the desktop shell of a signed-in user, with a cache of 500 conversations and
//   100,000 messages opened and read on the way.

#include "app/router/router.h"
#include "app/router/router_provider.h"
#include "core/time/clock_provider.h"
#include "data/local/app_database.h"
#include "data/local/stores/cache_write_maps.h"
#include "features/auth/domain/auth_actions_provider.h"
#include "platform/storage/key_value_store_provider.h"
#include "support/fake_server/fake_auth_actions.h"
#include "support/harness/qml_harness.h"
#include "support/harness/sidebar_harness.h"
#include "support/harness/test_cache.h"
#include "support/platform/in_memory_key_value_store.h"

#include "common/smoke.h"

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QProcess>
#include <QSignalSpy>
#include <QTemporaryDir>

namespace {

// Takes two start-up figures on its own clock, one from outside a child process and one inside
// this process. The first launches the built program in an empty temporary home, reads its output
// until the probe line appears, then kills it. The second fills one cache before timing; each
// iteration reopens it, builds a harness with fakes for the outside services and loads the root
// QML. The two share no state, so either can be filtered out.
void ProcessToSignInFirstFrame(benchmark::State& state)
{
    const QString program = QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("../tembrix_chat_app"));
    for (auto _ : state) {
        QTemporaryDir home;
        QProcess process;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        env.insert(QStringLiteral("QT_QUICK_BACKEND"), QStringLiteral("software"));
        env.insert(QStringLiteral("HOME"), home.path());
        env.insert(QStringLiteral("XDG_RUNTIME_DIR"), home.path());
        env.insert(QStringLiteral("KOVA_STARTUP_PROBE"), QStringLiteral("1"));
        process.setProcessEnvironment(env);
        // The marker is found whether the program writes it to stdout or stderr.
        process.setProcessChannelMode(QProcess::MergedChannels);
        QElapsedTimer timer;
        timer.start();
        process.start(program, {});
        bool seen = false;
        QByteArray output;
        // The ten seconds limit each wait for output, not the whole start. Output accumulates, so
        // a marker split across two reads is still matched.
        while (!seen && process.waitForReadyRead(10000)) {
            output += process.readAll();
            seen = output.contains("kova: first frame");
        }
        // Read before the kill, so shutting the child down is not counted.
        const double seconds = double(timer.nsecsElapsed()) / 1e9;
        process.kill();
        process.waitForFinished(5000);
        if (!seen) {
            state.SkipWithError("the program drew no first frame");
            return;
        }
        state.SetIterationTime(seconds);
    }
}

const qint64 kConversations = benchSize(500, 20);
const qint64 kMessages = benchSize(100'000, 1000);

void fillCache(AppDatabase& db)
{
    // One transaction holds every insert, and awaitTask blocks until it finishes, so timing starts
    // on a full cache.
    awaitTask(db.transaction([](CacheOperations& ops) {
        for (qint64 c = 1; c <= kConversations; ++c)
            ops.conversations().upsert(
                CacheWriteMaps::conversation({{"id", c}, {"title", QStringLiteral("Conversa %1").arg(c)}}));
        for (qint64 m = 1; m <= kMessages; ++m) {
            ops.messages().insert(CacheWriteMaps::message(
                {{"id", m}, {"conversation_id", 1 + m % kConversations}, {"sender", "ana"}, {"msg_type", "text"},
                    {"timestamp", 1'700'000'000'000LL + m}, {"body", QStringLiteral("mensagem %1").arg(m)}}));
        }
    }));
}

void ShellFirstFrameWithLargeCache(benchmark::State& state)
{
    TestCache cache;
    fillCache(*cache.db);
    for (auto _ : state) {
        QElapsedTimer timer;
        timer.start();
        auto db = cache.open();
        const auto conversations =
            awaitTask(db->execute([](CacheOperations& ops) { return ops.conversations().all(); }));
        // Keeps the compiler from treating the result of the read as unused.
        benchmark::DoNotOptimize(conversations.size());

        QmlHarness harness;
        // The sidebar's own cache and server stay in temporary folders and on loopback.
        SidebarHarness sidebar(harness.container, QStringLiteral("demo"), std::make_shared<FakeClock>());
        // Starting out authenticated brings up the shell without a login step.
        auto router = std::make_shared<Router>(RouterSessionState::Authenticated);
        // The overrides must precede load, so that the QML it creates meets these objects.
        harness.container.overrideWithValue(routerProvider, router);
        harness.container.overrideWithValue<KeyValueStore>(keyValueStoreProvider,
                                                           std::make_shared<InMemoryKeyValueStore>());
        harness.container.overrideWithValue<AuthActions>(authActionsProvider, std::make_shared<FakeAuthActions>());
        if (!harness.load(QStringLiteral("app/qml/AppRoot.qml"), {}, {1100, 720})) {
            state.SkipWithError("the shell did not load");
            return;
        }
        harness.settle();
        // Taken while the harness and database are still alive, so their destruction stays out of
        // the figure.
        state.SetIterationTime(double(timer.nsecsElapsed()) / 1e9);
    }
}

} // namespace

// UseManualTime makes the library report the values given to SetIterationTime, leaving out set-up
// and teardown within an iteration.
BENCHMARK(ProcessToSignInFirstFrame)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(benchSize(5, 1));
BENCHMARK(ShellFirstFrameWithLargeCache)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(benchSize(5, 1));

int main(int argc, char** argv)
{
    // Qt picks its platform plugin while QGuiApplication is constructed, so this must come first.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    qputenv("QT_QUICK_BACKEND", "software");
    QGuiApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
