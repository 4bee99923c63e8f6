// Message bubbles: creating and laying out 1,000 mixed bubbles offscreen.
//
// - ThousandMixedBubbles: from asking a column for 1,000 bubbles (own and other people's,
//   runs, group senders, forwarded labels, every delivery label, edited and favourite marks,
//   links, one in ten with a code block; the real text body) to the window's next frame,
//   which lays them out.
//   The figure per bubble is the time divided by 1,000 (the "per_bubble_us" counter);
//   "objects_per_bubble" counts the objects a bubble is made of (items, loaders, handlers,
//   animations, helpers), counted after the timing.
// - ThousandPlainBubbles: the same with short texts only, no code block.
//
// For a profile, BUBBLE_BENCH_COUNT=100 makes 100 bubbles a round, and callgrind's
// --dump-before='*BubbleBenchView::show*' gives each round (and each clearing) a dump of
// its own: a round's dump (the round and the count of objects after it) over the count
// gives the instructions a bubble.

#include "data/http/cookie_jar_provider.h"
#include "data/http/persistent_cookie_jar.h"
#include "support/harness/qml_harness.h"
#include "support/platform/fake_clock.h"

#include "common/smoke.h"

#include <benchmark/benchmark.h>

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QGuiApplication>
#include <QQuickItem>
#include <QSignalSpy>
#include <QTemporaryDir>

namespace {

const char* const bubbleBenchHost = R"QML(
import QtQuick
import Kova

Item {
    id: host
    property int count: 0
    property bool withCode: true
    readonly property var statuses: ["queued", "sending", "sent", "delivered", "read", "failed"]

    Column {
        id: column
        objectName: "column"
        width: host.width
        Repeater {
            model: host.count
            MessageBubble {
                id: bubble
                required property int index
                readonly property bool code: host.withCode && index % 10 === 9
                width: column.width
                messageId: index + 1
                sender: index % 3 === 0 ? "eu" : "ana"
                isMine: index % 3 === 0
                startsRun: index % 4 === 0
                senderName: index % 3 === 0 ? "" : "Ana Souza"
                timestamp: new Date(2026, 5, 15, 9, index % 60)
                status: host.statuses[index % host.statuses.length]
                isRead: index % 7 === 0
                isFavorite: index % 11 === 0
                editedFromId: index % 13 === 0 ? 1 : null
                forwardedFrom: index % 8 === 0 ? "bia||Equipe" : ""
                menuEnabled: true
                swipeReplyEnabled: true
                longPressEnabled: true
                retryEnabled: true

                MessageBody {
                    messageId: bubble.messageId
                    msgType: "text"
                    body: bubble.code
                          ? "Assim:\n```python\ndef f(x):\n    # dobra\n    return x * 2\n```"
                          : bubble.index % 5 === 0
                            ? "Mensagem " + bubble.index + " com *negrito* e https://kova.example/" + bubble.index
                            : "Mensagem " + bubble.index
                    outgoing: bubble.isMine
                    maxWidth: bubble.bodyMaxWidth
                    foreground: bubble.foreground
                    backdrop: bubble.fill
                }
            }
        }
    }
}
)QML";

struct BubbleBenchView {
    QTemporaryDir folder;
    QmlHarness harness;
    QQuickItem* root = nullptr;

    bool load()
    {
        const QString file = folder.filePath(QStringLiteral("BubbleBenchHost.qml"));
        QFile out(file);
        if (!out.open(QIODevice::WriteOnly) || out.write(bubbleBenchHost) < 0)
            return false;
        out.close();
        // The bodies reach the server's HTTP client (bot buttons), which needs a cookie jar.
        harness.container.overrideWithValue(
            cookieJarProvider,
            std::make_shared<PersistentCookieJar>(folder.filePath(QStringLiteral("cookies")), std::make_shared<FakeClock>()));
        root = harness.load(QUrl::fromLocalFile(file).toString(), {}, {1100, 720});
        return root != nullptr;
    }

    // Asks for `count` bubbles and waits for the frame that lays them out. Kept a call of
    // its own, so that a profiler can tell its cost apart (--dump-before/--dump-after).
    Q_NEVER_INLINE void show(int count)
    {
        QSignalSpy frame(harness.view(), &QQuickWindow::frameSwapped);
        root->setProperty("count", count);
        harness.view()->update();
        // The frame may already have come while the bubbles were made; wait() only sees a
        // later one.
        if (frame.isEmpty())
            frame.wait(30000);
    }
};

void runBubbles(benchmark::State& state, bool withCode)
{
    BubbleBenchView view;
    if (!view.load()) {
        state.SkipWithError("the bubble host did not load");
        return;
    }
    view.root->setProperty("withCode", withCode);
    view.show(10); // warm up: types compiled, fonts loaded
    view.show(0);
    // BUBBLE_BENCH_COUNT makes fewer bubbles a round, for a run under a profiler.
    const int count = qEnvironmentVariableIntValue("BUBBLE_BENCH_COUNT") > 0 ? qEnvironmentVariableIntValue("BUBBLE_BENCH_COUNT")
                                                                             : benchSize(1000, 50);
    double total = 0;
    double objects = 0;
    for (auto _ : state) {
        QElapsedTimer timer;
        timer.start();
        view.show(count);
        const double seconds = double(timer.nsecsElapsed()) / 1e9;
        state.SetIterationTime(seconds);
        total += seconds;
        QQuickItem* column = view.harness.find(QStringLiteral("column"));
        if (!column || column->height() <= 0) {
            state.SkipWithError("the bubbles were not laid out");
            return;
        }
        qsizetype made = 0;
        for (QQuickItem* bubble : column->childItems())
            made += 1 + bubble->findChildren<QObject*>().size();
        objects = double(made) / count;
        view.show(0);
    }
    state.counters["per_bubble_us"] = benchmark::Counter(total * 1e6 / (double(state.iterations()) * count));
    state.counters["objects_per_bubble"] = benchmark::Counter(objects);
}

void ThousandMixedBubbles(benchmark::State& state)
{
    runBubbles(state, true);
}

void ThousandPlainBubbles(benchmark::State& state)
{
    runBubbles(state, false);
}

} // namespace

BENCHMARK(ThousandMixedBubbles)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(benchSize(5, 1));
BENCHMARK(ThousandPlainBubbles)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(benchSize(5, 1));

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    qputenv("QT_QUICK_BACKEND", "software");
    QGuiApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
