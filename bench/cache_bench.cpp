// Speed of the local cache against the same work done with plain sqlite3 calls.
//
// Every figure is measured on files in one temporary folder, with the pragmas the cache
// sets (WAL journal, busy timeout, synchronous = NORMAL, secure_delete) and the very
// statements the cache runs, so the ratio shows what the cache's worker thread, value
// conversion and row mapping cost. The summary at the end prints each pair side by side.

#include "data/local/app_database.h"
#include "data/local/app_database_provider.h"
#include "data/local/messages_cache.h"
#include "data/local/schema_migration.h"
#include "data/local/stores/cache_write_maps.h"
#include "support/harness/await_task.h"
#include "support/platform/fake_clock.h"
#include "support/platform/fake_known_folders.h"

#include "common/raw_message_rows.h"
#include "common/samples.h"
#include "common/smoke.h"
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
#include <vector>

namespace {

const int kIngestMessages = benchSize(100'000, 500);
constexpr int kPageSize = 50;
const int kConversations = benchSize(500, 20);
constexpr int kBigConversation = 1;
const int kBigConversationMessages = benchSize(100'000, 1000);
constexpr int kOtherMessagesPerConversation = 40;
constexpr qint64 kBaseTime = 1'700'000'000'000LL;

// Results by name, for the summary: a rate (per second) or a duration (microseconds).
std::map<std::string, double> g_results;

// ---------------------------------------------------------------------------------------
// Input: the same messages for both sides.

struct Message {
    qint64 id;
    qint64 conversationId;
    std::string sender;
    std::string receiver;
    std::string body;
    qint64 timestamp;
    std::string nonce;
};

Message makeMessage(qint64 id, qint64 conversationId, qint64 timestamp)
{
    return Message{id,
                   conversationId,
                   "usuario" + std::to_string(id % 7),
                   "contato" + std::to_string(conversationId),
                   "Mensagem número " + std::to_string(id) + ": combinado, nos vemos amanhã às dez na entrada.",
                   timestamp,
                   "nonce-" + std::to_string(id)};
}

/// The server-shaped map of a message, read into its write record as the cache does.
QVariantMap toMap(const Message& m)
{
    const QVariant null = QVariant::fromValue(nullptr);
    return {{"id", m.id},
            {"conversation_id", m.conversationId},
            {"sender", QString::fromStdString(m.sender)},
            {"receiver", QString::fromStdString(m.receiver)},
            {"message", QString::fromStdString(m.body)},
            {"msg_type", "text"},
            {"timestamp", m.timestamp},
            {"status", "delivered"},
            {"is_read", 1},
            {"client_nonce", QString::fromStdString(m.nonce)},
            {"integration_payload", null},
            {"edited_from_id", null},
            {"my_reaction", null},
            {"reactions", null}};
}

/// The statement the cache runs for such a map.
std::string upsertSql()
{
    return rawMessageUpsertSql([](MessagesCacheCompanion& c) {
        c.integrationPayload = nullptr;
        c.editedFromId = nullptr;
        c.myReaction = nullptr;
        c.reactionsJson = nullptr;
    });
}

/// Binds a message in the statement's column order: id, conversation_id, sender, receiver,
/// body, msg_type, is_read, timestamp, client_nonce, integration_payload, edited_from_id,
/// status, my_reaction, reactions.
void bindMessage(sqlite3_stmt* st, const Message& m)
{
    sqlite3_bind_int64(st, 1, m.id);
    sqlite3_bind_int64(st, 2, m.conversationId);
    sqlite3_bind_text(st, 3, m.sender.data(), int(m.sender.size()), SQLITE_TRANSIENT);
    sqlite3_bind_text(st, 4, m.receiver.data(), int(m.receiver.size()), SQLITE_TRANSIENT);
    sqlite3_bind_text(st, 5, m.body.data(), int(m.body.size()), SQLITE_TRANSIENT);
    sqlite3_bind_text(st, 6, "text", 4, SQLITE_STATIC);
    sqlite3_bind_int64(st, 7, 1);
    sqlite3_bind_int64(st, 8, m.timestamp);
    sqlite3_bind_text(st, 9, m.nonce.data(), int(m.nonce.size()), SQLITE_TRANSIENT);
    sqlite3_bind_null(st, 10);
    sqlite3_bind_null(st, 11);
    sqlite3_bind_text(st, 12, "delivered", 9, SQLITE_STATIC);
    sqlite3_bind_null(st, 13);
    sqlite3_bind_null(st, 14);
}

// ---------------------------------------------------------------------------------------
// Files

struct Folder {
    QTemporaryDir dir{QDir::tempPath() + QStringLiteral("/kova-cache-bench-XXXXXX")};
    std::shared_ptr<FakeKnownFolders> folders = std::make_shared<FakeKnownFolders>();
    QString cachePath() const { return QDir(folders->applicationSupport()).filePath(QStringLiteral("tembrix_chat.db")); }
    QString rawPath() const { return dir.filePath(QStringLiteral("raw.db")); }
};

std::vector<Message> ingestInput()
{
    std::vector<Message> messages;
    messages.reserve(kIngestMessages);
    for (qint64 i = 1; i <= kIngestMessages; ++i)
        messages.push_back(makeMessage(i, 1 + i % kConversations, kBaseTime + i * 1000));
    return messages;
}

// ---------------------------------------------------------------------------------------
// Ingest: 100,000 messages in transactions of 50.

void rawIngest(sqlite3* db, const std::vector<Message>& messages)
{
    sqlite3_stmt* st = nullptr;
    const std::string sql = upsertSql();
    checkSqlite(sqlite3_prepare_v2(db, sql.c_str(), -1, &st, nullptr), db, "prepare");
    for (size_t start = 0; start < messages.size(); start += kPageSize) {
        checkSqlite(sqlite3_exec(db, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr), db, "begin");
        for (size_t i = start; i < std::min(messages.size(), start + kPageSize); ++i) {
            bindMessage(st, messages[i]);
            checkSqlite(sqlite3_step(st), db, "step");
            sqlite3_reset(st);
        }
        checkSqlite(sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr), db, "commit");
    }
    sqlite3_finalize(st);
}

/// Seconds for one raw ingest into a fresh file.
double rawIngestSeconds(const std::vector<Message>& messages, bool normalSync = true)
{
    Folder folder;
    sqlite3* db = openRawCache(folder.rawPath(), normalSync);
    QElapsedTimer timer;
    timer.start();
    rawIngest(db, messages);
    const double seconds = timer.nsecsElapsed() / 1e9;
    sqlite3_close(db);
    return seconds;
}

/// The typed write records the application's paths build (the raw side too gets its values
/// ready-made); the server-shaped maps are read into them before any clock runs.
std::vector<QList<MessageWrite>> cacheIngestPages(const std::vector<Message>& messages)
{
    std::vector<QList<MessageWrite>> pages;
    for (size_t start = 0; start < messages.size(); start += kPageSize) {
        QList<MessageWrite> page;
        for (size_t i = start; i < std::min(messages.size(), start + kPageSize); ++i)
            page.append(CacheWriteMaps::message(toMap(messages[i])));
        pages.push_back(page);
    }
    return pages;
}

/// Writes the pages one transaction after another, each awaited before the next leaves, as
/// the history pager's coroutine awaits each page it stores.
QCoro::Task<> ingestPages(AppDatabase& db, const std::vector<QList<MessageWrite>>& pages)
{
    for (const QList<MessageWrite>& page : pages) {
        auto writing = db.transaction([page](CacheOperations& ops) {
            for (const MessageWrite& m : page)
                ops.messages().insert(m);
        });
        co_await writing;
    }
}

/// Seconds for one ingest through the cache into a fresh file (the worker hand-off of every
/// page is part of the figure).
double cacheIngestSeconds(const std::vector<QList<MessageWrite>>& pages)
{
    Folder folder;
    auto db = abrirBancoDoApp(folder.folders, std::make_shared<SystemClock>());
    awaitTask(db->getSyncState()); // opens and creates the file
    QElapsedTimer timer;
    timer.start();
    awaitTask(ingestPages(*db, pages));
    const double seconds = timer.nsecsElapsed() / 1e9;
    db.reset();
    return seconds;
}

void BM_IngestRawDefaultSync(benchmark::State& state)
{
    const std::vector<Message> messages = ingestInput();
    double seconds = 0;
    for (auto _ : state)
        seconds += rawIngestSeconds(messages, false);
    const double rate = double(kIngestMessages) * double(state.iterations()) / seconds;
    state.counters["messages/s"] = rate;
    g_results["ingest raw, synchronous FULL"] = rate;
}

// Each iteration ingests once raw and once through the cache, and the side that goes first
// alternates: the disk's flushes and the machine's load then weigh on both alike, where
// runs of one side after the other's would each meet a different moment.
void BM_Ingest(benchmark::State& state)
{
    const std::vector<Message> messages = ingestInput();
    const std::vector<QList<MessageWrite>> pages = cacheIngestPages(messages);
    double raw = 0;
    double cache = 0;
    bool rawFirst = true;
    for (auto _ : state) {
        if (rawFirst) {
            raw += rawIngestSeconds(messages);
            cache += cacheIngestSeconds(pages);
        } else {
            cache += cacheIngestSeconds(pages);
            raw += rawIngestSeconds(messages);
        }
        rawFirst = !rawFirst;
    }
    const double total = double(kIngestMessages) * double(state.iterations());
    state.counters["raw messages/s"] = total / raw;
    state.counters["cache messages/s"] = total / cache;
    g_results["ingest raw"] = total / raw;
    g_results["ingest cache"] = total / cache;
}

// ---------------------------------------------------------------------------------------
// Pages of one conversation of 100,000 messages among 500 conversations.

struct History {
    Folder folder;
    QString path;
    MessagePageKey middle; // the key 50,000 messages back
};

History* g_history = nullptr;

void buildHistory()
{
    g_history = new History;
    // The cache creates the file; the rows go in with raw statements (faster to set up).
    {
        auto db = abrirBancoDoApp(g_history->folder.folders, std::make_shared<SystemClock>());
        awaitTask(db->getSyncState());
    }
    g_history->path = g_history->folder.cachePath();
    sqlite3* db = openRawCache(g_history->path);
    sqlite3_stmt* st = nullptr;
    checkSqlite(sqlite3_prepare_v2(db, upsertSql().c_str(), -1, &st, nullptr), db, "prepare");
    checkSqlite(sqlite3_exec(db, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr), db, "begin");
    qint64 id = 1;
    for (int i = 0; i < kBigConversationMessages; ++i, ++id) {
        bindMessage(st, makeMessage(id, kBigConversation, kBaseTime + i * 1000));
        checkSqlite(sqlite3_step(st), db, "step");
        sqlite3_reset(st);
    }
    for (int c = 2; c <= kConversations; ++c) {
        for (int i = 0; i < kOtherMessagesPerConversation; ++i, ++id) {
            bindMessage(st, makeMessage(id, c, kBaseTime + (qint64(i) * 997 + c) * 1000));
            checkSqlite(sqlite3_step(st), db, "step");
            sqlite3_reset(st);
        }
    }
    checkSqlite(sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr), db, "commit");
    checkSqlite(sqlite3_exec(db, "PRAGMA wal_checkpoint(TRUNCATE)", nullptr, nullptr, nullptr), db, "checkpoint");
    sqlite3_finalize(st);
    sqlite3_close(db);
    const int middleIndex = kBigConversationMessages / 2;
    g_history->middle = MessagePageKey{kBaseTime + qint64(middleIndex) * 1000, middleIndex + 1};
}

/// The page query as the cache runs it.
std::string pageSql(bool older)
{
    const std::string select = MessagesCache::instance().selectSql().toStdString();
    return older ? select + " WHERE \"conversation_id\" = ?1 AND (\"timestamp\", \"id\") < (?3, ?4) "
                            "ORDER BY \"timestamp\" DESC, \"id\" DESC LIMIT ?2"
                 : select + " WHERE \"conversation_id\" = ?1 ORDER BY \"timestamp\" DESC, \"id\" DESC LIMIT ?2";
}

/// A page figure: its mean under its name, its median under the name and " median".
void recordPage(const std::string& name, const Samples& samples)
{
    g_results[name] = samples.mean();
    g_results[name + " median"] = samples.median();
}

/// One page request of the comparison, both sides asking for the same rows.
struct PageRequest {
    bool older = false;
    int limit = 0;
};

/// The raw side: bind, steps and reset on the calling thread, reading each value in place.
int readRawPage(sqlite3_stmt* st, const PageRequest& request)
{
    sqlite3_bind_int64(st, 1, kBigConversation);
    sqlite3_bind_int(st, 2, request.limit);
    if (request.older) {
        sqlite3_bind_int64(st, 3, g_history->middle.timestamp);
        sqlite3_bind_int64(st, 4, g_history->middle.id);
    }
    return readRawRows(st);
}

/// Both sides of a page figure, taking turns in blocks (see turns.h). The cache's pages are
/// awaited one after another in this one coroutine, as the history pager awaits them: each
/// runs from the call to the coroutine's resumption with the rows (the hand-off to the
/// worker, the query, the rows made and the wake-up of this thread), and between two reads
/// the thread sleeps in its event loop and wakes once, for the result. Neither side counts
/// the freeing of what it read: the raw side reads in place and keeps nothing, and the
/// cache's rows are freed after the clock stops.
QCoro::Task<> readPagesInTurns(benchmark::State& state, AppDatabase& db, sqlite3_stmt* raw, PageRequest request,
                               Samples& rawSamples, Samples& cacheSamples)
{
    const std::optional<MessagePageKey> before =
        request.older ? std::optional<MessagePageKey>(g_history->middle) : std::nullopt;
    qint64 iteration = 0;
    for (auto _ : state) {
        QElapsedTimer timer;
        int rows = 0;
        if (turnOf(iteration++, 2) == 0) {
            timer.start();
            rows = readRawPage(raw, request);
            rawSamples.add(double(timer.nsecsElapsed()) / 1e3);
        } else {
            timer.start();
            auto reading = db.messagesPage(kBigConversation, request.limit, before);
            const QList<MessageCacheRow> page = co_await reading;
            cacheSamples.add(double(timer.nsecsElapsed()) / 1e3);
            rows = int(page.size());
        }
        if (rows != request.limit) {
            state.SkipWithError("short page");
            co_return;
        }
    }
}

void runPagePair(benchmark::State& state, PageRequest request, const std::string& name)
{
    sqlite3* db = openRawCache(g_history->path);
    sqlite3_stmt* st = nullptr;
    checkSqlite(sqlite3_prepare_v2(db, pageSql(request.older).c_str(), -1, &st, nullptr), db, "prepare");
    auto cache = abrirBancoDoApp(g_history->folder.folders, std::make_shared<SystemClock>());
    awaitTask(cache->messagesPage(kBigConversation, request.limit)); // opened, statements prepared
    Samples raw;
    Samples cached;
    awaitTask(readPagesInTurns(state, *cache, st, request, raw, cached));
    sqlite3_finalize(st);
    sqlite3_close(db);
    recordPage(name + " raw", raw);
    recordPage(name + " cache", cached);
}

void BM_NewestPage(benchmark::State& state) { runPagePair(state, {false, 50}, "newest page of 50"); }
void BM_OlderPage(benchmark::State& state) { runPagePair(state, {true, 30}, "older page of 30"); }

// ---------------------------------------------------------------------------------------
// From a write to the watch's result, on a conversation of 40 messages in the same file.

const int kWatchedConversation = kConversations / 2;
qint64 g_version = 0; // every write changes the row, across runs of a benchmark too

void BM_WatchRaw(benchmark::State& state)
{
    // The same work without the cache: write, run the query again, compare with before.
    sqlite3* db = openRawCache(g_history->path);
    sqlite3_stmt* write = nullptr;
    sqlite3_stmt* query = nullptr;
    checkSqlite(sqlite3_prepare_v2(db, upsertSql().c_str(), -1, &write, nullptr), db, "prepare");
    const std::string select = MessagesCache::instance().selectSql().toStdString() +
                               " WHERE \"conversation_id\" = ? ORDER BY \"timestamp\" ASC, \"id\" ASC";
    checkSqlite(sqlite3_prepare_v2(db, select.c_str(), -1, &query, nullptr), db, "prepare");
    Message m = makeMessage(900'000, kWatchedConversation, kBaseTime);
    std::vector<std::string> previous;
    double micros = 0;
    for (auto _ : state) {
        m.body = "versão " + std::to_string(++g_version);
        QElapsedTimer timer;
        timer.start();
        bindMessage(write, m);
        checkSqlite(sqlite3_step(write), db, "write");
        sqlite3_reset(write);
        sqlite3_bind_int64(query, 1, kWatchedConversation);
        std::vector<std::string> rows;
        while (sqlite3_step(query) == SQLITE_ROW) {
            std::string row;
            for (int c = 0; c < sqlite3_column_count(query); ++c) {
                const unsigned char* text = sqlite3_column_text(query, c);
                row.append(text ? reinterpret_cast<const char*>(text) : "\1").push_back('\0');
            }
            rows.push_back(std::move(row));
        }
        sqlite3_reset(query);
        if (rows == previous)
            state.SkipWithError("no change");
        previous = std::move(rows);
        micros += timer.nsecsElapsed() / 1e3;
    }
    sqlite3_finalize(write);
    sqlite3_finalize(query);
    sqlite3_close(db);
    g_results["write to watch result raw"] = micros / double(state.iterations());
}

void BM_WatchCache(benchmark::State& state)
{
    auto db = abrirBancoDoApp(g_history->folder.folders, std::make_shared<SystemClock>());
    auto watch = db->watchMessagesByConversation(kWatchedConversation);
    QEventLoop loop;
    QObject::connect(watch.get(), &CacheWatch::changed, &loop, &QEventLoop::quit);
    loop.exec(); // the first result
    QVariantMap m = toMap(makeMessage(900'000, kWatchedConversation, kBaseTime));
    double micros = 0;
    for (auto _ : state) {
        m.insert(QStringLiteral("message"), QStringLiteral("versão %1").arg(++g_version));
        MessageWrite record = CacheWriteMaps::message(m);
        QElapsedTimer timer;
        timer.start();
        auto write = db->insertMessage(std::move(record));
        loop.exec(); // until the watch delivers
        micros += timer.nsecsElapsed() / 1e3;
        awaitTask(std::move(write));
    }
    g_results["write to watch result cache"] = micros / double(state.iterations());
}

BENCHMARK(BM_IngestRawDefaultSync)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Ingest)->Iterations(benchSize(4, 2))->Unit(benchmark::kMillisecond); // each side goes first once
BENCHMARK(BM_NewestPage)->Apply(smokeIterations<2>)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_OlderPage)->Apply(smokeIterations<2>)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_WatchRaw)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_WatchCache)->Unit(benchmark::kMicrosecond);

void printSummary()
{
    struct Pair {
        const char* title;
        const char* cache;
        const char* raw;
        bool rate;
    };
    const Pair pairs[] = {
        {"ingest, pages of 50 in transactions (messages/s)", "ingest cache", "ingest raw", true},
        {"newest page of 50 (us)", "newest page of 50 cache", "newest page of 50 raw", false},
        {"newest page of 50, median (us)", "newest page of 50 cache median", "newest page of 50 raw median", false},
        {"older page of 30 (us)", "older page of 30 cache", "older page of 30 raw", false},
        {"older page of 30, median (us)", "older page of 30 cache median", "older page of 30 raw median", false},
        {"write to watch result (us)", "write to watch result cache", "write to watch result raw", false},
    };
    std::printf("\n%-52s %14s %14s %8s\n", "figure", "cache", "raw sqlite3", "ratio");
    for (const Pair& p : pairs) {
        if (!g_results.count(p.cache) || !g_results.count(p.raw))
            continue;
        const double cache = g_results[p.cache];
        const double raw = g_results[p.raw];
        std::printf("%-52s %14.1f %14.1f %7.2fx\n", p.title, cache, raw, p.rate ? cache / raw : cache / raw);
    }
    if (g_results.count("ingest raw, synchronous FULL"))
        std::printf("%-52s %14s %14.1f\n", "raw ingest with synchronous FULL (messages/s)", "",
                    g_results["ingest raw, synchronous FULL"]);
    std::printf("ratio: cache / raw (ingest: share of the raw rate; times: multiple of the raw time)\n");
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
