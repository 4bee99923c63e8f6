// The sidebar with 5,000 cached conversations.
//
// - SidebarFirstFrame: from loading the conversation list to the first frame that shows its
//   rows (the screen, the cache read on the worker, the repository's list, the rows model,
//   the view); `median_ms` is their median, `every_row_ms` the median time until the list
//   holds all 5,000 (the first rows in sidebar order come first, the others after them).
// - IncomingMessageMovesRow: one incoming message for the oldest conversation, from the
//   repository's write to the rows model moving that row to the top (the cache write, the
//   change hub, the repository's re-read of that one row on the worker and its place in
//   the list, the view-model, the view).
// - PublishedListMovesRow: the UI thread's share once the repository has published a list
//   with one row moved (and said so in its delta).
//
// The fake server refuses the sidebar fetch, so nothing but the bench writes to the cache.
//
// Waits spin the event loop until the awaited event arrives (no polling pauses), and each
// time is taken in the handler of the signal that ends it.

#include "data/local/app_database.h"
#include "data/local/app_database_provider.h"
#include "data/local/stores/cache_write_maps.h"
#include "features/conversations/data/conversations_api.h"
#include "screens/conversations/conversation_rows_model.h"
#include "services/session/session_providers.h"
#include "support/harness/await_task.h"
#include "support/harness/qml_harness.h"
#include "support/harness/sidebar_harness.h"

#include "common/smoke.h"
#include "common/spin_until.h"

#include <benchmark/benchmark.h>

#include <QElapsedTimer>
#include <QGuiApplication>
#include <QQuickItem>
#include <QQuickView>

#include <algorithm>
#include <vector>


namespace {

const int kConversations = benchSize(5000, 100);
constexpr qint64 kBaseTime = 1'700'000'000'000LL;

void fillSidebarCache(SidebarHarness& sidebar)
{
    auto db = abrirBancoDoApp(sidebar.folders(), sidebar.sharedClock());
    awaitTask(db->transaction([](CacheOperations& ops) {
        for (qint64 c = 1; c <= kConversations; ++c) {
            const bool group = c % 7 == 0;
            ops.conversations().upsert(CacheWriteMaps::conversation(
                {{"id", c},
                 {"type", group ? "group" : "dm"},
                 {"title", QStringLiteral("Conversa %1").arg(c)},
                 {"last_msg_ts", kBaseTime + c * 1000},
                 {"last_preview", QStringLiteral("mensagem número %1").arg(c)},
                 {"unread_count", c % 5}}));
        }
    }));
}

struct SidebarScene {
    QmlHarness harness;
    std::unique_ptr<SidebarHarness> sidebar;
    ConversationRowsModel* model = nullptr;

    struct Times {
        double firstFrameMs = 0; // to the first frame that shows rows
        double everyRowMs = 0;   // to the list holding all of them
    };

    bool open(benchmark::State& state, Times* times)
    {
        sidebar = std::make_unique<SidebarHarness>(harness.container, QStringLiteral("demo"),
                                                   std::make_shared<FakeClock>(kBaseTime * 1000 + 86'400'000'000LL));
        sidebar->server().handle(ConversationsApi::sidebarPath,
                                 FakeChatServer::replyWith(FakeResponse::json(QJsonObject{{"success", false}}, 503)));
        fillSidebarCache(*sidebar);
        QElapsedTimer timer;
        timer.start();
        if (!harness.load(QStringLiteral("screens/conversations/ConversationsListScreen.qml"), {},
                          {420, 800})) {
            state.SkipWithError("the list did not load");
            return false;
        }
        QQuickItem* rows = harness.find(QStringLiteral("conversationRows"));
        if (!rows) {
            state.SkipWithError("the list has no rows view");
            return false;
        }
        const auto count = [rows] { return rows->property("count").toInt(); };
        qint64 frameNs = -1;
        qint64 everyRowNs = -1;
        const QMetaObject::Connection frames =
            QObject::connect(harness.view(), &QQuickWindow::frameSwapped, rows, [&frameNs, &timer, count] {
                if (frameNs < 0 && count() > 0)
                    frameNs = timer.nsecsElapsed();
            });
        const auto everyRow = [&] {
            if (everyRowNs < 0 && count() == kConversations)
                everyRowNs = timer.nsecsElapsed();
            return everyRowNs >= 0;
        };
        const bool drawn = spinUntil([&frameNs] { return frameNs >= 0; }, 20000);
        const bool arrived = drawn && spinUntil(everyRow, 20000);
        QObject::disconnect(frames);
        if (!arrived) {
            state.SkipWithError(drawn ? "not every row arrived" : "no frame showed rows");
            return false;
        }
        if (times)
            *times = {double(frameNs) / 1e6, double(everyRowNs) / 1e6};
        harness.settle();
        model = qobject_cast<ConversationRowsModel*>(rows->property("model").value<QObject*>());
        return model != nullptr;
    }
};

void SidebarFirstFrame(benchmark::State& state)
{
    // The first run of a process starts Qt's own machinery too: the median shows the screen.
    std::vector<double> firstFrame;
    std::vector<double> everyRow;
    for (auto _ : state) {
        SidebarScene scene;
        SidebarScene::Times times;
        if (!scene.open(state, &times))
            return;
        state.SetIterationTime(times.firstFrameMs / 1e3);
        firstFrame.push_back(times.firstFrameMs);
        everyRow.push_back(times.everyRowMs);
    }
    if (!firstFrame.empty()) {
        std::sort(firstFrame.begin(), firstFrame.end());
        std::sort(everyRow.begin(), everyRow.end());
        state.counters["median_ms"] = firstFrame[firstFrame.size() / 2];
        state.counters["every_row_ms"] = everyRow[everyRow.size() / 2];
    }
}

void IncomingMessageMovesRow(benchmark::State& state)
{
    SidebarScene scene;
    if (!scene.open(state, nullptr))
        return;
    auto repository = scene.harness.container.read(conversationsRepositoryProvider);
    QElapsedTimer timer;
    qint64 movedNs = -1;
    QObject::connect(scene.model, &QAbstractItemModel::rowsMoved, scene.model,
                     [&movedNs, &timer] { movedNs = timer.nsecsElapsed(); });
    qint64 next = kBaseTime + (kConversations + 10) * 1000;
    std::vector<double> samples;
    for (auto _ : state) {
        const qint64 last = scene.model->data(scene.model->index(scene.model->rowCount() - 1), ConversationRowsModel::IdRole)
                                .toLongLong();
        movedNs = -1;
        timer.start();
        auto write = repository->applyIncomingMessage(last, true, next, QStringLiteral("nova"), QStringLiteral("ana"), next);
        awaitTask(std::move(write));
        if (!spinUntil([&movedNs] { return movedNs >= 0; }, 5000)) {
            state.SkipWithError("the row did not move");
            return;
        }
        state.SetIterationTime(double(movedNs) / 1e9);
        samples.push_back(double(movedNs) / 1e3);
        next += 1000;
    }
    // A frame drawn for the previous move may hold the UI thread when a change arrives:
    // the mean carries those waits, the median shows the path itself.
    if (!samples.empty()) {
        std::sort(samples.begin(), samples.end());
        state.counters["median_us"] = samples[samples.size() / 2];
        state.counters["p90_us"] = samples[samples.size() * 9 / 10];
    }
}

// The UI thread's share of a move: the published list and its delta reach the view-model,
// which places the one changed row in the rows model (one move), and the view follows.
void PublishedListMovesRow(benchmark::State& state)
{
    SidebarScene scene;
    if (!scene.open(state, nullptr))
        return;
    auto stream = scene.harness.container.read(conversationsStreamProvider);
    const QList<Conversation> before = stream->conversations();
    Conversation oldest = before.last();
    Conversation newest = oldest;
    newest.lastMessageAt = before.first().lastMessageAt->addSecs(60);
    QList<Conversation> after = before;
    after.removeLast();
    after.prepend(newest);
    ConversationsDelta up;
    up.upserted = {newest};
    ConversationsDelta down;
    down.upserted = {oldest};
    bool flip = false;
    for (auto _ : state) {
        flip = !flip;
        QElapsedTimer timer;
        timer.start();
        emit stream->conversationsUpdated(flip ? after : before, flip ? up : down);
        state.SetIterationTime(double(timer.nsecsElapsed()) / 1e9);
    }
}

} // namespace

BENCHMARK(SidebarFirstFrame)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(benchSize(9, 1));
BENCHMARK(IncomingMessageMovesRow)->UseManualTime()->Unit(benchmark::kMicrosecond)->Iterations(benchSize(50, 1));
// A smoke run moves the row up and back.
BENCHMARK(PublishedListMovesRow)->UseManualTime()->Unit(benchmark::kMicrosecond)->Iterations(benchSize(200, 2));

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
