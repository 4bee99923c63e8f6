// Message bubbles: creating and laying out 1,000 mixed bubbles offscreen, each figure beside
// its floor, the same texts as bare Qt Quick Text items.
//
// - ThousandMixedBubbles: from asking a column for 1,000 bubbles (own and other people's,
//   runs, group senders, forwarded labels, every delivery label, edited and favourite marks,
//   links, one in ten with a code block; the real text body) to the window's next frame,
//   which lays them out.
//   The figure per bubble is the time divided by 1,000 (the "per_bubble_us" counter);
//   "objects_per_bubble" counts the objects a bubble is made of (items, loaders, handlers,
//   animations, helpers), counted after the timing.
// - ThousandPlainBubbles: the same with short texts only, no code block.
// - ThousandMixedTexts, ThousandPlainTexts: the floors of those two, measured the same way:
//   the same column, window and texts, each item a plain `Text` at the column's width that
//   wraps ("per_text_us"). The summary at the end prints each figure beside its floor, with
//   the bubble's time as a multiple of the Text's.
//
// For a profile, BUBBLE_BENCH_COUNT=100 makes 100 items a round, and callgrind's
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

#include <cstdio>
#include <map>
#include <string>

namespace {

// The host of both: a column of `count` items at the window's width, made by a Repeater;
// DELEGATE stands for the item.
const char* const benchHost = R"QML(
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
DELEGATE
        }
    }
}
)QML";

// The text of item `row`, the same for a bubble's body and for a bare Text: one in ten a code
// block (where the host has them), one in five a bold sign and a link, the rest a few words.
const char* const rowText = R"QML(row.code
                          ? "Assim:\n```python\ndef f(x):\n    # dobra\n    return x * 2\n```"
                          : row.index % 5 === 0
                            ? "Mensagem " + row.index + " com *negrito* e https://kova.example/" + row.index
                            : "Mensagem " + row.index)QML";

const char* const bubbleDelegate = R"QML(
            MessageBubble {
                id: row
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
                    messageId: row.messageId
                    msgType: "text"
                    body: TEXT
                    outgoing: row.isMine
                    maxWidth: row.bodyMaxWidth
                    foreground: row.foreground
                    backdrop: row.fill
                }
            }
)QML";

// The floor: the same text in a bare Qt Quick Text at the bubble's width.
const char* const textDelegate = R"QML(
            Text {
                id: row
                required property int index
                readonly property bool code: host.withCode && index % 10 === 9
                width: column.width
                wrapMode: Text.Wrap
                text: TEXT
            }
)QML";

QByteArray hostWith(const char* delegate)
{
    return QByteArray(benchHost).replace("DELEGATE", QByteArray(delegate).replace("TEXT", rowText));
}

// Per-item microseconds by figure, for the summary.
std::map<std::string, double> g_micros;

struct BubbleBenchView {
    QTemporaryDir folder;
    QmlHarness harness;
    QQuickItem* root = nullptr;

    bool load(const QByteArray& host)
    {
        const QString file = folder.filePath(QStringLiteral("BubbleBenchHost.qml"));
        QFile out(file);
        if (!out.open(QIODevice::WriteOnly) || out.write(host) < 0)
            return false;
        out.close();
        // The bodies reach the server's HTTP client (bot buttons), which needs a cookie jar.
        harness.container.overrideWithValue(
            cookieJarProvider,
            std::make_shared<PersistentCookieJar>(folder.filePath(QStringLiteral("cookies")), std::make_shared<FakeClock>()));
        root = harness.load(QUrl::fromLocalFile(file).toString(), {}, {1100, 720});
        return root != nullptr;
    }

    // Asks for `count` items and waits for the frame that lays them out. Kept a call of its
    // own, so that a profiler can tell its cost apart (--dump-before/--dump-after).
    Q_NEVER_INLINE void show(int count)
    {
        QSignalSpy frame(harness.view(), &QQuickWindow::frameSwapped);
        root->setProperty("count", count);
        harness.view()->update();
        // The frame may already have come while the items were made; wait() only sees a
        // later one.
        if (frame.isEmpty())
            frame.wait(30000);
    }
};

enum class Delegate { Bubble, Text };

void runColumn(benchmark::State& state, Delegate delegate, bool withCode, const std::string& figure)
{
    const bool bubbles = delegate == Delegate::Bubble;
    BubbleBenchView view;
    if (!view.load(hostWith(bubbles ? bubbleDelegate : textDelegate))) {
        state.SkipWithError("the bench host did not load");
        return;
    }
    view.root->setProperty("withCode", withCode);
    view.show(10); // warm up: types compiled, fonts loaded
    view.show(0);
    // BUBBLE_BENCH_COUNT makes fewer items a round, for a run under a profiler.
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
            state.SkipWithError("the items were not laid out");
            return;
        }
        if (bubbles) {
            qsizetype made = 0;
            for (QQuickItem* bubble : column->childItems())
                made += 1 + bubble->findChildren<QObject*>().size();
            objects = double(made) / count;
        }
        view.show(0);
    }
    const double micros = total * 1e6 / (double(state.iterations()) * count);
    g_micros[figure] = micros;
    if (bubbles) {
        state.counters["per_bubble_us"] = benchmark::Counter(micros);
        state.counters["objects_per_bubble"] = benchmark::Counter(objects);
    } else {
        state.counters["per_text_us"] = benchmark::Counter(micros);
    }
}

void ThousandMixedBubbles(benchmark::State& state)
{
    runColumn(state, Delegate::Bubble, true, "mixed bubble");
}

void ThousandPlainBubbles(benchmark::State& state)
{
    runColumn(state, Delegate::Bubble, false, "plain bubble");
}

void ThousandMixedTexts(benchmark::State& state)
{
    runColumn(state, Delegate::Text, true, "mixed text");
}

void ThousandPlainTexts(benchmark::State& state)
{
    runColumn(state, Delegate::Text, false, "plain text");
}

void printSummary()
{
    struct Pair {
        const char* title;
        const char* figure;
        const char* floor;
    };
    const Pair pairs[] = {
        {"mixed bubble created and laid out (us)", "mixed bubble", "mixed text"},
        {"plain bubble created and laid out (us)", "plain bubble", "plain text"},
    };
    std::printf("\n%-42s %12s %12s %8s\n", "figure", "bubble", "floor Text", "ratio");
    for (const Pair& p : pairs) {
        if (!g_micros.count(p.figure) || !g_micros.count(p.floor))
            continue;
        const double figure = g_micros[p.figure];
        const double floor = g_micros[p.floor];
        std::printf("%-42s %12.1f %12.1f %7.2fx\n", p.title, figure, floor, figure / floor);
    }
    std::printf("ratio: the bubble's time as a multiple of the bare Text's (per item)\n");
}

} // namespace

BENCHMARK(ThousandMixedBubbles)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(benchSize(5, 1));
BENCHMARK(ThousandPlainBubbles)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(benchSize(5, 1));
BENCHMARK(ThousandMixedTexts)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(benchSize(5, 1));
BENCHMARK(ThousandPlainTexts)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(benchSize(5, 1));

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    qputenv("QT_QUICK_BACKEND", "software");
    QGuiApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    printSummary();
    return 0;
}
