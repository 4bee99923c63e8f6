// One incoming message with the sidebar and the chat both open, and how the cache's figures
// grow with its size.
//
// A cache file holds 5,000 conversations and one chat of 100,000 messages; the other
// conversations share the rest of the messages. The total is 100,000 (the chat alone) or
// 1,000,000. Each size is built once per run, in a temporary folder, with raw inserts.
//
// Figures, per size (the open and the pages take turns between the sizes, the incoming message
// runs at one size after the other):
//   - Open: from setting the timeline model's conversation to its first page of rows;
//   - NewestPage / OlderPage: the cache's page reads (50 newest, 30 from the middle),
//     awaited one after another in one coroutine;
//   - Incoming: the sidebar's rows (`SidebarRowsModel`, all 5,000 conversations, kept
//     current from the change hub as the conversations repository follows them) and the 100,000-message chat are open; one
//     live message event goes in as the connection hands it over (the messages engine
//     stores it, the router moves the conversation's sidebar row), and the time runs until
//     both lists show it: the chat's new row inserted and the sidebar row updated. Median
//     and 95th percentile.
// The summary compares each figure at 1,000,000 with the same at 100,000.

#include "core/async/detached.h"
#include "data/local/app_database.h"
#include "data/local/app_database_provider.h"
#include "data/local/messages_cache.h"
#include "data/local/stores/conversation_last_message.h"
#include "data/ws/ws_client_presence.h"
#include "features/chat/data/messages_api_provider.h"
#include "features/chat/data/messages_repository.h"
#include "features/conversations/data/sidebar_rows_model.h"
#include "screens/chat/timeline_model.h"
#include "support/fake_server/server_test_rig.h"
#include "support/harness/await_task.h"

#include "common/raw_message_rows.h"
#include "common/samples.h"
#include "common/smoke.h"
#include "common/spin_until.h"
#include "common/timeline_open.h"
#include "common/turns.h"

#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QJsonObject>
#include <QLoggingCategory>

#include <algorithm>
#include <iterator>
#include <cstdio>
#include <map>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

const int kConversations = benchSize(5000, 50);
constexpr qint64 kChat = 1;
const int kChatMessages = benchSize(100'000, 500);
constexpr qint64 kBaseTime = 1'700'000'000'000LL;

std::map<std::string, double> g_micros; // "<figure> <total>" -> microseconds

// ---------------------------------------------------------------------------------------
// The cache of one size, built once per run.

struct Scene {
    ServerTestRig rig;
    std::shared_ptr<AppDatabase> db;
    qint64 nextId = 0;
    qint64 nextTime = 0;
    MessagePageKey middle;
};

std::map<int, std::unique_ptr<Scene>> g_scenes;

Scene& sceneOf(int total)
{
    auto& scene = g_scenes[total];
    if (scene)
        return *scene;
    scene = std::make_unique<Scene>();
    QElapsedTimer timer;
    timer.start();
    scene->db = scene->rig.container->read(appDatabaseProvider);
    // The cache makes the file and the conversations; the messages go in raw.
    awaitTask(scene->db->transaction([](CacheOperations& ops) {
        for (qint64 c = 1; c <= kConversations; ++c) {
            ConversationWrite row;
            row.id = c;
            row.type = c % 7 == 0 ? QStringLiteral("group") : QStringLiteral("dm");
            row.title = QStringLiteral("Conversa %1").arg(c);
            row.lastMsgTs = kBaseTime + c * 1000;
            row.lastPreview = QStringLiteral("mensagem número %1").arg(c);
            row.unreadCount = c % 5;
            ops.conversations().upsert(row);
        }
    }));
    const QString path = QDir(scene->rig.folders->applicationSupport()).filePath(QStringLiteral("tembrix_chat.db"));
    sqlite3* raw = nullptr;
    checkSqlite(sqlite3_open_v2(path.toUtf8().constData(), &raw, SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX, nullptr), raw,
          "open");
    checkSqlite(sqlite3_exec(raw, "PRAGMA busy_timeout = 5000", nullptr, nullptr, nullptr), raw, "busy");
    checkSqlite(sqlite3_exec(raw, "PRAGMA synchronous = NORMAL", nullptr, nullptr, nullptr), raw, "sync");
    sqlite3_stmt* st = nullptr;
    checkSqlite(sqlite3_prepare_v2(raw, rawMessageUpsertSql().c_str(), -1, &st, nullptr), raw, "prepare");
    checkSqlite(sqlite3_exec(raw, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr), raw, "begin");
    qint64 id = 1;
    for (int i = 0; i < kChatMessages; ++i, ++id) {
        rawMessageBind(st, id, kChat, kBaseTime + qint64(i) * 1000);
        checkSqlite(sqlite3_step(st), raw, "step");
        sqlite3_reset(st);
    }
    const int others = total - kChatMessages;
    for (int i = 0; i < others; ++i, ++id) {
        const qint64 conversation = 2 + i % (kConversations - 1);
        rawMessageBind(st, id, conversation, kBaseTime + (qint64(i) * 7 + conversation) * 1000);
        checkSqlite(sqlite3_step(st), raw, "step");
        sqlite3_reset(st);
    }
    checkSqlite(sqlite3_exec(raw, "COMMIT", nullptr, nullptr, nullptr), raw, "commit");
    checkSqlite(sqlite3_exec(raw, "PRAGMA wal_checkpoint(TRUNCATE)", nullptr, nullptr, nullptr), raw, "checkpoint");
    sqlite3_finalize(st);
    sqlite3_close(raw);
    scene->nextId = id + 10'000'000;
    scene->nextTime = kBaseTime + qint64(std::max(kChatMessages, others * 7 + kConversations)) * 1000 + 1000;
    scene->middle = MessagePageKey{kBaseTime + qint64(kChatMessages / 2) * 1000, kChatMessages / 2 + 1};
    awaitTask(scene->db->messagesPage(kChat, 50)); // the connection open and warm
    std::fprintf(stderr, "[live_message_bench] %d messages built in %.1f s\n", total, timer.elapsed() / 1000.0);
    return *scene;
}

void record(const std::string& figure, int total, double micros)
{
    g_micros[figure + " " + std::to_string(total)] = micros;
}

void record(const char* figure, benchmark::State& state, double micros)
{
    record(std::string(figure), int(state.range(0)), micros);
}

// ---------------------------------------------------------------------------------------
// Figures

/// The cache's two sizes, in messages; the growth compares the second with the first.
const int kSizes[] = {benchSize(100'000, 500), benchSize(1'000'000, 1000)};

/// A figure's samples at each size: its mean, and its median under "<figure> median".
struct SizeSamples {
    Samples bySize[std::size(kSizes)];

    void record(const char* figure) const
    {
        for (size_t i = 0; i < std::size(kSizes); ++i) {
            ::record(figure, kSizes[i], bySize[i].mean());
            ::record(std::string(figure) + " median", kSizes[i], bySize[i].median());
        }
    }
};

/// The size an iteration reads at: the sizes take turns in blocks, so neither has the
/// machine's quieter or busier minutes to itself and the growth compares like with like.
std::size_t sizeAt(qint64 iteration)
{
    return turnOf(iteration, std::size(kSizes));
}

void BM_Open(benchmark::State& state)
{
    for (const int total : kSizes)
        sceneOf(total);
    SizeSamples samples;
    qint64 iteration = 0;
    for (auto _ : state) {
        const size_t size = sizeAt(iteration++);
        const std::optional<TimelineOpen> open = openTimeline(sceneOf(kSizes[size]).db, kChat);
        if (!open) {
            state.SkipWithError("no first page");
            return;
        }
        samples.bySize[size].add(open->micros);
    }
    samples.record("open");
}

/// The pages are awaited one after another in one coroutine, as the history pager awaits
/// them; each is timed from the call to the coroutine's resumption with the rows.
QCoro::Task<> readPages(benchmark::State& state, int limit, bool middle, SizeSamples& samples)
{
    qint64 iteration = 0;
    for (auto _ : state) {
        const size_t size = sizeAt(iteration++);
        Scene& scene = sceneOf(kSizes[size]);
        QElapsedTimer timer;
        timer.start();
        auto reading = scene.db->messagesPage(kChat, limit, middle ? std::optional(scene.middle) : std::nullopt);
        const QList<MessageCacheRow> rows = co_await reading;
        samples.bySize[size].add(double(timer.nsecsElapsed()) / 1e3);
        if (rows.size() != limit) {
            state.SkipWithError("short page");
            co_return;
        }
    }
}

void runPage(benchmark::State& state, const char* figure, int limit, bool middle)
{
    for (const int total : kSizes)
        sceneOf(total);
    SizeSamples samples;
    awaitTask(readPages(state, limit, middle, samples));
    samples.record(figure);
}

void BM_NewestPage(benchmark::State& state) { runPage(state, "newest page", 50, false); }
void BM_OlderPage(benchmark::State& state) { runPage(state, "older page", 30, true); }

void BM_Incoming(benchmark::State& state)
{
    Scene& scene = sceneOf(int(state.range(0)));
    auto events = std::make_shared<WsClientPresence>();
    MessagesRepository::Options options;
    options.clock = scene.rig.clock;
    options.recoverInterruptedSends = false;
    auto repository =
        MessagesRepository::create(scene.rig.container->read(messagesApiProvider), "eu", scene.db, events, options);

    // The sidebar's own rows over the cache, as the conversations repository follows them.
    SidebarRowsModel sidebar(scene.db);
    sidebar.follow();
    TimelineModel chat;
    chat.setDatabase(scene.db);
    chat.setConversationId(kChat);
    if (!spinUntil([&] { return sidebar.loaded() && sidebar.rowCount() == kConversations && chat.rowCount() > 0; }, 10000, true)) {
        state.SkipWithError("the lists did not open");
        return;
    }

    qint64 expected = 0;
    qint64 chatNs = -1;
    qint64 sidebarNs = -1;
    QElapsedTimer timer;
    QObject::connect(&chat, &QAbstractItemModel::rowsInserted, &chat, [&](const QModelIndex&, int first, int) {
        if (chatNs < 0 && chat.keyAt(first) == expected)
            chatNs = timer.nsecsElapsed();
    });
    QObject::connect(&sidebar, &SidebarRowsModel::rowsChanged, &sidebar, [&](const QList<qint64>& ids) {
        if (sidebarNs >= 0 || !ids.contains(kChat) || sidebar.rowOf(kChat) != 0)
            return;
        const ConversationCacheRow* row = sidebar.row(kChat);
        if (row && row->lastMsgId == expected)
            sidebarNs = timer.nsecsElapsed();
    });

    std::vector<double> samples;
    for (auto _ : state) {
        expected = ++scene.nextId;
        const qint64 time = (scene.nextTime += 1000);
        const QString text = QStringLiteral("Mensagem número %1 com um texto de tamanho comum.").arg(expected);
        const QJsonObject event{{"event", "message:new"},
                                {"data", QJsonObject{{"id", expected},
                                                     {"conversation_id", kChat},
                                                     {"sender", "ana"},
                                                     {"message", text},
                                                     {"msg_type", "text"},
                                                     {"ts", time}}}};
        chatNs = -1;
        sidebarNs = -1;
        timer.start();
        // The connection's two listeners, in one turn: the engine stores the message, the
        // router moves the sidebar row.
        emit events->events(event);
        ConversationLastMessage move;
        move.conversationId = kChat;
        move.bumpUnread = true;
        move.lastMsgId = expected;
        move.preview = text;
        move.sender = QStringLiteral("ana");
        move.timeMs = time;
        detached(scene.db->applyIncomingMessageWithEvent(move), QStringLiteral("[bench] sidebar move"));
        if (!spinUntil([&] { return chatNs >= 0 && sidebarNs >= 0; }, 10000, true)) {
            state.SkipWithError(chatNs < 0 ? "the chat row did not come" : "the sidebar row did not change");
            break;
        }
        const double micros = double(std::max(chatNs, sidebarNs)) / 1e3;
        state.SetIterationTime(micros / 1e6);
        samples.push_back(micros);
    }
    repository->dispose();
    if (samples.empty())
        return;
    std::sort(samples.begin(), samples.end());
    const double median = samples[samples.size() / 2];
    const double p95 = samples[std::min(samples.size() - 1, samples.size() * 95 / 100)];
    state.counters["median_us"] = median;
    state.counters["p95_us"] = p95;
    record("incoming median", state, median);
    record("incoming p95", state, p95);
}

// The open and the pages take turns between both sizes (see sizeAt).
BENCHMARK(BM_Open)->Apply(smokeIterations<2>)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_NewestPage)->Apply(smokeIterations<2>)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_OlderPage)->Apply(smokeIterations<2>)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Incoming)->Arg(kSizes[0])->Arg(kSizes[1])->UseManualTime()->Iterations(benchSize(400, 1))->Unit(benchmark::kMicrosecond);

void printSummary()
{
    const char* figures[] = {"open",        "open median",        "newest page",     "newest page median",
                             "older page",  "older page median",  "incoming median", "incoming p95"};
    std::printf("\n%-28s %14d %14d %8s\n", "figure (us)", kSizes[0], kSizes[1], "growth");
    for (const char* figure : figures) {
        const std::string small = std::string(figure) + " " + std::to_string(kSizes[0]);
        const std::string big = std::string(figure) + " " + std::to_string(kSizes[1]);
        if (!g_micros.count(small) || !g_micros.count(big))
            continue;
        std::printf("%-28s %14.1f %14.1f %7.2fx\n", figure, g_micros[small], g_micros[big], g_micros[big] / g_micros[small]);
    }
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QLoggingCategory::setFilterRules(QStringLiteral("kova=false\nqt.httpserver.warning=false"));
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    printSummary();
    g_scenes.clear();
    return 0;
}
