// The messaging engine's two heavy paths, against the in-process fake chat server:
//  - live message events, from the WebSocket frame to the cache row (the repository's own
//    listener: decode, echo matching, the cache's writes: the events of one turn of the
//    event loop in one transaction, a savepoint each), and the same path without the socket
//    (events handed straight to the repository); beside them their floor, the same rows
//    stored straight into SQLite with plain sqlite3 calls, one transaction per event (no
//    socket, no JSON, no repository): the cache's pragmas and its very upsert of such a
//    row, on a file in a temporary folder. The summary prints each rate beside the floor's,
//    with the rate as a share of the floor's. The floor commits every event, the engine a
//    turn's events at once, so the engine's rate can exceed it;
//  - the offline full sync of 500 conversations of 50 messages each, into an empty cache
//    and again into a cache that already holds every page; the run must refresh the sidebar
//    and every conversation and store every message.
// The server runs in the same process and thread, so its share of the work is in the
// figures; the history handler serves prepared pages to keep that share small.
#include "data/http/cookie_jar_provider.h"
#include "data/local/app_database.h"
#include "data/local/app_database_provider.h"
#include "data/local/stores/cache_write_maps.h"
#include "data/ws/ws_client.h"
#include "data/ws/ws_client_provider.h"
#include "features/auth/data/auth_providers.h"
#include "features/chat/data/messages_api_provider.h"
#include "features/chat/data/messages_repository.h"
#include "features/chat/data/messages_repository_provider.h"
#include "platform/connectivity/connectivity_source_provider.h"
#include "services/session/session_providers.h"
#include "services/session/session_scope_provider.h"
#include "services/sync/offline_sync_providers.h"
#include "support/fake_server/fake_ws_endpoints.h"
#include "support/fake_server/server_test_rig.h"
#include "support/harness/await_task.h"
#include "support/platform/fake_connectivity_source.h"

#include "common/raw_message_rows.h"
#include "common/smoke.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QHash>
#include <QJsonArray>
#include <QJsonDocument>
#include <QLoggingCategory>
#include <QNetworkCookie>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <cstdio>
#include <exception>
#include <map>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

const int kEventsPerRound = benchSize(5000, 100);
const int kConversations = benchSize(500, 10);
constexpr int kMessagesPerConversation = 50;
constexpr qint64 kGroup = 5;

std::map<std::string, std::string> g_results;
// The live event rates (events/s) by figure, for the pairs in the summary.
std::map<std::string, double> g_rates;

constexpr const char* kFrameFigure = "WebSocket frame to cache row";
constexpr const char* kEventFigure = "event to cache row (no socket)";
constexpr const char* kFloorFigure = "floor: the same rows straight into SQLite";

void waitUntil(const std::function<bool()>& done)
{
    while (!done())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
}

// Events are written in the order they arrived: once the last one's row is there, every
// earlier one's is too.
void waitForRow(AppDatabase& db, qint64 id)
{
    while (!awaitTask(db.messageById(id)))
        QCoreApplication::processEvents();
}

// The application's wiring over the fake chat server, signed in as "eu": the user's session
// scope open, as start-up opens it once a user is signed in (the full sync works on it).
struct App {
    ServerTestRig rig;

    App()
    {
        auto connectivity = std::make_shared<FakeConnectivitySource>();
        connectivity->immediateAnswer = QStringList{"wifi"};
        rig.container->overrideWithValue<ConnectivitySource>(connectivitySourceProvider, connectivity);
        rig.container->overrideWithFactory(currentUsernameProvider,
                                           [](Ref&) { return std::make_shared<QString>(QStringLiteral("eu")); });
        FakeAuthState& auth = rig.server->state().auth;
        auth.addAccount(FakeAccount{.name = "eu", .password = "x"});
        auth.sessions.insert("tok", "eu");
        rig.container->read(cookieJarProvider)->store({QNetworkCookie(FakeAuthState::kSessionCookie, "tok")},
                                                      rig.server->baseUrl());
        awaitTask(db()->upsertConversation(
            CacheWriteMaps::conversation({{"id", kGroup}, {"type", "group"}, {"title", "Equipa"}, {"updated_at", 1}})));
        rig.container->read(sessionScopeProvider)->open();
    }

    std::shared_ptr<AppDatabase> db() { return rig.container->read(appDatabaseProvider); }
    std::shared_ptr<MessagesRepository> messages() { return rig.container->read(messagesRepositoryProvider); }
};

QString incomingText(qint64 id)
{
    return QStringLiteral("Mensagem número %1 com um texto de tamanho comum.").arg(id);
}

qint64 incomingTime(qint64 id)
{
    return 1700000000000LL + id;
}

QJsonObject incoming(qint64 id)
{
    return QJsonObject{{"event", "message:new"},
                       {"data", QJsonObject{{"id", id},
                                            {"conversation_id", kGroup},
                                            {"sender", "ana"},
                                            {"message", incomingText(id)},
                                            {"msg_type", "text"},
                                            {"ts", incomingTime(id)}}}};
}

void report(benchmark::State& state, const char* name, double seconds, double events)
{
    const double rate = events / seconds;
    state.counters["events/s"] = rate;
    g_rates[name] = rate;
}

// ---------------------------------------------------------------------------------------
// The floor of the live events: each event's row as the cache stores it, with plain sqlite3.

/// The upsert the cache runs for an incoming event's message: every column the event's
/// record writes (the message's own, nulls for the optional ones it lacks), never the
/// receiver nor the status (an event sets no status; a new row takes the column's "sent").
/// Only which columns are written shapes the statement; the values are bound per row.
std::string incomingUpsertSql()
{
    return rawMessageUpsertSql([](MessagesCacheCompanion& c) {
        c.receiver = Value<QString>::absent();
        c.status = Value<QString>::absent();
        c.clientNonce = QString();
        c.fileName = nullptr;
        c.fileMime = nullptr;
        c.fileSize = nullptr;
        c.audioDuration = nullptr;
        c.integrationPayload = nullptr;
        c.editedFromId = nullptr;
        c.myReaction = nullptr;
        c.reactionsJson = nullptr;
    });
}

/// The row of event `id`, as plain values.
struct IncomingRow {
    qint64 id;
    std::string body;
    qint64 timestamp; // epoch milliseconds in whole seconds, as the cache keeps a server time
};

IncomingRow incomingRow(qint64 id)
{
    return IncomingRow{id, incomingText(id).toStdString(), incomingTime(id) / 1000 * 1000};
}

/// Binds a row in the statement's column order: id, conversation_id, sender, body,
/// msg_type, file_name, file_mime, file_size, audio_duration, is_read, timestamp,
/// client_nonce, integration_payload, edited_from_id, my_reaction, reactions.
void bindIncomingRow(sqlite3_stmt* st, const IncomingRow& row)
{
    sqlite3_bind_int64(st, 1, row.id);
    sqlite3_bind_int64(st, 2, kGroup);
    sqlite3_bind_text(st, 3, "ana", 3, SQLITE_STATIC);
    sqlite3_bind_text(st, 4, row.body.data(), int(row.body.size()), SQLITE_TRANSIENT);
    sqlite3_bind_text(st, 5, "text", 4, SQLITE_STATIC);
    for (int column = 6; column <= 9; ++column)
        sqlite3_bind_null(st, column);
    sqlite3_bind_int64(st, 10, 0);
    sqlite3_bind_int64(st, 11, row.timestamp);
    sqlite3_bind_text(st, 12, "", 0, SQLITE_STATIC); // an event without a nonce stores an empty one
    for (int column = 13; column <= 16; ++column)
        sqlite3_bind_null(st, column);
}

void BM_EventRowsFloor(benchmark::State& state)
{
    QTemporaryDir folder(QDir::tempPath() + QStringLiteral("/kova-engine-bench-XXXXXX"));
    sqlite3* db = nullptr;
    sqlite3_stmt* st = nullptr;
    std::vector<IncomingRow> rows;
    qint64 nextId = 1;
    double seconds = 0;
    try {
        db = openRawCache(folder.filePath(QStringLiteral("floor.db")));
        checkSqlite(sqlite3_prepare_v2(db, incomingUpsertSql().c_str(), -1, &st, nullptr), db, "prepare");
        if (sqlite3_bind_parameter_count(st) != 16)
            throw std::runtime_error("the message upsert no longer has the columns bindIncomingRow binds");
        for (auto _ : state) {
            state.PauseTiming();
            rows.clear();
            for (int i = 0; i < kEventsPerRound; ++i)
                rows.push_back(incomingRow(nextId++));
            state.ResumeTiming();
            QElapsedTimer timer;
            timer.start();
            for (const IncomingRow& row : rows) {
                checkSqlite(sqlite3_exec(db, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr), db, "begin");
                bindIncomingRow(st, row);
                checkSqlite(sqlite3_step(st), db, "insert");
                sqlite3_reset(st);
                checkSqlite(sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr), db, "commit");
            }
            seconds += timer.nsecsElapsed() / 1e9;
        }
    } catch (const std::exception& e) {
        state.SkipWithError(e.what());
    }
    sqlite3_finalize(st);
    sqlite3_close(db);
    if (!state.error_occurred())
        report(state, kFloorFigure, seconds, double(kEventsPerRound) * double(state.iterations()));
}

void BM_WsFrameToCacheRow(benchmark::State& state)
{
    App app;
    auto repository = app.messages();
    auto ws = app.rig.container->read(wsClientProvider);
    ws->connect();
    waitUntil([&] { return ws->isConnected(); });
    int received = 0;
    QObject::connect(ws.get(), &WsClient::events, [&received](const QJsonObject&) { ++received; });

    QList<QByteArray> frames;
    qint64 nextId = 1;
    double seconds = 0;
    for (auto _ : state) {
        state.PauseTiming();
        frames.clear();
        for (int i = 0; i < kEventsPerRound; ++i)
            frames << QJsonDocument(incoming(nextId++)).toJson(QJsonDocument::Compact);
        received = 0;
        state.ResumeTiming();
        QElapsedTimer timer;
        timer.start();
        for (const QByteArray& frame : std::as_const(frames))
            sendWsFrame(*app.rig.server, frame);
        waitUntil([&] { return received == kEventsPerRound; });
        waitForRow(*app.db(), nextId - 1); // every earlier write is done too
        seconds += timer.nsecsElapsed() / 1e9;
    }
    report(state, kFrameFigure, seconds, double(kEventsPerRound) * double(state.iterations()));
    awaitTask(ws->dispose());
}

void BM_EventToCacheRow(benchmark::State& state)
{
    App app;
    auto events = std::make_shared<WsClientPresence>();
    MessagesRepository::Options options;
    options.clock = app.rig.clock;
    auto repository = MessagesRepository::create(app.rig.container->read(messagesApiProvider), "eu", app.db(), events, options);
    QList<QJsonObject> batch;
    qint64 nextId = 1;
    double seconds = 0;
    for (auto _ : state) {
        state.PauseTiming();
        batch.clear();
        for (int i = 0; i < kEventsPerRound; ++i)
            batch << incoming(nextId++);
        state.ResumeTiming();
        QElapsedTimer timer;
        timer.start();
        for (const QJsonObject& event : std::as_const(batch))
            emit events->events(event);
        waitForRow(*app.db(), nextId - 1);
        seconds += timer.nsecsElapsed() / 1e9;
    }
    repository->dispose();
    report(state, kEventFigure, seconds, double(kEventsPerRound) * double(state.iterations()));
}

// 500 groups of 50 messages each, with every history page prepared.
void seedServer(App& app)
{
    auto pages = std::make_shared<QHash<QString, QJsonObject>>();
    FakeSidebar& sidebar = app.rig.server->state().sidebar;
    qint64 id = 1;
    for (int c = 0; c < kConversations; ++c) {
        const qint64 conversation = 1000 + c;
        sidebar.addGroup(conversation, QStringLiteral("Grupo %1").arg(c), 1700000000000LL + c);
        QJsonArray page;
        for (int m = 0; m < kMessagesPerConversation; ++m, ++id)
            page.append(QJsonObject{{"id", id},
                                    {"conversation_id", conversation},
                                    {"sender", m % 2 ? "eu" : "ana"},
                                    {"message", QStringLiteral("Mensagem %1 do grupo %2, um texto de tamanho comum.").arg(m).arg(c)},
                                    {"msg_type", "text"},
                                    {"status", "read"},
                                    {"ts", 1700000000LL + id}});
        pages->insert(QString::number(conversation), QJsonObject{{"success", true}, {"messages", page}});
    }
    app.rig.server->handle("/api/get_messages.php", [pages](const FakeRequest& r, FakeServerState&) {
        return FakeResponse::json(pages->value(r.queryValue("conversation_id")));
    });
}

/// One full sync that must do all its work; its failure, else none.
std::optional<std::string> fullSync(OfflineSyncService& service)
{
    try {
        awaitTask(service.runFullSyncChecked());
        return std::nullopt;
    } catch (const std::exception& e) {
        return std::string("the full sync fell short: ") + e.what();
    }
}

qint64 storedMessages(App& app)
{
    // The group "Equipa" of the live events holds none.
    const auto rows = awaitTask(app.db()->customSelect("SELECT COUNT(*) AS n FROM messages_cache"));
    return rows.value(0).value("n").toLongLong();
}

void runFullSync(benchmark::State& state, bool warm, const char* name)
{
    const qint64 expected = qint64(kConversations) * kMessagesPerConversation;
    double seconds = 0;
    for (auto _ : state) {
        state.PauseTiming();
        auto app = std::make_unique<App>();
        seedServer(*app);
        auto service = app->rig.container->read(offlineSyncServiceProvider);
        if (warm) {
            if (const auto failure = fullSync(*service)) {
                state.SkipWithError(failure->c_str());
                return;
            }
        }
        state.ResumeTiming();
        QElapsedTimer timer;
        timer.start();
        const std::optional<std::string> failure = fullSync(*service);
        seconds += timer.nsecsElapsed() / 1e9;
        state.PauseTiming();
        // The library takes no timing calls after an error: the benchmark ends here.
        if (failure) {
            state.SkipWithError(failure->c_str());
            return;
        }
        if (storedMessages(*app) != expected) {
            state.SkipWithError("not every message was stored");
            return;
        }
        app.reset();
        state.ResumeTiming();
    }
    const double perRun = seconds / double(state.iterations());
    const double rate = double(kConversations) * kMessagesPerConversation / perRun;
    state.counters["s/run"] = perRun;
    state.counters["messages/s"] = rate;
    char text[96];
    std::snprintf(text, sizeof text, "%.2f s per run, %.0f messages/s", perRun, rate);
    g_results[name] = text;
}

void BM_FullSyncColdCache(benchmark::State& state) { runFullSync(state, false, "full sync 500 x 50, empty cache"); }
void BM_FullSyncWarmCache(benchmark::State& state) { runFullSync(state, true, "full sync 500 x 50, pages already cached"); }

void printSummary()
{
    std::printf("\nsummary\n");
    if (g_rates.count(kFloorFigure)) {
        const double floor = g_rates[kFloorFigure];
        std::printf("  %-45s %14s %14s %8s\n", "live events (events/s)", "rate", "floor", "ratio");
        for (const char* figure : {kFrameFigure, kEventFigure})
            if (g_rates.count(figure))
                std::printf("  %-45s %14.0f %14.0f %7.2fx\n", figure, g_rates[figure], floor, g_rates[figure] / floor);
        std::printf("  ratio: the rate as a share of the floor's (%s)\n", kFloorFigure);
    } else {
        for (const char* figure : {kFrameFigure, kEventFigure})
            if (g_rates.count(figure))
                std::printf("  %-45s %.0f events/s\n", figure, g_rates[figure]);
    }
    for (const auto& [name, value] : g_results)
        std::printf("  %-45s %s\n", name.c_str(), value.c_str());
}

} // namespace

BENCHMARK(BM_WsFrameToCacheRow)->Unit(benchmark::kMillisecond)->Iterations(benchSize(5, 1));
BENCHMARK(BM_EventToCacheRow)->Unit(benchmark::kMillisecond)->Iterations(benchSize(5, 1));
BENCHMARK(BM_EventRowsFloor)->Unit(benchmark::kMillisecond)->Iterations(benchSize(5, 1));
BENCHMARK(BM_FullSyncColdCache)->Unit(benchmark::kMillisecond)->Iterations(benchSize(3, 1));
BENCHMARK(BM_FullSyncWarmCache)->Unit(benchmark::kMillisecond)->Iterations(benchSize(3, 1));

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
    return 0;
}
