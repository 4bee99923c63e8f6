// The chat screen over a cache of 100,000 messages in one conversation among 500
// conversations (software renderer, offscreen window of 1100 x 720):
//
// - ClickToFirstFrame: from handing the screen its conversation (what a click in the list
//   does) to the first frame that shows rows of its history.
// - ScrollBack2000: scrolling up through the newest 2,000 messages, 150 px a frame, while
//   older pages are read from the cache; each frame is timed from the scroll step to the
//   frame that shows it ("p50_ms", "p95_ms" and "max_ms" counters).

#include "core/time/clock_provider.h"
#include "data/local/app_database.h"
#include "data/local/app_database_provider.h"
#include "data/local/messages_cache.h"
#include "data/local/stores/cache_write_maps.h"
#include "features/conversations/data/conversations_api.h"
#include "features/conversations/data/conversations_repository.h"
#include "features/auth/data/auth_providers.h"
#include "screens/chat/controller/chat_controller.h"
#include "screens/chat/controller/chat_controller_provider.h"
#include "data/http/cookie_jar_provider.h"
#include "data/session/session_api_client_provider.h"
#include "data/http/persistent_cookie_jar.h"
#include "services/session/session_providers.h"
#include "support/harness/await_task.h"
#include "support/harness/qml_harness.h"
#include "support/platform/fake_clock.h"
#include "support/platform/fake_known_folders.h"

#include "common/raw_message_rows.h"
#include "common/smoke.h"

#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QGuiApplication>
#include <QQuickItem>
#include <QSignalSpy>
#include <QTemporaryDir>

#include <algorithm>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

// Times opening and scrolling a chat screen over one large cache file, which main fills once and
// both benchmarks share. Each benchmark builds its own view: a window whose providers are
// overridden to read that file. Giving the host's root its args makes its Loader build the chat
// screen, and frameUntil then drives the window frame by frame while the benchmark keeps the time.
// The environment must be set before the application object exists, and the cache filled before a
// view loads.
const int kConversations = benchSize(500, 20);
constexpr qint64 kBig = 1;
const int kBigMessages = benchSize(100'000, 1000);
/// How far ScrollBack2000 scrolls, in messages.
const int kScrollBack = benchSize(2000, 200);
// At full size the other 499 conversations add 499 × 40 = 19,960 rows to the big one's 100,000.
constexpr int kOtherMessages = 40;
constexpr qint64 kBaseTime = 1'700'000'000'000LL;

// args starts as null, so loading this host builds no chat screen. That leaves the window ready
// before a benchmark starts its clock.
const char* const chatBenchHost = R"QML(
import QtQuick
import Kova

Item {
    id: host
    property var args: null
    Loader {
        anchors.fill: parent
        active: host.args !== null
        sourceComponent: ChatScreen { routeArguments: host.args }
    }
}
)QML";

// The filled cache file. Views open it through the same folders object, so they read what was
// written here.
struct ChatBenchCache {
    QTemporaryDir dir{QDir::tempPath() + QStringLiteral("/kova-chat-bench-XXXXXX")};
    std::shared_ptr<FakeKnownFolders> folders = std::make_shared<FakeKnownFolders>();

    // Works in two stages: the application's database creates the schema, then plain sqlite3
    // writes the rows in bulk.
    ChatBenchCache()
    {
        {
            // The inner block lets go of this handle before the raw connection opens the same
            // file.
            auto db = abrirBancoDoApp(folders, std::make_shared<SystemClock>());
            awaitTask(db->getSyncState()); // the file, the tables and the page index
        }
        // Must be the name the application's database uses. sqlite3_open would otherwise create an
        // empty file, and the prepare below would fail for want of the table.
        const QString path = QDir(folders->applicationSupport()).filePath(QStringLiteral("tembrix_chat.db"));
        sqlite3* db = nullptr;
        checkSqlite(sqlite3_open(path.toUtf8().constData(), &db), db, "open");
        const std::string sql = rawMessageUpsertSql();
        sqlite3_stmt* st = nullptr;
        checkSqlite(sqlite3_prepare_v2(db, sql.c_str(), -1, &st, nullptr), db, "prepare");
        // One transaction for the whole fill; without it each insert would commit, and sync to
        // disk, by itself.
        checkSqlite(sqlite3_exec(db, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr), db, "begin");
        qint64 id = 1;
        // Writes one row and advances id, which runs on across conversations and so stays unique.
        const auto insert = [&](qint64 conversation, qint64 timestamp) {
            // Column order: id, conversation_id, sender, receiver, body, msg_type, is_read,
            // timestamp, client_nonce, status.
            const std::string nonce = "nonce-" + std::to_string(id);
            // Every third message comes from "eu", the user the view signs in as. Message 9 is
            // from "eu"; message 10 is from "usuario3" and, as a multiple of ten, has bold text
            // and a link.
            const std::string sender = id % 3 == 0 ? "eu" : "usuario" + std::to_string(id % 7);
            const std::string body = id % 10 == 0
                ? "Mensagem " + std::to_string(id) + " com *negrito* e https://kova.example/" + std::to_string(id)
                : "Mensagem número " + std::to_string(id) + ": combinado, nos vemos amanhã às dez na entrada.";
            sqlite3_bind_int64(st, 1, id);
            sqlite3_bind_int64(st, 2, conversation);
            // SQLite copies this text because the string dies when the lambda returns, while the
            // statement keeps its bindings. The literals outlive the statement and need no copy.
            sqlite3_bind_text(st, 3, sender.data(), int(sender.size()), SQLITE_TRANSIENT);
            sqlite3_bind_text(st, 4, "eu", 2, SQLITE_STATIC);
            sqlite3_bind_text(st, 5, body.data(), int(body.size()), SQLITE_TRANSIENT);
            sqlite3_bind_text(st, 6, "text", 4, SQLITE_STATIC);
            sqlite3_bind_int64(st, 7, 1);
            sqlite3_bind_int64(st, 8, timestamp);
            sqlite3_bind_text(st, 9, nonce.data(), int(nonce.size()), SQLITE_TRANSIENT);
            sqlite3_bind_text(st, 10, "read", 4, SQLITE_STATIC);
            checkSqlite(sqlite3_step(st), db, "step");
            // A stepped statement must be reset before it takes new bindings.
            sqlite3_reset(st);
            ++id;
        };
        // Timestamps rise with the ids, so the last row written is the newest.
        for (int i = 0; i < kBigMessages; ++i)
            insert(kBig, kBaseTime + qint64(i) * 60'000);
        // The offset interleaves the conversations in time: at i = 1, conversation 2 falls at
        // 999,000 past the base and conversation 3 at 1,000,000. With ids up to 500, below the
        // step of 997, no two of these rows share a timestamp.
        for (int conversation = 2; conversation <= kConversations; ++conversation)
            for (int i = 0; i < kOtherMessages; ++i)
                insert(conversation, kBaseTime + (qint64(i) * 997 + conversation) * 1000);
        checkSqlite(sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr), db, "commit");
        // Finalized first, because sqlite3_close refuses to close a connection that still has a
        // live statement.
        sqlite3_finalize(st);
        sqlite3_close(db);
    }
};

// Set in main before the benchmarks run, read by each view's load, and freed after they end.
ChatBenchCache* g_chatBenchCache = nullptr;

// One chat screen in an offscreen window, over the cache, with no server behind it.
struct ChatBenchView {
    // Declared first and so destroyed last: the host's QML file and the cookie path lie in it, and
    // the harness may use them until it goes.
    QTemporaryDir folder;
    QmlHarness harness;
    std::shared_ptr<ConversationsRepository> conversations;
    QQuickItem* root = nullptr;

    // Disposes the repository while the harness and its container still exist. The pointer is
    // empty if load failed early.
    ~ChatBenchView()
    {
        if (conversations)
            conversations->dispose();
    }

    // Overrides the providers before the QML is loaded, so that the screen finds the bench's
    // objects when it reads them. Gives false if the host file can't be written or the window has
    // no root.
    bool load()
    {
        const QString file = folder.filePath(QStringLiteral("ChatBenchHost.qml"));
        QFile out(file);
        if (!out.open(QIODevice::WriteOnly) || out.write(chatBenchHost) < 0)
            return false;
        // Closing flushes the buffered text, so the QML engine reads a complete file below.
        out.close();
        ProviderContainer& c = harness.container;
        auto clock = std::make_shared<FakeClock>();
        c.overrideWithValue<Clock>(clockProvider, clock);
        c.overrideWithValue(cookieJarProvider,
                            std::make_shared<PersistentCookieJar>(folder.filePath(QStringLiteral("cookies")), clock));
        c.overrideWithValue(appDatabaseProvider,
                            std::shared_ptr<AppDatabase>(abrirBancoDoApp(g_chatBenchCache->folders, clock)));
        c.overrideWithValue(currentUsernameProvider, std::make_shared<QString>(QStringLiteral("eu")));
        c.overrideWithValue(chatControllerProvider(kBig),
                            std::make_shared<ChatController>(kBig, std::nullopt, ChatController::Services{}));
        // Direct conversations whose peers nobody knows: nothing is fetched at opening. The
        // conversation list has read them from the cache before a chat opens.
        const std::shared_ptr<AppDatabase> db = c.read(appDatabaseProvider);
        // The two conversations the benchmarks open: kBig for the timing and 2 for the warm-up. An
        // upsert fits here because the second benchmark's view finds these rows already in the
        // shared file.
        for (const qint64 id : {kBig, qint64(2)})
            awaitTask(db->upsertConversation(CacheWriteMaps::conversation(
                {{"id", id}, {"type", "dm"}, {"title", QStringLiteral("Conversa grande")}, {"updated_at", 1}})));
        conversations = std::make_shared<ConversationsRepository>(std::make_shared<ConversationsApi>(c.read(sessionApiClientProvider)),
                                                                  QStringLiteral("eu"), db);
        c.overrideWithValue(conversationsRepositoryProvider, conversations);
        conversations->watch();
        QElapsedTimer reading;
        reading.start();
        // Spins the event loop until the list has its first value. After 10 s it gives up and the
        // loading goes on regardless.
        while (!conversations->hasValue() && reading.elapsed() < 10'000)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
        root = harness.load(QUrl::fromLocalFile(file).toString(), {}, {1100, 720});
        return root != nullptr;
    }

    // Looked up on each call, as the list exists only once the Loader has built the screen; until
    // then rows() gives 0.
    QQuickItem* list() const { return harness.find(QStringLiteral("chatHistory")); }
    int rows() const { return list() ? list()->property("count").toInt() : 0; }

    // Runs frames until `done` holds after a frame (or 10 s pass).
    template <typename F>
    bool frameUntil(F done)
    {
        // A new spy for each call, so frames swapped earlier don't count.
        QSignalSpy frame(harness.view(), &QQuickWindow::frameSwapped);
        QElapsedTimer limit;
        limit.start();
        while (limit.elapsed() < 10'000) {
            // Asks for a frame even when nothing in the scene changed; otherwise the wait could
            // run its full second.
            harness.view()->update();
            frame.wait(1000);
            if (done())
                return true;
        }
        return false;
    }
};

void ClickToFirstFrame(benchmark::State& state)
{
    ChatBenchView view;
    if (!view.load()) {
        state.SkipWithError("the chat screen did not load");
        return;
    }
    // Warm up: types compiled, fonts loaded, statements prepared.
    view.root->setProperty("args", QVariantMap{{"conversationId", 2}});
    // The warm-up opens conversation 2, so the big conversation is first opened inside the timed
    // loop.
    view.frameUntil([&] { return view.rows() > 0; });
    view.root->setProperty("args", QVariant());
    view.frameUntil([] { return true; });
    for (auto _ : state) {
        QElapsedTimer timer;
        timer.start();
        view.root->setProperty("args", QVariantMap{{"conversationId", kBig}});
        if (!view.frameUntil([&] { return view.rows() > 0; })) {
            state.SkipWithError("no rows were shown");
            return;
        }
        // The time stops at the frame that shows rows. Clearing args and drawing one more frame
        // fall outside it.
        state.SetIterationTime(double(timer.nsecsElapsed()) / 1e9);
        view.root->setProperty("args", QVariant());
        view.frameUntil([] { return true; });
    }
}

// Scrolls in fixed steps, timing each one, until the row at the top of the view is at least
// kScrollBack messages back. The iteration's time covers the whole scroll; the counters describe
// single frames.
void ScrollBack2000(benchmark::State& state)
{
    ChatBenchView view;
    if (!view.load()) {
        state.SkipWithError("the chat screen did not load");
        return;
    }
    std::vector<double> frames;
    for (auto _ : state) {
        view.root->setProperty("args", QVariant());
        view.frameUntil([] { return true; });
        view.root->setProperty("args", QVariantMap{{"conversationId", kBig}});
        if (!view.frameUntil([&] { return view.rows() > 0; })) {
            state.SkipWithError("no rows were shown");
            return;
        }
        QQuickItem* list = view.list();
        QElapsedTimer whole;
        whole.start();
        bool reached = false;
        // The cap ends the loop if the list stops moving: 20,000 steps of 150 px are 3,000,000 px.
        for (int step = 0; step < 20'000; ++step) {
            int top = -1;
            // Asks which row lies 5 px below the top edge, at mid-width. Indexes grow towards
            // older messages. Where no row lies at that point the answer is -1, which counts as
            // not reached, and the scroll goes on.
            QMetaObject::invokeMethod(list, "indexAt", Q_RETURN_ARG(int, top), Q_ARG(qreal, list->width() / 2),
                                      Q_ARG(qreal, list->property("contentY").toReal() + 5));
            reached = top >= kScrollBack;
            if (reached)
                break;
            // Started after the row lookup, so a frame's time holds just the scroll step and its
            // drawing.
            QElapsedTimer frame;
            frame.start();
            list->setProperty("contentY", list->property("contentY").toReal() - 150);
            view.frameUntil([] { return true; });
            frames.push_back(double(frame.nsecsElapsed()) / 1e6);
        }
        if (!reached) {
            state.SkipWithError("the list did not scroll back that far");
            return;
        }
        state.SetIterationTime(double(whole.nsecsElapsed()) / 1e9);
    }
    // With no frames there is nothing to rank, and size() - 1 in the lambda below would wrap
    // around.
    if (frames.empty())
        return;
    std::sort(frames.begin(), frames.end());
    // Picks the sorted value at q × count: for 200 frames, 0.95 gives index 190. The min keeps the
    // index in range as q nears 1.
    const auto at = [&](double q) { return frames[std::min(frames.size() - 1, size_t(q * double(frames.size())))]; };
    state.counters["frames"] = double(frames.size());
    state.counters["p50_ms"] = at(0.5);
    state.counters["p95_ms"] = at(0.95);
    state.counters["max_ms"] = frames.back();
}

} // namespace

BENCHMARK(ClickToFirstFrame)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(benchSize(10, 1));
// One pass is enough, since the spread comes from its many frames.
BENCHMARK(ScrollBack2000)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(1);

int main(int argc, char** argv)
{
    // Qt chooses its platform plugin while the application object is constructed, so this must
    // come first.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    qputenv("QT_QUICK_BACKEND", "software");
    // No server behind the screen: what it would send (the read marking) finds a closed
    // port on this machine.
    qputenv("KOVA_SERVER_URL", "http://127.0.0.1:9");
    QGuiApplication app(argc, argv);
    // Built after the application object, because filling the cache awaits a database task on the
    // event loop.
    g_chatBenchCache = new ChatBenchCache;
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    delete g_chatBenchCache;
    return 0;
}
