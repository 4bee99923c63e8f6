// The messaging engine's two heavy paths, against the in-process fake chat server:
//  - live message events, from the WebSocket frame to the cache row (the repository's own
//    listener: decode, echo matching, one transaction per event), and the same path without
//    the socket (events handed straight to the repository);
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

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QHash>
#include <QJsonArray>
#include <QJsonDocument>
#include <QLoggingCategory>
#include <QNetworkCookie>

#include "common/smoke.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <exception>
#include <map>
#include <memory>
#include <optional>
#include <string>

namespace {

const int kEventsPerRound = benchSize(5000, 100);
const int kConversations = benchSize(500, 10);
constexpr int kMessagesPerConversation = 50;
constexpr qint64 kGroup = 5;

std::map<std::string, std::string> g_results;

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

QJsonObject incoming(qint64 id)
{
    return QJsonObject{{"event", "message:new"},
                       {"data", QJsonObject{{"id", id},
                                            {"conversation_id", kGroup},
                                            {"sender", "ana"},
                                            {"message", QStringLiteral("Mensagem número %1 com um texto de tamanho comum.").arg(id)},
                                            {"msg_type", "text"},
                                            {"ts", 1700000000000LL + id}}}};
}

void report(benchmark::State& state, const char* name, double seconds, double events)
{
    const double rate = events / seconds;
    state.counters["events/s"] = rate;
    char text[64];
    std::snprintf(text, sizeof text, "%.0f events/s", rate);
    g_results[name] = text;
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
    report(state, "WebSocket frame to cache row", seconds, double(kEventsPerRound) * double(state.iterations()));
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
    report(state, "event to cache row (no socket)", seconds, double(kEventsPerRound) * double(state.iterations()));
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

} // namespace

BENCHMARK(BM_WsFrameToCacheRow)->Unit(benchmark::kMillisecond)->Iterations(benchSize(5, 1));
BENCHMARK(BM_EventToCacheRow)->Unit(benchmark::kMillisecond)->Iterations(benchSize(5, 1));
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
    std::printf("\nsummary\n");
    for (const auto& [name, value] : g_results)
        std::printf("  %-45s %s\n", name.c_str(), value.c_str());
    return 0;
}
