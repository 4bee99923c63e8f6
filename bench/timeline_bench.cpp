// The timeline model against plain sqlite3 calls doing the same reads and writes.
//
// A cache file holds one conversation of 100,000 messages among 500 conversations. Two
// figures, each beside its raw counterpart in the same run:
//   - opening the big conversation: from setting the model's conversation to its first
//     page of rows inserted (the newest 50, parsed into messages), against stepping the
//     same page query with sqlite3. The clock stops as the model announces the rows: the
//     thread sleeps in its event loop meanwhile and wakes once for the page, as the
//     application's does, and leaving the bench's own nested loop afterwards is not counted;
//   - one incoming message: from the write to the model's row insert (through the change
//     hub and a read by key), against writing the row and reading it back by id with sqlite3.

#include "data/local/app_database.h"
#include "data/local/app_database_provider.h"
#include "data/local/messages_cache.h"
#include "data/local/schema_migration.h"
#include "data/local/stores/cache_write_maps.h"
#include "screens/chat/timeline_model.h"
#include "support/harness/await_task.h"
#include "support/platform/fake_clock.h"
#include "support/platform/fake_known_folders.h"

#include "common/raw_message_rows.h"
#include "common/samples.h"
#include "common/smoke.h"
#include "common/timeline_open.h"
#include "common/turns.h"

#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QTemporaryDir>

#include <cstdio>
#include <map>
#include <optional>
#include <stdexcept>
#include <string>

namespace {

const int kConversations = benchSize(500, 20);
constexpr qint64 kBig = 1;
const int kBigMessages = benchSize(100'000, 1000);
constexpr int kOtherMessages = 40;
constexpr int kPage = TimelineModel::defaultPageSize;
constexpr qint64 kBaseTime = 1'700'000'000'000LL;

std::map<std::string, double> g_micros;

QVariantMap messageMap(qint64 id, qint64 conversation, qint64 timestamp)
{
    return {{"id", id},
            {"conversation_id", conversation},
            {"sender", QStringLiteral("usuario%1").arg(id % 7)},
            {"receiver", QStringLiteral("contato%1").arg(conversation)},
            {"message", QStringLiteral("Mensagem número %1: combinado, nos vemos amanhã às dez na entrada.").arg(id)},
            {"msg_type", "text"},
            {"timestamp", timestamp},
            {"status", "delivered"},
            {"is_read", 1},
            {"client_nonce", QStringLiteral("nonce-%1").arg(id)}};
}

struct History {
    QTemporaryDir dir{QDir::tempPath() + QStringLiteral("/kova-timeline-bench-XXXXXX")};
    std::shared_ptr<FakeKnownFolders> folders = std::make_shared<FakeKnownFolders>();
    QString path;
    qint64 nextId = 0;
    qint64 nextTime = 0;
};
History* g_history = nullptr;

sqlite3* openRaw()
{
    sqlite3* db = nullptr;
    checkSqlite(sqlite3_open_v2(g_history->path.toUtf8().constData(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX, nullptr),
          db, "open");
    checkSqlite(sqlite3_exec(db, "PRAGMA busy_timeout = 5000", nullptr, nullptr, nullptr), db, "busy");
    checkSqlite(sqlite3_exec(db, "PRAGMA journal_mode = WAL", nullptr, nullptr, nullptr), db, "wal");
    checkSqlite(sqlite3_exec(db, "PRAGMA synchronous = NORMAL", nullptr, nullptr, nullptr), db, "sync");
    return db;
}

void buildHistory()
{
    g_history = new History;
    {
        auto db = abrirBancoDoApp(g_history->folders, std::make_shared<SystemClock>());
        awaitTask(db->getSyncState()); // creates the file, the tables and the page index
    }
    g_history->path = QDir(g_history->folders->applicationSupport()).filePath(QStringLiteral("tembrix_chat.db"));
    sqlite3* db = openRaw();
    sqlite3_stmt* st = nullptr;
    checkSqlite(sqlite3_prepare_v2(db, rawMessageUpsertSql().c_str(), -1, &st, nullptr), db, "prepare");
    checkSqlite(sqlite3_exec(db, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr), db, "begin");
    qint64 id = 1;
    for (int i = 0; i < kBigMessages; ++i, ++id) {
        rawMessageBind(st, id, kBig, kBaseTime + qint64(i) * 1000);
        checkSqlite(sqlite3_step(st), db, "step");
        sqlite3_reset(st);
    }
    for (int c = 2; c <= kConversations; ++c) {
        for (int i = 0; i < kOtherMessages; ++i, ++id) {
            rawMessageBind(st, id, c, kBaseTime + (qint64(i) * 997 + c) * 1000);
            checkSqlite(sqlite3_step(st), db, "step");
            sqlite3_reset(st);
        }
    }
    checkSqlite(sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr), db, "commit");
    checkSqlite(sqlite3_exec(db, "PRAGMA wal_checkpoint(TRUNCATE)", nullptr, nullptr, nullptr), db, "checkpoint");
    sqlite3_finalize(st);
    sqlite3_close(db);
    g_history->nextId = id + 1'000'000;
    g_history->nextTime = kBaseTime + qint64(kBigMessages) * 1000;
}

// ---------------------------------------------------------------------------------------
// Opening the conversation

/// The open figure of one side: its mean, and its median under "open median".
void recordOpen(const std::string& side, const Samples& samples)
{
    g_micros["open " + side] = samples.mean();
    g_micros["open median " + side] = samples.median();
}

/// Both sides of the open figure, taking turns in blocks (see turns.h): the raw page query
/// on this thread, and the timeline model opening the conversation from the cache.
void BM_Open(benchmark::State& state)
{
    sqlite3* db = openRaw();
    const std::string sql = MessagesCache::instance().selectSql().toStdString() +
                            " WHERE \"conversation_id\" = ?1 ORDER BY \"timestamp\" DESC, \"id\" DESC LIMIT ?2";
    sqlite3_stmt* st = nullptr;
    checkSqlite(sqlite3_prepare_v2(db, sql.c_str(), -1, &st, nullptr), db, "prepare");
    auto cache = std::shared_ptr<AppDatabase>(abrirBancoDoApp(g_history->folders, std::make_shared<SystemClock>()));
    awaitTask(cache->messagesPage(kBig, kPage)); // opened, statements prepared
    Samples raw;
    Samples model;
    qint64 iteration = 0;
    for (auto _ : state) {
        int rows = 0;
        if (turnOf(iteration++, 2) == 0) {
            QElapsedTimer timer;
            timer.start();
            sqlite3_bind_int64(st, 1, kBig);
            sqlite3_bind_int(st, 2, kPage);
            rows = readRawRows(st);
            raw.add(double(timer.nsecsElapsed()) / 1e3);
        } else {
            const std::optional<TimelineOpen> open = openTimeline(cache, kBig);
            if (!open) {
                state.SkipWithError("no first page");
                break;
            }
            model.add(open->micros);
            rows = open->rows;
        }
        if (rows != kPage) {
            state.SkipWithError("short page");
            break;
        }
    }
    sqlite3_finalize(st);
    sqlite3_close(db);
    recordOpen("raw", raw);
    recordOpen("model", model);
}

// ---------------------------------------------------------------------------------------
// One incoming message

void BM_IncomingRaw(benchmark::State& state)
{
    sqlite3* db = openRaw();
    sqlite3_stmt* write = nullptr;
    sqlite3_stmt* read = nullptr;
    checkSqlite(sqlite3_prepare_v2(db, rawMessageUpsertSql().c_str(), -1, &write, nullptr), db, "prepare");
    const std::string select = MessagesCache::instance().selectSql().toStdString() + " WHERE \"id\" = ?";
    checkSqlite(sqlite3_prepare_v2(db, select.c_str(), -1, &read, nullptr), db, "prepare");
    double micros = 0;
    for (auto _ : state) {
        const qint64 id = ++g_history->nextId;
        g_history->nextTime += 1000;
        QElapsedTimer timer;
        timer.start();
        rawMessageBind(write, id, kBig, g_history->nextTime);
        checkSqlite(sqlite3_step(write), db, "write");
        sqlite3_reset(write);
        sqlite3_bind_int64(read, 1, id);
        if (readRawRows(read) != 1)
            state.SkipWithError("row missing");
        micros += timer.nsecsElapsed() / 1e3;
    }
    sqlite3_finalize(write);
    sqlite3_finalize(read);
    sqlite3_close(db);
    g_micros["incoming raw"] = micros / double(state.iterations());
}

void BM_IncomingModel(benchmark::State& state)
{
    auto db = std::shared_ptr<AppDatabase>(abrirBancoDoApp(g_history->folders, std::make_shared<SystemClock>()));
    TimelineModel model;
    model.setDatabase(db);
    QEventLoop loop;
    QObject::connect(&model, &QAbstractItemModel::rowsInserted, &loop, &QEventLoop::quit);
    model.setConversationId(kBig);
    loop.exec(); // the first page
    double micros = 0;
    for (auto _ : state) {
        const QVariantMap message = messageMap(++g_history->nextId, kBig, g_history->nextTime += 1000);
        QElapsedTimer timer;
        timer.start();
        auto writing = db->insertMessage(CacheWriteMaps::message(message));
        loop.exec(); // until the model inserts the row
        micros += timer.nsecsElapsed() / 1e3;
        awaitTask(std::move(writing));
        if (model.rowOf(message.value(QStringLiteral("id")).toLongLong()) != 0)
            state.SkipWithError("not inserted at the top");
    }
    g_micros["incoming model"] = micros / double(state.iterations());
}

BENCHMARK(BM_Open)->Apply(smokeIterations<2>)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_IncomingRaw)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_IncomingModel)->Unit(benchmark::kMicrosecond);

void printSummary()
{
    const std::pair<const char*, const char*> pairs[] = {{"open", "open a 100,000-message conversation to its first page (us)"},
                                                         {"open median", "the same open, median (us)"},
                                                         {"incoming", "one incoming message to its row (us)"}};
    std::printf("\n%-62s %10s %12s %8s\n", "figure", "model", "raw sqlite3", "ratio");
    for (const auto& [key, title] : pairs) {
        const std::string model = std::string(key) + " model";
        const std::string raw = std::string(key) + " raw";
        if (!g_micros.count(model) || !g_micros.count(raw))
            continue;
        std::printf("%-62s %10.1f %12.1f %7.2fx\n", title, g_micros[model], g_micros[raw], g_micros[model] / g_micros[raw]);
    }
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    buildHistory();
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    printSummary();
    delete g_history;
    return 0;
}
