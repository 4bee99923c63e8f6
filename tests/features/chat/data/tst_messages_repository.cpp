/*
 * Drives the messaging repository through its public calls and checks three things: the rows left
 * in the cache, the requests the fake server counted, and the log lines. A typical test holds back
 * or breaks one server reply, starts a task without waiting for it, looks at the row in between,
 * then advances the fake clock to let the task finish. Rows begin under a negative id derived from
 * their nonce and move to the server's id once confirmed, so many checks follow one message across
 * that change. The last group builds the repository through the provider container instead, to
 * check its lifetime and its link to the live channel.
 */
#include "core/conversation/dm_conversation_id.h"
#include "core/time/server_clock.h"
#include "data/http/api_client.h"
#include "data/http/sessionless_api_client_provider.h"
#include "data/http/cookie_jar_provider.h"
#include "data/local/app_database.h"
#include "data/local/app_database_provider.h"
#include "data/local/cache_change_hub.h"
#include "data/local/cache_watch_link.h"
#include "data/local/stores/cache_write_maps.h"
#include "data/media/media_downloader.h"
#include "data/net/connectivity_network_monitor.h"
#include "data/session/session_guard.h"
#include "data/ws/ws_client_presence.h"
#include "data/ws/ws_client_provider.h"
#include "features/auth/data/auth_providers.h"
#include "features/chat/data/message_cache_map.h"
#include "features/chat/data/message_send_exception.h"
#include "features/chat/data/messages_api.h"
#include "features/chat/data/messages_api_provider.h"
#include "features/chat/data/messages_repository.h"
#include "features/chat/data/messages_repository_provider.h"
#include "features/chat/data/delivered_receipt_batcher.h"
#include "features/chat/data/outbox_drain.h"
#include "features/chat/data/temp_id_for_nonce.h"
#include "features/profile/data/offline_data.h"
#include "platform/connectivity/connectivity_source_provider.h"
#include "services/session/session_providers.h"
#include "support/fake_server/fake_ws_endpoints.h"
#include "support/fake_server/server_test_rig.h"
#include "support/harness/await_task.h"
#include "support/harness/log_capture.h"
#include "support/harness/queued_turns.h"
#include "support/harness/test_main.h"
#include "support/platform/fake_connectivity_source.h"

#include <QJsonArray>
#include <QLoggingCategory>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QTest>

using namespace std::chrono_literals;

namespace {

// Written in lower case on purpose: other tests pass "EU" as a sender or peer and expect it to
// count as the same user.
const QString kMe = QStringLiteral("eu");
// The raw page in aPageWithBytesThatAreNotUtf8KeepsEveryMessage spells this id out as 5 inside its
// JSON text, so a change here must be made there too.
constexpr qint64 kGroup = 5;

// The repository over a real cache file and the fake chat server, with the network
// monitor driven by the test and events handed in by the test (as the WebSocket client
// would publish them).
struct Harness {
    // Must stay the first member. Members are initialised in the order they are declared, and the
    // cache and the API below are built from the rig's folders, clock and container.
    ServerTestRig rig;
    std::shared_ptr<FakeConnectivitySource> connectivity = std::make_shared<FakeConnectivitySource>();
    std::shared_ptr<ConnectivityNetworkMonitor> monitor = std::make_shared<ConnectivityNetworkMonitor>(connectivity);
    // A cache file opened from the rig's folders. A test can open a second connection over the
    // same folders to play the next start of the app, and it then finds the rows written through
    // this one.
    std::shared_ptr<AppDatabase> db = std::shared_ptr<AppDatabase>(abrirBancoDoApp(rig.folders, rig.clock));
    std::shared_ptr<WsClientPresence> events = std::make_shared<WsClientPresence>();
    std::shared_ptr<MessagesApi> api = rig.container->read(messagesApiProvider);
    // Left null here and filled in the constructor body, because open() reads the members above
    // and the conversation row has to exist first.
    std::shared_ptr<MessagesRepository> repo;

    Harness()
    {
        // The group conversation goes in before any repository exists. The sending test later
        // reads this same row to see the preview text change.
        awaitTask(db->upsertConversation(
            CacheWriteMaps::conversation({{"id", kGroup}, {"type", "group"}, {"title", "Equipa"}, {"updated_at", 1}})));
        repo = open();
        // Waits for the first repository's recovery sweep to end before the test body runs. A row
        // that a test then writes as "sending" is left for the next repository it opens, instead
        // of racing with this one's sweep.
        awaitTask(sweep());
    }
    ~Harness()
    {
        // Several tests dispose of the repository themselves to play a stopped app, so this can be
        // the second call on the same object, and dispose() has to bear being called twice.
        if (repo)
            repo->dispose();
    }

    // Turns the repository's QFuture into a task, since awaitTask takes a task. It reads `repo`
    // when called, so after a test replaces the repository it waits for the new one's sweep.
    QCoro::Task<> sweep()
    {
        QFuture<void> done = repo->recoverySweep();
        co_await done;
    }

    /// `options` gives what the test chooses (the downloader, the session); the harness adds
    /// its network monitor and clocks.
    std::shared_ptr<MessagesRepository> open(const QString& me = kMe, std::shared_ptr<AppDatabase> database = nullptr,
                                             std::shared_ptr<MessagesApi> messagesApi = nullptr,
                                             MessagesRepository::Options options = {})
    {
        options.networkMonitor = monitor;
        options.clock = rig.clock;
        options.serverClock = std::make_shared<ServerClock>(rig.clock);
        // A null database or API falls back to the harness's own. The events object is shared by
        // all repositories opened here, which is why tests dispose of the old one before they rely
        // on a replacement alone.
        return MessagesRepository::create(messagesApi ? messagesApi : api, me, database ? database : db, events, options);
    }

    void setOnline(bool online)
    {
        // The monitor sits on this source, so a change from "none" to "wifi" is also what starts
        // the outbox drain in the offline tests; a call here can therefore cause requests.
        connectivity->sendChange(online ? QStringList{"wifi"} : QStringList{"none"});
    }

    FakeMessagesState& server() { return rig.server->state().messages; }
    // Counts from the start of the test and is not reset, so expected values are running totals: a
    // resend after one earlier request is checked as 2, not 1.
    qsizetype requests(const QString& path) const { return rig.server->requestsTo(path).size(); }

    // Empty when no row has that id. Tests use this to show that a temporary row is gone, and
    // dereference the result only where the row must exist.
    std::optional<MessageCacheRow> row(qint64 id) { return awaitTask(db->messageById(id)); }
    // The limit of 1000 is far above what a test stores, so the list is the whole conversation and
    // its size can be compared exactly.
    QList<MessageCacheRow> rows(qint64 conversationId = kGroup) { return awaitTask(db->messagesPage(conversationId, 1000)); }

    /// A row written as it is, bypassing the repository.
    void put(QVariantMap row) { awaitTask(db->insertMessage(CacheWriteMaps::message(std::move(row)))); }
};

// A row of the test's own user in the group. The default time is the same for each row, so a test
// that depends on the order of several rows passes its own times, as onlyTheUsersOwnRowsAreResent
// does with 1000, 2000 and 3000.
QVariantMap ownRow(qint64 id, const QString& status, const QString& nonce, qint64 ts = 1700000000000LL)
{
    return {{"id", id},           {"conversation_id", kGroup}, {"sender", kMe},      {"message", "texto"},
            {"msg_type", "text"}, {"timestamp", ts},           {"client_nonce", nonce}, {"status", status}};
}

// Also serves as a signal. The retry tests wait for this count to rise before they advance the
// clock, because time advanced before the failed attempt is known would not count towards the wait
// that follows it.
int countLines(const LogCapture& log, const QString& prefix)
{
    int n = 0;
    for (const QString& line : log.lines())
        if (line.startsWith(prefix))
            ++n;
    return n;
}

// Returns the exception instead of letting it through, so one test body can cover both the rows
// that raise and those that do not. The task is moved from and cannot be used again by the caller;
// `value` is set only on success.
template <typename T>
std::exception_ptr failureOf(QCoro::Task<T>& task, std::optional<T>* value = nullptr)
{
    try {
        // The result is held in a variable, so this works for tasks that yield a value and would
        // not compile for a task of void.
        auto result = awaitTask(std::move(task));
        if (value)
            *value = std::move(result);
    } catch (...) {
        return std::current_exception();
    }
    return nullptr;
}

// The name is a parameter because the engine accepts "msg:new" as well as "message:new", and one
// test sends the same message under both.
QJsonObject messageEvent(QJsonObject data, const QString& name = QStringLiteral("message:new"))
{
    return QJsonObject{{"event", name}, {"data", data}};
}

} // namespace

// The messaging engine against the fake chat server: sending, the outbox, receiving,
// receipts, history and the per-message actions. Time is a FakeClock; nothing sleeps.
class TestMessagesRepository : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { QLoggingCategory::setFilterRules("qt.httpserver.warning=false"); }

    // --- Sending -----------------------------------------------------------------------

    void optimisticSendThenConfirmation()
    {
        Harness h;
        // Holds the first reply back for a second of fake time. The request reaches the server,
        // but the send cannot finish until the clock is advanced below, which leaves a stable
        // moment to look at the temporary row.
        h.rig.server->injectFault("/api/send.php", {.delay = 1000ms, .times = 1});
        auto task = h.repo->_sendInternal(kGroup, QStringLiteral("  olá  "));

        // At once: a "sending" row under the temporary id of a fresh v4 nonce.
        QTRY_COMPARE(h.requests("/api/send.php"), 1);
        // The request has already arrived, so this also shows the order: the row is written to the
        // cache before the message leaves. Otherwise a crash during the request would lose the
        // text.
        const QList<MessageCacheRow> pending = h.rows();
        QCOMPARE(pending.size(), 1);
        const MessageCacheRow temp = pending.first();
        QVERIFY(temp.clientNonce);
        // Lower-case hex, with the version digit fixed at 4 and the variant digit one of 8, 9, a
        // or b, as a random UUID has them.
        QVERIFY(QRegularExpression("^[0-9a-f]{8}-[0-9a-f]{4}-4[0-9a-f]{3}-[89ab][0-9a-f]{3}-[0-9a-f]{12}$")
                    .match(*temp.clientNonce)
                    .hasMatch());
        // The temporary id is a function of the nonce, so anyone holding the nonce can find the
        // row again. Being negative, it cannot meet a server id, which here starts at 1.
        QCOMPARE(temp.id, tempIdForNonce(*temp.clientNonce));
        QVERIFY(temp.id < 0);
        QCOMPARE(temp.status, QStringLiteral("sending"));
        // The text was given with two spaces on each side and is stored trimmed; the sidebar
        // preview below gets the trimmed form too.
        QCOMPARE(temp.body, std::optional<QString>(QStringLiteral("olá")));
        QCOMPARE(temp.sender, kMe);
        const auto sidebar = awaitTask(h.db->conversationById(kGroup));
        QCOMPARE(sidebar->lastPreview, std::optional<QString>(QStringLiteral("olá")));
        QCOMPARE(sidebar->lastMsgId, std::optional<qint64>()); // never a temporary id
        const QJsonObject body = h.rig.server->requestsTo("/api/send.php").first().json();
        QCOMPARE(body.value("client_nonce").toString(), *temp.clientNonce);
        QVERIFY(!body.contains("client_ts")); // a first send has no client time

        h.rig.clock->advance(1000ms);
        const std::optional<qint64> id = awaitTask(std::move(task));
        QCOMPARE(id, std::optional<qint64>(1));
        const QList<MessageCacheRow> after = h.rows();
        // Still one row: confirmation moves the message from its negative id to 1 rather than
        // adding a second row. The nonce stays, so a later echo can still be matched.
        QCOMPARE(after.size(), 1);
        QCOMPARE(after.first().id, 1);
        QCOMPARE(after.first().status, QStringLiteral("sent"));
        QCOMPARE(after.first().clientNonce, temp.clientNonce);
        // The confirmed row takes the server's time in place of the device's.
        QCOMPARE(after.first().timestamp, h.server().messages.first().value("ts").toInteger());
    }

    void blankTextWritesNothing()
    {
        Harness h;
        // Spaces, a line break and a tab trim down to nothing, so the call completes with no id,
        // before any row or request is made.
        QCOMPARE(awaitTask(h.repo->_sendInternal(kGroup, QStringLiteral(" \n\t "))), std::optional<qint64>());
        QVERIFY(h.rows().isEmpty());
        QCOMPARE(h.requests("/api/send.php"), 0);
    }

    void stampsStrictlyIncrease()
    {
        Harness h;
        // The fake clock does not move between these two calls, so both read the same time T. The
        // first stamp is T and the second must be pushed on to T + 1 ms, or two drafts written in
        // one millisecond would have no order.
        const QDateTime a = h.repo->_carimboDeRascunho();
        const QDateTime b = h.repo->_carimboDeRascunho();
        QCOMPARE(b.toMSecsSinceEpoch() - a.toMSecsSinceEpoch(), 1);
        // 60,000,000 microseconds is one minute. The clock now reads T - 60 s, yet the next stamp
        // is T + 2 ms: it follows the last stamp handed out, not the clock.
        h.rig.clock->setWallMicros(h.rig.clock->nowMicros() - 60000000); // the clock went back
        const QDateTime c = h.repo->_carimboDeRascunho();
        QCOMPARE(c.toMSecsSinceEpoch() - b.toMSecsSinceEpoch(), 1);
    }

    void sendMatrix_data()
    {
        QTest::addColumn<QString>("failure");
        QTest::addColumn<int>("requests"); // -1: the server never sees one
        // The pauses between attempts in milliseconds. {2000, 4000} means three attempts, at 0 s,
        // 2 s and 6 s of fake time; an empty list means a single attempt.
        QTest::addColumn<QList<int>>("waits");
        QTest::addColumn<QString>("status");
        QTest::addColumn<bool>("raises");
        // The server answered, so after the last attempt the message counts as failed and the call
        // raises. The two connection cases below never got an answer, so theirs is queued for
        // later and the call completes without an id.
        QTest::newRow("503 three times") << "503" << 3 << QList<int>{2000, 4000} << "failed" << true;
        // The HTTP stack may itself repeat a request whose kept-alive connection dropped, so
        // the server's count is not the client's.
        QTest::newRow("connection dropped") << "drop" << -1 << QList<int>{2000, 4000} << "queued" << false;
        QTest::newRow("connection refused") << "refused" << -1 << QList<int>{2000, 4000} << "queued" << false;
        // A well-formed refusal is final: repeating it would bring the same answer, so there is
        // one request and no wait.
        QTest::newRow("success false") << "refusal" << 1 << QList<int>{} << "failed" << true;
    }
    void sendMatrix()
    {
        QFETCH(QString, failure);
        QFETCH(int, requests);
        QFETCH(QList<int>, waits);
        QFETCH(QString, status);
        QFETCH(bool, raises);

        Harness h;
        LogCapture log;
        std::shared_ptr<MessagesRepository> repo = h.repo;
        if (failure == "503") {
            // Three times matches the three attempts exactly; with fewer, the last attempt would
            // succeed and the row would end as sent.
            h.rig.server->injectFault("/api/send.php", {.status = 503, .times = 3});
        } else if (failure == "drop") {
            h.rig.server->injectFault("/api/send.php", {.drop = true});
        } else if (failure == "refusal") {
            h.rig.server->handle("/api/send.php", [](const FakeRequest&, FakeServerState&) {
                return FakeResponse::json(QJsonObject{{"success", false}, {"error", "Cota excedida."}});
            });
        } else {
            // Listens once to be given a free port, then closes it, so that the address is valid
            // but nobody answers and the connection is refused.
            QTcpServer probe;
            QVERIFY(probe.listen(QHostAddress::LocalHost));
            const QUrl closed(QStringLiteral("http://127.0.0.1:%1").arg(probe.serverPort()));
            probe.close();
            auto client = std::make_shared<ApiClient>(closed, h.rig.clock, std::vector<std::shared_ptr<HttpInterceptor>>{});
            // The harness's repository stops first, so that only the one using the closed port
            // works on this cache.
            h.repo->dispose();
            repo = h.open(kMe, nullptr, std::make_shared<MessagesApi>(client));
        }

        auto task = repo->_sendInternal(kGroup, QStringLiteral("olá"));
        int failed = 0;
        for (int wait : waits) {
            ++failed;
            QTRY_COMPARE(countLines(log, "[chat] envio falhou (tentativa"), failed);
            if (requests >= 0)
                QCOMPARE(h.requests("/api/send.php"), failed);
            // Stops one millisecond short of the pause. For the first wait the clock moves 1999 ms
            // and the server must still have seen one request; the last millisecond then releases
            // the second.
            h.rig.clock->advance(std::chrono::milliseconds(wait - 1));
            if (requests >= 0)
                QCOMPARE(h.requests("/api/send.php"), failed); // not a millisecond early
            h.rig.clock->advance(1ms);
        }
        // Two layers: the outer one says whether the send completed without raising, the inner one
        // is the id it gave. A queued message is therefore a filled outer value with an empty
        // inner one.
        std::optional<std::optional<qint64>> result;
        const std::exception_ptr error = failureOf(task, &result);
        QCOMPARE(bool(error), raises);
        if (!raises)
            QCOMPARE(*result, std::optional<qint64>());
        // A refusal raises the chat's own exception type, not a bare transport error.
        if (failure == "refusal")
            QVERIFY_THROWS_EXCEPTION(MessageSendException, std::rethrow_exception(error));
        if (requests >= 0)
            QCOMPARE(h.requests("/api/send.php"), requests);
        // The log line belongs to attempts that will be repeated, so there are as many as there
        // are waits: three requests with 503 give two lines, and a refusal gives none.
        QCOMPARE(countLines(log, "[chat] envio falhou (tentativa"), int(waits.size()));
        const QList<MessageCacheRow> rows = h.rows();
        QCOMPARE(rows.size(), 1);
        // Whether it failed or was queued, the message stays under its temporary id, so the text
        // is kept and can be sent again.
        QVERIFY(rows.first().id < 0);
        QCOMPARE(rows.first().status, status);
        QVERIFY(log.has(status == "queued" ? "Sem rede no envio — mensagem foi para a fila offline"
                                           : "Falha no envio de mensagem"));
        if (repo != h.repo)
            repo->dispose();
    }

    void offlineSendWaitsAndLeavesWhenTheNetworkReturns()
    {
        Harness h;
        LogCapture log;
        h.setOnline(false);
        // The call finishes although the clock is not advanced: with the monitor offline there is
        // no attempt and no pause between attempts, and the message goes straight to the queue.
        QCOMPARE(awaitTask(h.repo->_sendInternal(kGroup, QStringLiteral("sem rede"))), std::optional<qint64>());
        QCOMPARE(h.requests("/api/send.php"), 0);
        const MessageCacheRow queued = h.rows().first();
        QCOMPARE(queued.status, QStringLiteral("queued"));

        // Nothing asks for a drain here. The monitor's change alone has to start it.
        h.setOnline(true);
        QTRY_COMPARE(h.requests("/api/send.php"), 1);
        QVERIFY(log.has("[chat] rede voltou — drenando a fila offline"));
        const QJsonObject body = h.rig.server->requestsTo("/api/send.php").first().json();
        QCOMPARE(body.value("client_nonce").toString(), *queued.clientNonce);
        // A resend carries the time the message was written, taken from the stored row, where a
        // first send carries none. The nonce above is the stored one too, so the server can
        // recognise the message if it already has it.
        QCOMPARE(body.value("client_ts").toString(),
                 MessagesApi::formatClientTs(QDateTime::fromMSecsSinceEpoch(queued.timestamp, Qt::LocalTime)));
        QTRY_COMPARE(h.rows().size(), 1);
        QTRY_COMPARE(h.rows().first().status, QStringLiteral("sent"));
        QCOMPARE(h.rows().first().clientNonce, queued.clientNonce);
        // The temporary row was replaced, not copied.
        QVERIFY(!h.row(queued.id));
        QCOMPARE(h.server().messages.size(), 1);
    }

    void clearingOfflineDataKeepsAQueuedMessageThatLeavesOnce()
    {
        Harness h;
        // A confirmed row beside the queued one shows that the clearing does remove messages;
        // without it, a clear that did nothing would pass.
        h.put(ownRow(900, "sent", "n-confirmed"));
        h.setOnline(false);
        QCOMPARE(awaitTask(h.repo->_sendInternal(kGroup, QStringLiteral("escrito sem rede"))), std::optional<qint64>());
        // The queued message is written after the confirmed row, and its id is not known
        // beforehand because it comes from a fresh nonce.
        const qint64 queuedId = h.rows().last().id;
        QCOMPARE(h.row(queuedId)->status, QStringLiteral("queued"));

        awaitTask(OfflineData::clear(h.db));
        QVERIFY(!h.row(900));
        QCOMPARE(h.row(queuedId)->status, QStringLiteral("queued"));

        h.setOnline(true);
        QTRY_COMPARE(h.requests("/api/send.php"), 1);
        QTRY_COMPARE(h.rows().size(), 1);
        QTRY_COMPARE(h.rows().first().status, QStringLiteral("sent"));
        // Two more reasons to drain, one direct and one from the server being reachable, followed
        // by the turns they queued. The message has already left, so the count must stay at one.
        awaitTask(h.repo->flushOutbox());
        h.repo->onServerReachable();
        kova::test::runQueuedTurns();
        QCOMPARE(h.requests("/api/send.php"), 1);
        QCOMPARE(h.server().messages.size(), 1);
        QCOMPARE(h.server().messages.first().value("message").toString(), QStringLiteral("escrito sem rede"));
    }

    void serverReachableAgainDrainsTheOutbox()
    {
        // The device's link never went down; only the server was unreachable.
        Harness h;
        LogCapture log;
        h.rig.server->injectFault("/api/send.php", {.drop = true});
        auto task = h.repo->_sendInternal(kGroup, QStringLiteral("olá"));
        for (int failed = 1; failed <= 2; ++failed) {
            QTRY_COMPARE(countLines(log, "[chat] envio falhou"), failed);
            // 2000 ms after the first failure and 4000 ms after the second, the same pauses as in
            // sendMatrix. The third attempt then fails and the message goes to the queue.
            h.rig.clock->advance(std::chrono::milliseconds(2000 * failed));
        }
        QCOMPARE(awaitTask(std::move(task)), std::optional<qint64>());
        QCOMPARE(h.rows().first().status, QStringLiteral("queued"));
        // The dropping fault has no count and so lasts until it is cleared. Cleared before the
        // drain is asked for, or the resend would meet it again.
        h.rig.server->clearFaults();

        h.repo->onServerReachable();
        QTRY_COMPARE(h.rows().size(), 1);
        QTRY_COMPARE(h.rows().first().status, QStringLiteral("sent"));
        QCOMPARE(h.server().messages.size(), 1);
    }

    void drainPausesAtTheFirstRowStillQueued()
    {
        Harness h;
        LogCapture log;
        h.setOnline(false);
        awaitTask(h.repo->_sendInternal(kGroup, QStringLiteral("A")));
        awaitTask(h.repo->_sendInternal(kGroup, QStringLiteral("B")));
        const QList<MessageCacheRow> before = h.rows();
        QCOMPARE(before.size(), 2);

        // The pass tries A, finds it still queued afterwards and stops there. Going on to B would
        // be pointless without a network, and could let B overtake A if the network came back in
        // between.
        awaitTask(h.repo->flushOutbox());
        QVERIFY(log.has("[chat] drenando fila offline: 2 item(ns)"));
        QVERIFY(log.has("[chat] fila offline ainda sem rede — pausando"));
        QCOMPARE(h.requests("/api/send.php"), 0);
        QCOMPARE(h.rows(), before); // A written again as it was, B untouched
    }

    void drainIsSingleFlight()
    {
        Harness h;
        h.setOnline(false);
        awaitTask(h.repo->_sendInternal(kGroup, QStringLiteral("A")));
        // Keeps the first drain inside its request, so that the second ask surely comes while a
        // pass is running.
        h.rig.server->injectFault("/api/send.php", {.delay = 1000ms, .times = 1});
        h.monitor->blockSignals(true); // go online without the monitor's own drain
        h.setOnline(true);
        h.monitor->blockSignals(false);

        auto first = h.repo->flushOutbox();
        QTRY_COMPARE(h.requests("/api/send.php"), 1);
        auto second = h.repo->flushOutbox();
        QVERIFY(second.isReady()); // returned at once
        h.rig.clock->advance(1000ms);
        awaitTask(std::move(first));
        // Still one: whatever the second ask led to, the row was no longer queued and was not sent
        // twice.
        QCOMPARE(h.requests("/api/send.php"), 1);
        QCOMPARE(h.rows().first().status, QStringLiteral("sent"));
    }

    // An ask that comes while a pass runs is not lost: the pass may already have paused at a
    // row (the server was away), and the ask says it is back. One more pass follows, once,
    // however many asks came meanwhile.
    void drainAskedDuringAPassRunsOnceMoreAfterIt()
    {
        // Stands in for the cache: the steps below read and change this map, so the drain's own
        // logic is tested without a database or a server.
        QHash<qint64, QString> status{{1, QStringLiteral("queued")}, {2, QStringLiteral("queued")}};
        int resends = 0;
        bool serverUp = false;
        bool asksReturnedAtOnce = false;
        // Declared before the steps because the resend step calls back into it. The pointer is
        // filled only after the steps are complete, and before the first run.
        std::unique_ptr<OutboxDrain> drain;
        OutboxDrain::Steps steps;
        // Reads the map afresh on each call, so a second pass sees what the first one changed:
        // rows already "sent" are left out, and row 1 comes before row 2.
        steps.queued = [&]() -> QCoro::Task<QList<MessageCacheRow>> {
            QList<MessageCacheRow> rows;
            for (qint64 id : {1, 2}) {
                if (status.value(id) != QLatin1String("queued"))
                    continue;
                MessageCacheRow row;
                row.id = id;
                row.status = status.value(id);
                rows.append(row);
            }
            co_return rows;
        };
        steps.owned = [](const MessageCacheRow&) { return true; };
        steps.resend = [&](MessageCacheRow row) -> QCoro::Task<> {
            if (++resends == 1) {
                // While the first row is under way the server comes back, twice over.
                serverUp = true;
                QCoro::Task<> again = drain->run();
                QCoro::Task<> andAgain = drain->run();
                asksReturnedAtOnce = again.isReady() && andAgain.isReady();
                // Returns with row 1 still "queued" although the server is now up. The reread step
                // then shows the drain an unsent row, so this pass pauses before row 2 and only
                // another pass can deliver them.
                co_return; // this attempt still met the server away
            }
            if (serverUp)
                status[row.id] = QStringLiteral("sent");
            co_return;
        };
        // The drain judges an attempt by the row's stored status afterwards, not by what the
        // resend returned, so this must report the map's present value.
        steps.reread = [&](qint64 id) -> QCoro::Task<std::optional<MessageCacheRow>> {
            MessageCacheRow row;
            row.id = id;
            row.status = status.value(id);
            co_return std::optional<MessageCacheRow>(row);
        };
        steps.stopped = [] { return false; };
        drain = std::make_unique<OutboxDrain>(std::move(steps));

        awaitTask(drain->run());
        // The two asks made from inside the pass had to finish at once. Had they waited for the
        // running pass, that pass would have been waiting for itself.
        QVERIFY(asksReturnedAtOnce);
        QCOMPARE(resends, 3); // the paused pass's one attempt, then both rows once each
        QCOMPARE(status.value(1), QStringLiteral("sent"));
        QCOMPARE(status.value(2), QStringLiteral("sent"));
    }

    void onlyTheUsersOwnRowsAreResent()
    {
        Harness h;
        // Another account's queued message left on this device, and one of ours without a
        // nonce: neither is sent, and neither holds up the row after them.
        QVariantMap other = ownRow(-10, "queued", "n-other", 1000);
        // Has the earliest time of the three rows, so it stands at the head of the queue, and a
        // drain that paused on it would never reach ours.
        other.insert("sender", "ana");
        h.put(other);
        QVariantMap noNonce = ownRow(-11, "queued", QString(), 2000);
        // Inserts a real null over the empty text given above, so the column holds no nonce at
        // all.
        noNonce.insert("client_nonce", QVariant());
        h.put(noNonce);
        h.put(ownRow(-12, "queued", "n-mine", 3000));

        awaitTask(h.repo->flushOutbox());
        const QList<FakeRequest> sent = h.rig.server->requestsTo("/api/send.php");
        QCOMPARE(sent.size(), 1);
        QCOMPARE(sent.first().json().value("client_nonce").toString(), QStringLiteral("n-mine"));
        QCOMPARE(h.row(-10)->status, QStringLiteral("queued"));
        // The two skipped rows end differently: the other account's is left as it was for its
        // owner, while ours without a nonce is marked failed, so it does not come up again in each
        // drain.
        QCOMPARE(h.row(-11)->status, QStringLiteral("failed"));
        QVERIFY(!h.row(-12));

        // retry leaves another user's row alone too.
        QVariantMap failedOther = ownRow(-13, "failed", "n-other-2");
        failedOther.insert("sender", "ana");
        h.put(failedOther);
        awaitTask(h.repo->retry(-13));
        QCOMPARE(h.requests("/api/send.php"), 1);
    }

    void retryAndDiscard()
    {
        Harness h;
        h.put(ownRow(-20, "sent", "n-sent"));
        h.put(ownRow(-21, "delivered", "n-delivered"));
        // A delivered message and an id that does not exist: both calls complete quietly and send
        // nothing, so a late tap on retry cannot send a message twice.
        awaitTask(h.repo->retry(-21));
        awaitTask(h.repo->retry(404));
        QCOMPARE(h.requests("/api/send.php"), 0);

        h.put(ownRow(-22, "failed", "n-failed"));
        awaitTask(h.repo->retry(-22));
        QCOMPARE(h.requests("/api/send.php"), 1);
        QVERIFY(!h.row(-22));

        // Discarding is not limited to failed rows: this one is delivered, and it is removed from
        // the cache.
        awaitTask(h.repo->discard(-21));
        QVERIFY(!h.row(-21));
    }

    void mediaSendAndResend()
    {
        Harness h;
        QTemporaryDir dir;
        const QString path = dir.filePath("video.mp4");
        {
            // The inner scope closes the file before the send, so its 2048 bytes are on disk when
            // its size is read.
            QFile f(path);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write(QByteArray(2048, 'v'));
        }
        h.setOnline(false);
        QCOMPARE(awaitTask(h.repo->sendVideo(kGroup, "video.mp4", path, "video/mp4", std::nullopt, std::nullopt,
                                             QStringLiteral("  férias "))),
                 std::optional<qint64>());
        const MessageCacheRow queued = h.rows().first();
        // A video is stored with the type "file" and told apart by its MIME type, which is also
        // why its resend announces itself as a file.
        QCOMPARE(queued.msgType, QStringLiteral("file"));
        QCOMPARE(queued.fileMime, std::optional<QString>("video/mp4"));
        QCOMPARE(queued.fileSize, std::optional<qint64>(2048));
        QCOMPARE(queued.caption, std::optional<QString>("férias"));
        // The row keeps the path, not the bytes. The resend reads the file again, so the message
        // depends on the file staying where it is until it has been sent.
        QCOMPARE(queued.localPath, std::optional<QString>(path));

        h.setOnline(true);
        QTRY_VERIFY(!h.row(queued.id));
        const QList<FakeRequest> starts = h.rig.server->requestsTo("/api/upload_chunk.php");
        QCOMPARE(starts.first().json().value("kind").toString(), QStringLiteral("file")); // a video resends as a file
        const MessageCacheRow sent = h.rows().first();
        QCOMPARE(sent.status, QStringLiteral("sent"));
        // The path survives confirmation, so the sender's own copy can still be opened without a
        // download.
        QCOMPARE(sent.localPath, std::optional<QString>(path));
        QCOMPARE(h.server().filesById.value(sent.id).bytes, QByteArray(2048, 'v'));

        // A queued media row whose file is gone fails for good.
        QVariantMap lost = ownRow(-30, "queued", "n-lost");
        lost.insert("msg_type", "image");
        lost.insert("local_path", dir.filePath("gone.jpg"));
        h.put(lost);
        try {
            // Unlike a missing network, a missing file cannot mend itself. The resend raises and
            // the row leaves the queue as "failed", so later drains pass it by.
            awaitTask(h.repo->retry(-30));
            QFAIL("the resend should fail");
        } catch (const AppException& e) {
            QCOMPARE(e.message(), QStringLiteral("Arquivo local indisponível para reenvio."));
        }
        QCOMPARE(h.row(-30)->status, QStringLiteral("failed"));
    }

    void killedMidSendIsResentOnceAtTheNextStart()
    {
        Harness h;
        // The server stores the message but its reply never arrives: the process dies first.
        h.rig.server->injectFault("/api/send.php", {.delay = 600000ms, .times = 1});
        // Kept in a variable and never awaited: its reply is ten minutes of fake time away, and
        // the test advances only 12 seconds in all.
        auto lost = h.repo->_sendInternal(kGroup, QStringLiteral("olá"));
        QTRY_COMPARE(h.server().messages.size(), 1);
        QCOMPARE(h.rows().first().status, QStringLiteral("sending"));
        // Plays the death of the process: the row stays "sending" in the file, with nobody left to
        // finish it.
        h.repo->dispose();

        // The next start: a new cache connection over the same file and a new repository.
        auto db = std::shared_ptr<AppDatabase>(abrirBancoDoApp(h.rig.folders, h.rig.clock));
        auto restarted = h.open(kMe, db);
        // Read through the old connection, before the new repository's resend replaces the row;
        // both connections look at the same file.
        const qint64 tempId = h.rows().first().id;
        // First half of recovery: the sweep turns the interrupted "sending" row into "failed" at
        // once, without waiting for the clock.
        QTRY_COMPARE(awaitTask(db->messageById(tempId))->status, QStringLiteral("failed"));
        // Second half: the resend comes only after a start-up delay, which 2000 ms is enough to
        // pass.
        h.rig.clock->advance(2000ms);
        QTRY_VERIFY(!awaitTask(db->messageById(tempId)));
        const QList<MessageCacheRow> rows = awaitTask(db->messagesPage(kGroup, 10));
        QCOMPARE(rows.size(), 1);
        // The server had stored the message as 1 the first time. The resend carries the same nonce
        // and gets the same id back instead of creating message 2.
        QCOMPARE(rows.first().id, 1);
        QCOMPARE(rows.first().status, QStringLiteral("sent"));
        QCOMPARE(h.requests("/api/send.php"), 2); // the lost one and one resend
        // Well past any further delay, to show that the resend happens once and does not repeat.
        h.rig.clock->advance(10000ms);
        QCOMPARE(h.requests("/api/send.php"), 2);
        QCOMPARE(h.server().messages.size(), 1); // the server holds it once
        restarted->dispose();
    }

    void disposalWithinTheStartUpDelayCancelsTheResends()
    {
        Harness h;
        h.put(ownRow(-40, "sending", "n-stale"));
        h.put(ownRow(-41, "queued", "n-queued"));
        // A second repository over the same cache. The harness's own has already done its sweep,
        // so the change of row -40 to "failed" is this one's work.
        auto repo = h.open();
        QTRY_COMPARE(h.row(-40)->status, QStringLiteral("failed"));
        repo->dispose();
        // More than twice the start-up delay. Neither the interrupted row nor the queued one may
        // leave, so both must hang on the timer that dispose() cancels.
        h.rig.clock->advance(5000ms);
        QCOMPARE(h.requests("/api/send.php"), 0);
    }

    // A run killed between the recovery sweep and the resend leaves its interrupted send
    // "failed": the next start still resends it, once, while a row that an earlier run saw
    // refused stays failed. Once resent, later starts leave it alone.
    void killedWithinTheStartUpDelayIsResentByTheNextStart()
    {
        Harness h;
        h.put(ownRow(-40, "sending", "n-interrupted"));
        // This row is "failed" from the beginning, as after a refusal. Once the sweep has run,
        // both rows read "failed", so the status alone cannot tell the next start which one was
        // interrupted.
        h.put(ownRow(-41, "failed", "n-refused"));
        auto killed = h.open();
        QTRY_COMPARE(h.row(-40)->status, QStringLiteral("failed"));
        killed->dispose();
        h.rig.clock->advance(5000ms);
        QCOMPARE(h.requests("/api/send.php"), 0);

        auto db = std::shared_ptr<AppDatabase>(abrirBancoDoApp(h.rig.folders, h.rig.clock));
        auto next = h.open(kMe, db);
        // The delay must not be advanced before the sweep is over, or the time could pass before
        // the resend was scheduled.
        QTRY_VERIFY(next->recoverySweep().isFinished());
        h.rig.clock->advance(2000ms);
        QTRY_VERIFY(!awaitTask(db->messageById(-40)));
        QTRY_COMPARE(h.requests("/api/send.php"), 1);
        QCOMPARE(h.server().messages.size(), 1);
        QCOMPARE(h.server().messages.first().value("client_nonce").toString(), QStringLiteral("n-interrupted"));
        QCOMPARE(awaitTask(db->messageById(-41))->status, QStringLiteral("failed"));
        next->dispose();

        // A third start over the same cache: the interrupted send has been dealt with, and 5000 ms
        // pass without another request.
        auto later = h.open(kMe, db);
        QTRY_VERIFY(later->recoverySweep().isFinished());
        h.rig.clock->advance(5000ms);
        QCOMPARE(h.requests("/api/send.php"), 1);
        later->dispose();
    }

    // --- Receiving ---------------------------------------------------------------------

    void echoBeforeTheReplyGivesOneRow()
    {
        Harness h;
        h.rig.server->injectFault("/api/send.php", {.delay = 1000ms, .times = 1});
        auto task = h.repo->_sendInternal(kGroup, QStringLiteral("olá"));
        QTRY_COMPARE(h.server().messages.size(), 1);
        // A copy of what the server stored, nonce included. The nonce is what links the echo to
        // the temporary row, since the client does not know the server's id yet.
        QJsonObject stored = h.server().messages.first();

        // The server's echo of the message, before the reply to the send.
        emit h.events->events(messageEvent(stored));
        QTRY_COMPARE(h.rows().first().status, QStringLiteral("sent"));
        QCOMPARE(h.rows().size(), 1);
        QVERIFY(h.rows().first().id < 0); // it landed on the temporary row

        h.rig.clock->advance(1000ms);
        // The reply arrives when the row already says "sent". It still has to move the row from
        // its negative id to 1.
        QCOMPARE(awaitTask(std::move(task)), std::optional<qint64>(1));
        emit h.events->events(messageEvent(stored)); // and once more after it
        QTRY_COMPARE(h.rows().size(), 1);
        // Lets the time for batching acknowledgements pass, so that the absence of a delivery
        // request below means something.
        h.rig.clock->advance(1000ms);
        QCOMPARE(h.rows().size(), 1);
        QCOMPARE(h.rows().first().id, 1);
        QCOMPARE(h.requests("/api/mark_delivered.php"), 0); // one's own message is not acknowledged
    }

    void readReceiptBeforeTheReplyEndsRead()
    {
        Harness h;
        h.rig.server->injectFault("/api/send.php", {.delay = 1000ms, .times = 1});
        auto task = h.repo->_sendInternal(kGroup, QStringLiteral("olá"));
        QTRY_COMPARE(h.server().messages.size(), 1);
        // Message 1 is not in the cache yet: the row is still under its temporary id. The receipt
        // therefore waits and is applied when the reply gives the row its id, which would
        // otherwise leave it at "sent".
        awaitTask(h.repo->applyReceiptStatus(1, "read", false));
        awaitTask(h.repo->applyReceiptStatus(1, "delivered", false)); // weaker: the read stays
        h.rig.clock->advance(1000ms);
        QCOMPARE(awaitTask(std::move(task)), std::optional<qint64>(1));
        QCOMPARE(h.row(1)->status, QStringLiteral("read"));
    }

    void receiptsOnlyRaise_data()
    {
        QTest::addColumn<QString>("sender");
        QTest::addColumn<QString>("stored");
        QTest::addColumn<QString>("receipt");
        QTest::addColumn<QString>("result");
        QTest::newRow("sent to delivered") << kMe << "sent" << "delivered" << "delivered";
        QTest::newRow("sent to read") << kMe << "sent" << "read" << "read";
        QTest::newRow("read stays read") << kMe << "read" << "delivered" << "read";
        // A failed message never reached the server under this row, so no receipt may turn it into
        // one that was read.
        QTest::newRow("failed stays failed") << kMe << "failed" << "read" << "failed";
        // The sender is compared without regard to case, so "EU" counts as the user "eu".
        QTest::newRow("own, other case") << "EU" << "sent" << "read" << "read";
        // Receipts speak of one's own messages. One that names somebody else's changes neither the
        // status nor the played flag.
        QTest::newRow("another sender's") << "ana" << "sent" << "read" << "sent";
    }
    void receiptsOnlyRaise()
    {
        QFETCH(QString, sender);
        QFETCH(QString, stored);
        QFETCH(QString, receipt);
        QFETCH(QString, result);
        Harness h;
        QVariantMap row = ownRow(50, stored, "n-50");
        row.insert("sender", sender);
        // The played flag belongs to voice messages, so the row is made one; the last argument of
        // the receipt below sets that flag.
        row.insert("msg_type", "audio");
        h.put(row);
        awaitTask(h.repo->applyReceiptStatus(50, receipt, true));
        QCOMPARE(h.row(50)->status, result);
        // Independent of the status: the flag is set even in the cases where the status stays as
        // it was, such as "read" and "failed".
        QCOMPARE(h.row(50)->audioPlayed, sender != "ana"); // "played" comes with a receipt for one's own message
    }

    void pendingReceiptsKeepTheStrongest()
    {
        Harness h;
        // Id 60 gets the weaker receipt first and id 61 the stronger one first. Both must end at
        // "read", so the waiting entry is raised and not just replaced by the latest.
        awaitTask(h.repo->applyReceiptStatus(60, "delivered", false));
        awaitTask(h.repo->applyReceiptStatus(60, "read", false));
        awaitTask(h.repo->applyReceiptStatus(61, "read", false));
        awaitTask(h.repo->applyReceiptStatus(61, "delivered", false));
        // The rows arrive by event; the waiting receipts land with them.
        for (qint64 id : {60, 61})
            awaitTask(h.repo->persistirEventoWs(
                messageEvent({{"id", id}, {"conversation_id", kGroup}, {"sender", kMe}, {"message", "x"}})));
        QCOMPARE(h.row(60)->status, QStringLiteral("read"));
        QCOMPARE(h.row(61)->status, QStringLiteral("read"));
    }

    void receiptsWaitingForAbsentMessagesAreBounded()
    {
        // Receipts for messages this cache does not hold (another device's, a conversation
        // never opened) do not gather for the whole session: past the cap the longest
        // waiting go, and none waits beyond its time; within both, the strongest lands.
        Harness h;
        awaitTask(h.repo->applyReceiptStatus(70, "read", false));
        // Only the receipt for 70 is waiting at this point, so it alone grows 11 minutes old; the
        // ones that follow are fresh when their messages arrive.
        h.rig.clock->advance(11min);
        awaitTask(h.repo->applyReceiptStatus(71, "delivered", false));
        awaitTask(h.repo->applyReceiptStatus(71, "read", false));
        // A thousand receipts after the one for 71. With 70 out of time, 71, these and 72 make
        // 1002, and 71 is the longest waiting, so it is the first to give way.
        for (qint64 id = 1000; id < 2000; ++id)
            awaitTask(h.repo->applyReceiptStatus(id, "delivered", false));
        awaitTask(h.repo->applyReceiptStatus(72, "read", false));
        for (qint64 id : {70, 71, 72, 1999})
            awaitTask(h.repo->persistirEventoWs(
                messageEvent({{"id", id}, {"conversation_id", kGroup}, {"sender", kMe}, {"message", "x"}})));
        // An own message arriving without a status is stored as "sent", so "sent" here means that
        // no waiting receipt was applied.
        QCOMPARE(h.row(70)->status, QStringLiteral("sent"));  // waited too long
        QCOMPARE(h.row(71)->status, QStringLiteral("sent"));  // gave way to later ones
        QCOMPARE(h.row(72)->status, QStringLiteral("read"));
        QCOMPARE(h.row(1999)->status, QStringLiteral("delivered"));
    }

    void aReceiptRacingItsMessageIsNotLost()
    {
        // The receipt's lookup goes out before the message's write: it finds nothing and
        // waits, and the write applies it.
        Harness h;
        // Both calls are started before either is awaited; awaiting the receipt first would close
        // the very gap this test is about.
        auto receipt = h.repo->applyReceiptStatus(88, "read", false);
        auto event = h.repo->persistirEventoWs(
            messageEvent({{"id", 88}, {"conversation_id", kGroup}, {"sender", kMe}, {"message", "x"}}));
        awaitTask(std::move(receipt));
        awaitTask(std::move(event));
        QCOMPARE(h.row(88)->status, QStringLiteral("read"));
    }

    // The repository's own subscription and the event router ask for the same event within
    // one emission, in either order: the later call joins the write under way and
    // completes with it, once the row is stored.
    void aMessageEventAskedForTwiceJoinsOneWrite_data()
    {
        QTest::addColumn<bool>("askedFirst");
        QTest::newRow("heard, then asked for") << false;
        QTest::newRow("asked for, then heard") << true;
    }
    void aMessageEventAskedForTwiceJoinsOneWrite()
    {
        QFETCH(bool, askedFirst);
        Harness h;
        const QJsonObject event = messageEvent({{"id", 40}, {"conversation_id", kGroup}, {"sender", "bia"}, {"message", "oi"}});
        // Optional because the task is created at one of two places, before or after the emission,
        // and a task cannot be created empty and filled later by starting it twice.
        std::optional<QCoro::Task<>> asked;
        if (askedFirst)
            asked.emplace(h.repo->persistirEventoWs(event));
        emit h.events->events(event);
        if (!askedFirst)
            asked.emplace(h.repo->persistirEventoWs(event));
        // The second ask must not report success early: a caller that reads the row after awaiting
        // has to find it there.
        QVERIFY(!asked->isReady()); // the write lands one turn later
        awaitTask(std::move(*asked));
        QVERIFY(h.row(40));
        QCOMPARE(h.row(40)->body, std::optional<QString>("oi"));
        QCOMPARE(h.rows().size(), 1);

        // A different event of the same turn is a write of its own.
        const QJsonObject other = messageEvent({{"id", 41}, {"conversation_id", kGroup}, {"sender", "bia"}, {"message", "oi"}});
        // The repeated event 40 and the new event 41 share one turn. Awaiting 41 must wait for its
        // own write, not for the one of 40 that was already under way.
        emit h.events->events(event);
        emit h.events->events(other);
        awaitTask(h.repo->persistirEventoWs(other));
        QVERIFY(h.row(41));
        QCOMPARE(h.rows().size(), 2);
    }

    // Events that share what identifies a message (its id, conversation, sender, time) but
    // differ in anything else are writes of their own, in arrival order: none joins the
    // other's write, whether asked for in the same turn or while the other is under way.
    void eventsAlikeButNotEqualAreWrittenEach_data()
    {
        QTest::addColumn<QJsonObject>("first");
        QTest::addColumn<QJsonObject>("second");
        QTest::addColumn<QString>("body");     // the stored text after both
        QTest::addColumn<QString>("fileName"); // the stored file name after both (empty: none)
        // Id, conversation, sender and time are identical in each pair, so a join decided by these
        // alone would drop the second event's text or file name.
        const QJsonObject same{{"id", 60}, {"conversation_id", kGroup}, {"sender", "bia"}, {"ts", 1700000000000LL}};
        QJsonObject before = same;
        before.insert("message", "antes");
        QJsonObject after = same;
        after.insert("message", "depois");
        QJsonObject withFile = after;
        withFile.insert("file_name", "a.pdf");
        QTest::newRow("another text") << messageEvent(before) << messageEvent(after) << "depois" << "";
        QTest::newRow("one more field") << messageEvent(after) << messageEvent(withFile) << "depois" << "a.pdf";
        QTest::newRow("another event name") << messageEvent(before, "msg:new") << messageEvent(after, "message:new")
                                            << "depois" << "";
        // The message is the same kind of change as above, but the envelope also has a field
        // beside "event" and "data", so the comparison covers the whole event.
        QTest::newRow("another shape") << messageEvent(before)
                                       << QJsonObject{{"event", "message:new"}, {"data", after}, {"_seq", 3}} << "depois"
                                       << "";
    }
    void eventsAlikeButNotEqualAreWrittenEach()
    {
        QFETCH(QJsonObject, first);
        QFETCH(QJsonObject, second);
        QFETCH(QString, body);
        QFETCH(QString, fileName);
        // Empty text in the data table stands for no file name, which the row holds as an empty
        // optional and not as an empty string.
        const std::optional<QString> file = fileName.isEmpty() ? std::nullopt : std::optional<QString>(fileName);
        Harness h;
        // One turn, heard and asked for.
        emit h.events->events(first);
        emit h.events->events(second);
        // Each event has by now been both emitted and asked for, four requests in one turn. They
        // must come down to two writes in order, with the second one's content on top.
        auto askedFirst = h.repo->persistirEventoWs(first);
        auto askedSecond = h.repo->persistirEventoWs(second);
        awaitTask(std::move(askedFirst));
        awaitTask(std::move(askedSecond));
        QCOMPARE(h.row(60)->body, std::optional<QString>(body));
        QCOMPARE(h.row(60)->fileName, file);
        QCOMPARE(h.rows().size(), 1);

        // The first again, then the second while the first's write is under way.
        auto again = h.repo->persistirEventoWs(first);
        // This write would put "antes" back in three of the four cases. The second event starts
        // while it is pending and must still land after it.
        QVERIFY(!again.isReady());
        awaitTask(h.repo->persistirEventoWs(second));
        awaitTask(std::move(again));
        QCOMPARE(h.row(60)->body, std::optional<QString>(body));
        QCOMPARE(h.row(60)->fileName, file);
    }

    // The time an event carries, in each form the server writes it, is stored to the
    // second; an event without a readable time is stored at the server's now.
    void anEventsTime_data()
    {
        QTest::addColumn<QJsonObject>("time");
        QTest::addColumn<qint64>("stored"); // -1: the server's now, to the second
        QTest::newRow("milliseconds") << QJsonObject{{"ts", 1800000000123LL}} << 1800000000000LL;
        QTest::newRow("seconds") << QJsonObject{{"ts_unix", 1800000000}} << 1800000000000LL;
        QTest::newRow("seconds as text") << QJsonObject{{"ts", "1800000000"}} << 1800000000000LL;
        // Rounds down, not to the nearest: 1800000000999 ms becomes 1800000000000, although the
        // next second is only 1 ms away.
        QTest::newRow("milliseconds as text") << QJsonObject{{"timestamp", "1800000000999"}} << 1800000000000LL;
        // A null under the first key does not settle the matter; the search goes on to the next
        // key.
        QTest::newRow("null, then seconds") << QJsonObject{{"ts", QJsonValue::Null}, {"ts_unix", 1800000000}}
                                            << 1800000000000LL;
        // Both values are readable, so only the order of the keys decides: "ts" comes before
        // "timestamp".
        QTest::newRow("first key wins") << QJsonObject{{"ts", 1800000000}, {"timestamp", 1700000000}} << 1800000000000LL;
        QTest::newRow("date text") << QJsonObject{{"ts", "2027-01-15T08:00:00Z"}} << 1800000000000LL;
        // Eight o'clock at +02:00 is six o'clock UTC, 7200 seconds before the row above:
        // 1800000000 - 7200 = 1799992800.
        QTest::newRow("date text with offset") << QJsonObject{{"ts", "2027-01-15T08:00:00+02:00"}} << 1799992800000LL;
        QTest::newRow("none") << QJsonObject{} << qint64(-1);
        QTest::newRow("unreadable") << QJsonObject{{"ts", "ontem"}} << qint64(-1);
        // A number can be read but still be no usable time; it is treated like a missing one
        // instead of being stored far in the future.
        QTest::newRow("out of range") << QJsonObject{{"ts", 9000000000000000LL}} << qint64(-1);
    }
    void anEventsTime()
    {
        QFETCH(QJsonObject, time);
        QFETCH(qint64, stored);
        Harness h;
        // In microseconds, with a fraction on purpose: 1750000000456789 is 1750000000456 ms, and
        // an event without a time must be stored as 1750000000000.
        h.rig.clock->setWallMicros(1750000000456789LL);
        QJsonObject message{{"id", 61}, {"conversation_id", kGroup}, {"sender", "bia"}, {"message", "oi"}};
        for (auto it = time.begin(); it != time.end(); ++it)
            message.insert(it.key(), it.value());
        awaitTask(h.repo->persistirEventoWs(messageEvent(message)));
        QCOMPARE(h.row(61)->timestamp, stored >= 0 ? stored : 1750000000000LL);
    }

    void eventShapes()
    {
        Harness h;
        // "message" without "data": the event itself, without its "type".
        awaitTask(h.repo->persistirEventoWs(
            {{"type", "message"}, {"id", 7}, {"conversation_id", 3}, {"sender", "ana"}, {"message", "oi"}}));
        QCOMPARE(h.row(7)->conversationId, 3);
        QCOMPARE(h.row(7)->body, std::optional<QString>("oi"));
        // "message:new" without a "data" map, and other events, are ignored.
        awaitTask(h.repo->persistirEventoWs({{"event", "message:new"}, {"id", 8}, {"conversation_id", 3}}));
        // Stored rows 8 and 9 are looked for afterwards: an ignored event completes normally, so
        // only the missing rows show that it was ignored.
        awaitTask(h.repo->persistirEventoWs({{"event", "receipt:status"}, {"data", QJsonObject{{"id", 9}}}}));
        QVERIFY(!h.row(8));
        QVERIFY(!h.row(9));
        // A direct message addressed to "EU": stored under the direct conversation with the sender.
        awaitTask(h.repo->persistirEventoWs(messageEvent(
            {{"id", 10}, {"conversation_id", 0}, {"peer", "EU"}, {"sender", "ana"}, {"message", "olá"}})));
        // Conversation 0 names no real conversation. Since the peer is the user himself, the other
        // party is the sender, and the id is computed from that name.
        QCOMPARE(h.row(10)->conversationId, dmConversationId(u"ana"));
        // A direct message without any other party is ignored.
        awaitTask(h.repo->persistirEventoWs(messageEvent({{"id", 11}, {"sender", kMe}, {"message", "?"}})));
        QVERIFY(!h.row(11));
    }

    void eventsKeepWhatTheyDoNotCarry()
    {
        Harness h;
        QVariantMap row = ownRow(70, "read", "n-70");
        row.insert("msg_type", "image");
        row.insert("file_name", "a.jpg");
        row.insert("my_reaction", "👍");
        row.insert("reactions", "[{\"count\":1,\"emoji\":\"👍\"}]");
        row.insert("is_read", true);
        h.put(row);
        // A copy taken before the event, as the row in the cache is about to be written again.
        const MessageCacheRow before = *h.row(70);

        // A replayed event carrying almost nothing.
        awaitTask(h.repo->persistirEventoWs(messageEvent({{"id", 70}, {"conversation_id", kGroup}, {"sender", kMe}})));
        const MessageCacheRow after = *h.row(70);
        QCOMPARE(after.msgType, QStringLiteral("image"));
        // The event has no text, and its absence must not be taken as an empty message: the stored
        // "texto" stays.
        QCOMPARE(after.body, before.body);
        QCOMPARE(after.fileName, before.fileName);
        QCOMPARE(after.timestamp, before.timestamp);
        QCOMPARE(after.status, QStringLiteral("read")); // never lowered
        QCOMPARE(after.myReaction, before.myReaction);
        QCOMPARE(after.reactionsJson, before.reactionsJson);
        QCOMPARE(after.isRead, true);
        QCOMPARE(after.clientNonce, before.clientNonce);
    }

    // One column at a time, over a stored row holding every column: an event writes what
    // it carries (null included) and leaves the rest as stored; the local favourite and
    // played flags are never an event's to write. The stored JSON texts are compared byte for
    // byte: a reaction and a link preview keep their keys in their own order.
    void anEventOverAStoredRow_data()
    {
        QTest::addColumn<QString>("field");     // the row's member
        QTest::addColumn<QJsonObject>("carried"); // the event's message, beyond its id and conversation
        QTest::addColumn<QJsonValue>("expected"); // undefined: the stored value
        // Undefined marks "as stored" and is distinct from null, which is a real expectation in
        // the rows where an event clears a column.
        const QJsonValue kept(QJsonValue::Undefined);
        const auto row = [](const char* name, const char* field, QJsonObject carried, QJsonValue expected) {
            QTest::newRow(name) << QString::fromLatin1(field) << carried << expected;
        };
        // "preview" is a shortened text, not the message, so an event holding only that must leave
        // the stored body alone.
        row("body kept", "body", {{"preview", "prévia"}}, kept);
        row("body", "body", {{"message", "novo"}}, "novo");
        row("body as text", "body", {{"text", "novo"}}, "novo");
        row("type kept", "msgType", {}, kept);
        // The rows use both spellings of the keys, such as msgType here and file_size below,
        // because events may carry either.
        row("type", "msgType", {{"msgType", "file"}}, "file");
        row("file name kept", "fileName", {}, kept);
        row("file name cleared", "fileName", {{"file_name", QJsonValue::Null}}, QJsonValue::Null);
        row("mime kept", "fileMime", {}, kept);
        row("mime", "fileMime", {{"fileMime", "image/png"}}, "image/png");
        row("size kept", "fileSize", {}, kept);
        row("size", "fileSize", {{"file_size", 20}}, 20);
        row("duration kept", "audioDuration", {}, kept);
        row("duration", "audioDuration", {{"audioDuration", 7}}, 7);
        row("time kept", "timestamp", {}, kept);
        row("time", "timestamp", {{"ts", 1800000000000LL}}, 1800000000000LL);
        row("time in seconds", "timestamp", {{"ts_unix", 1800000000}}, 1800000000000LL);
        row("sender kept", "sender", {}, kept);
        row("sender", "sender", {{"sender", "caio"}}, "caio");
        row("read kept", "isRead", {}, kept);
        row("read", "isRead", {{"isRead", false}}, false);
        row("nonce kept", "clientNonce", {}, kept);
        row("nonce", "clientNonce", {{"client_nonce", "n-novo"}}, "n-novo");
        row("integration kept", "integrationPayload", {}, kept);
        row("integration", "integrationPayload", {{"integration_payload", QJsonObject{{"bot", "y"}}}}, "{\"bot\":\"y\"}");
        row("edited from kept", "editedFromId", {}, kept);
        row("edited from", "editedFromId", {{"editedFromId", 85}}, 85);
        row("own reaction kept", "myReaction", {}, kept);
        row("own reaction cleared", "myReaction", {{"my_reaction", QJsonValue::Null}}, QJsonValue::Null);
        row("reactions kept", "reactionsJson", {}, kept);
        // The expected text has "emoji" before "count". QJsonObject keeps its keys sorted, so
        // writing the object out directly would give "count" first and fail this comparison.
        row("reactions", "reactionsJson",
            {{"reactions", QJsonArray{QJsonObject{{"emoji", "❤"}, {"count", 2}}, QJsonObject{{"emoji", "👍"}, {"count", 1}}}}},
            "[{\"emoji\":\"❤\",\"count\":2},{\"emoji\":\"👍\",\"count\":1}]");
        row("reply kept", "replyToId", {}, kept);
        row("reply", "replyToId", {{"replyToId", 82}}, 82);
        row("reply missing kept", "replyMissing", {}, kept);
        row("reply missing", "replyMissing", {{"reply_missing", false}}, false);
        row("reply source kept", "replySourceConversationId", {}, kept);
        row("reply source", "replySourceConversationId", {{"reply_source_conversation_id", 10}}, 10);
        row("forwarded kept", "forwardedFrom", {}, kept);
        row("forwarded", "forwardedFrom", {{"forwardedFrom", "dani"}}, "dani");
        row("forwarded name kept", "forwardedFromDisplayName", {}, kept);
        row("forwarded name", "forwardedFromDisplayName", {{"forwarded_from_display_name", "Dani"}}, "Dani");
        row("caption kept", "caption", {}, kept);
        row("caption cleared", "caption", {{"caption", QJsonValue::Null}}, QJsonValue::Null);
        row("preview kept", "linkPreview", {}, kept);
        row("preview", "linkPreview",
            {{"link_preview", QJsonObject{{"url", "https://b.example/p"}, {"title", "Título"}, {"description", "Descrição"},
                                          {"site_name", "Exemplo"}, {"image", "k2"}}}},
            "{\"url\":\"https://b.example/p\",\"title\":\"Título\",\"description\":\"Descrição\","
            "\"site_name\":\"Exemplo\",\"image\":\"k2\"}");
        row("preview cleared", "linkPreview", {{"linkPreview", QJsonValue::Null}}, QJsonValue::Null);
        // The event tries to clear a flag that is set in the stored row. The favourite and the
        // played mark are the user's own on this device, so the attempt has no effect.
        row("favourite is local", "isFavorite", {{"is_favorite", false}}, kept);
        row("played is local", "audioPlayed", {{"audio_played", false}}, kept);
        row("status only rises", "status", {{"status", "sent"}}, kept);
    }
    void anEventOverAStoredRow()
    {
        QFETCH(QString, field);
        QFETCH(QJsonObject, carried);
        QFETCH(QJsonValue, expected);
        Harness h;
        // Each column gets a value that differs from its default and from what the events carry. A
        // column reset by mistake would otherwise go unnoticed.
        h.put({{"id", 90}, {"conversation_id", kGroup}, {"sender", "ana"}, {"message", "antes"}, {"msg_type", "image"},
            {"file_name", "a.jpg"}, {"file_mime", "image/jpeg"}, {"file_size", 10}, {"audio_duration", 3},
            {"timestamp", 1700000000000LL}, {"is_read", true}, {"client_nonce", "n-90"},
            {"integration_payload", "{\"bot\":\"x\"}"}, {"edited_from_id", 80}, {"my_reaction", "👍"},
            {"reactions", "[{\"count\":1,\"emoji\":\"👍\"}]"}, {"reply_to_id", 81}, {"reply_missing", true},
            {"reply_source_conversation_id", 9}, {"forwarded_from", "bia"}, {"forwarded_from_display_name", "Bia"},
            {"caption", "legenda"}, {"link_preview", "{\"url\":\"https://a.example\"}"}, {"is_favorite", true},
            {"audio_played", true}, {"status", "read"}});
        const QJsonObject before = h.row(90)->toJson();

        QJsonObject event = carried;
        // Set after copying the carried fields, so a data row cannot point the event at another
        // message.
        event.insert("id", 90);
        event.insert("conversation_id", kGroup);
        awaitTask(h.repo->persistirEventoWs(messageEvent(event)));
        const QJsonObject after = h.row(90)->toJson();
        // Null and undefined must not be mixed up here: a cleared column is compared with null, a
        // kept one with the value read before the event.
        QCOMPARE(after.value(field), expected.isUndefined() ? before.value(field) : expected);
        // Every other column is as stored, but for those the event carried.
        for (auto it = before.begin(); it != before.end(); ++it)
            if (it.key() != field)
                QVERIFY2(after.value(it.key()) == it.value(), qPrintable(it.key()));
    }

    void deliveredAcknowledgementsAreBatched()
    {
        Harness h;
        const auto incoming = [&](qint64 id) {
            awaitTask(h.repo->persistirEventoWs(
                messageEvent({{"id", id}, {"conversation_id", kGroup}, {"sender", "ana"}, {"message", "oi"}})));
        };
        incoming(81);
        // The batching time runs from the first message: 100 ms here and 400 ms below make 500 ms,
        // and message 80 does not start it again.
        h.rig.clock->advance(100ms);
        incoming(80);
        incoming(81); // stored twice (the router stores it too): acknowledged once
        h.rig.clock->advance(400ms);
        QTRY_COMPARE(h.requests("/api/mark_delivered.php"), 1);
        // The ids go out in the order of arrival, 81 before 80, not sorted.
        QCOMPARE(h.rig.server->requestsTo("/api/mark_delivered.php").first().json().value("ids").toArray(),
                 (QJsonArray{81, 80}));
        QTRY_COMPARE(h.server().delivered, (QList<qint64>{81, 80}));
        // The same message once more after its batch has left. It is remembered as acknowledged,
        // so even a further second brings no new request.
        incoming(81);
        h.rig.clock->advance(1000ms);
        QCOMPARE(h.requests("/api/mark_delivered.php"), 1);
    }

    void historyPages()
    {
        Harness h;
        for (int i = 0; i < 3; ++i)
            h.server().messages.append({{"id", h.server().nextMessageId++}, {"conversation_id", kGroup},
                                        {"sender", "ana"}, {"message", QString("m%1").arg(i)}, {"msg_type", "text"},
                                        {"ts", 1700000000 + i}});
        std::unique_ptr<MessagesWatch> watch = h.repo->watch(kGroup);
        QSignalSpy emissions(watch.get(), &CacheWatch::changed);
        // The first emission is the empty list. It is awaited here so that the later counts start
        // from a known point.
        QTRY_COMPARE(emissions.count(), 1);

        awaitTask(h.repo->refresh(kGroup));
        QTRY_COMPARE(watch->value().size(), 3);
        // Taken once the three messages are shown; the repeated page is measured against this
        // number.
        const int afterFirst = emissions.count();
        QCOMPARE(h.rig.server->requestsTo("/api/get_messages.php").first().queryValue("page_size"), QStringLiteral("50"));
        h.rig.clock->advance(500ms);
        QTRY_COMPARE(h.requests("/api/mark_delivered.php"), 1);

        // The same page again: nothing is written, so the list does not change.
        awaitTask(h.repo->refresh(kGroup));
        // A read through the cache, of an id that holds nothing, gives a change notice from the
        // refresh time to arrive before the count is compared.
        awaitTask(h.db->messageById(0));
        QCOMPARE(emissions.count(), afterFirst);

        // Older pages.
        QCOMPARE(awaitTask(h.repo->loadOlder(kGroup, 0)), false);
        // Id 0 is no position in the history, so the call above answered false by itself: the two
        // requests are those of the two refreshes.
        QCOMPARE(h.requests("/api/get_messages.php"), 2);
        QCOMPARE(awaitTask(h.repo->loadOlder(kGroup, 1)), false); // nothing before the first
        // Messages 1 and 2 come before 3, so the page is not empty. Both are already in the cache:
        // true tells that the server had older messages, not that new rows were written.
        QCOMPARE(awaitTask(h.repo->loadOlder(kGroup, 3)), true);
        const FakeRequest older = h.rig.server->requestsTo("/api/get_messages.php").last();
        QCOMPARE(older.queryValue("before_id"), QStringLiteral("3"));
        QCOMPARE(older.queryValue("page_size"), QStringLiteral("30"));

        // A failing history request.
        h.rig.server->injectFault("/api/get_messages.php", {.status = 500});
        // Loading older messages swallows the failure and answers false, while a refresh of the
        // same conversation raises it to the caller.
        QCOMPARE(awaitTask(h.repo->loadOlder(kGroup, 3)), false);
        QVERIFY_THROWS_EXCEPTION(HttpError, awaitTask(h.repo->refresh(kGroup)));
    }

    // The session ends while a history page or a live event is being written (after the
    // engine's check before the write): the stored picture is not fetched and the message
    // is not acknowledged; that is the next session's to do, if it is the same user's.
    void whatFollowsAWriteTheSessionOutlivedIsNotDone_data()
    {
        QTest::addColumn<bool>("fromHistory");
        QTest::newRow("history page") << true;
        QTest::newRow("live event") << false;
    }
    void whatFollowsAWriteTheSessionOutlivedIsNotDone()
    {
        QFETCH(bool, fromHistory);
        Harness h;
        h.connectivity->immediateAnswer = QStringList{"wifi"};
        // Both pictures can be downloaded, so if the first is not requested, it is because nobody
        // asked and not because the server lacks it.
        for (const char* name : {"chat_images/foto.jpg", "chat_images/depois.jpg"})
            h.server().uploadedFiles.insert(name, {QByteArray(500, 'f'), "image/jpeg"});
        const QJsonObject picture{{"id", 700},         {"conversation_id", kGroup}, {"sender", "ana"}, {"message", ""},
                                  {"msg_type", "image"}, {"file_name", "foto.jpg"},  {"ts", 1700000000}};
        h.server().messages.append(picture);
        const auto downloader =
            std::make_shared<MediaDownloader>(h.rig.container->read(sessionlessApiClientProvider), h.connectivity, h.rig.folders);
        const auto session = std::make_shared<SessionGuard>();
        // The session and the downloader are handed over at creation, so the harness's repository
        // is stopped and a new one takes its place.
        h.repo->dispose();
        MessagesRepository::Options options;
        options.mediaDownloader = downloader;
        options.session = session;
        h.repo = h.open(kMe, nullptr, nullptr, options);
        awaitTask(h.sweep());

        // The session ends when the written row is announced, before the write's caller goes on.
        QObject::connect(h.db->changes(), &CacheChangeHub::tableChanged, h.db->changes(),
                         [&session](CacheTable table, const CacheTableChanges&) {
                             if (table == CacheTable::MessagesCache)
                                 session->end();
                         });
        if (fromHistory)
            awaitTask(h.repo->refresh(kGroup));
        else
            awaitTask(h.repo->persistirEventoWs(messageEvent(picture)));
        QVERIFY(h.row(700));
        // Makes sure that the session did end during the write; otherwise the checks below would
        // be made in an ordinary session.
        QVERIFY(!session->isCurrent());

        // Passes the batching time in full, so an acknowledgement that had been wrongly noted
        // would have left by now.
        h.rig.clock->advance(DeliveredReceiptBatcher::kWindow);
        // A picture asked for now arrives; the stored one's would have been asked for before.
        QVERIFY(awaitTask(downloader->ensureLocal("depois.jpg", "chat_images")));
        QCOMPARE(h.requests("/uploads/chat_images/foto.jpg"), 0);
        QCOMPARE(h.requests("/api/mark_delivered.php"), 0);
    }

    // A page whose texts are not all UTF-8 (a server that sends Latin-1, control characters,
    // a cut sequence): every message is kept, each bad byte as U+FFFD, the rest as sent.
    void aPageWithBytesThatAreNotUtf8KeepsEveryMessage()
    {
        Harness h;
        // Two kinds of oddity are mixed here. The hex escapes put raw bytes into the page that are
        // no valid UTF-8, while the doubled backslashes leave JSON escapes for a NUL and an escape
        // character, which are legal and must come through.
        const QByteArray page = "{\"success\":true,\"messages\":["
                                "{\"id\":1,\"conversation_id\":5,\"sender\":\"an\xe1\",\"message\":\"ol\xe1 mundo\","
                                "\"msg_type\":\"text\",\"ts\":1700000000},"
                                "{\"id\":2,\"conversation_id\":5,\"sender\":\"ana\",\"message\":\"a\\u0000b\\u001b[31m\xc3\","
                                "\"msg_type\":\"text\",\"ts\":1700000001},"
                                "{\"id\":3,\"conversation_id\":5,\"sender\":\"ana\",\"message\":\"tudo bem\","
                                "\"msg_type\":\"text\",\"ts\":1700000002}]}";
        h.rig.server->handle("/api/get_messages.php",
                             FakeChatServer::replyWith(FakeResponse::text(page, 200, "application/json; charset=utf-8")));
        awaitTask(h.repo->refresh(kGroup));
        QCOMPARE(h.rows().size(), 3);
        QCOMPARE(h.row(1)->sender, QStringLiteral("an\uFFFD"));
        QCOMPARE(h.row(1)->body, std::optional<QString>(QStringLiteral("ol\uFFFD mundo")));
        // The length is given because the text has a NUL in second place, where a length found by
        // searching would stop. The nine units are a, NUL, b, escape, [, 3, 1, m and the
        // replacement character.
        QCOMPARE(h.row(2)->body, std::optional<QString>(QString::fromUtf16(u"a\u0000b\u001b[31m\uFFFD", 9)));
        QCOMPARE(h.row(3)->body, std::optional<QString>(QStringLiteral("tudo bem")));
    }

    void aPageWithoutStatusKeepsTheLocalOne()
    {
        Harness h;
        h.put(ownRow(1, "read", "n-1"));
        // This message has no status field. Its arrival says only that the server holds it, which
        // is less than the "read" already known here.
        h.server().messages.append({{"id", 1}, {"conversation_id", kGroup}, {"sender", kMe}, {"message", "texto"},
                                    {"msg_type", "text"}, {"ts", 1700000000}});
        awaitTask(h.repo->refresh(kGroup));
        QCOMPARE(h.row(1)->status, QStringLiteral("read"));
    }

    void directConversationsGoByPeer()
    {
        Harness h;
        // The server keeps a direct message under conversation 0, so the cache id below can only
        // come from the peer's name.
        h.server().messages.append({{"id", h.server().nextMessageId++}, {"conversation_id", 0}, {"sender", "ana"},
                                    {"receiver", kMe}, {"message", "oi"}, {"msg_type", "text"}, {"ts", 1700000000}});
        awaitTask(h.repo->refreshByPeer("ana"));
        const qint64 dm = dmConversationId(u"ana");
        QCOMPARE(h.row(1)->conversationId, dm);
        QCOMPARE(h.rig.server->requestsTo("/api/get_messages.php").last().queryValue("contact"), QStringLiteral("ana"));
        // Only the computed conversation id is given, yet the request must name the contact: the
        // repository finds its way back from the id to the peer.
        awaitTask(h.repo->refreshActive(dm));
        QCOMPARE(h.rig.server->requestsTo("/api/get_messages.php").last().queryValue("contact"), QStringLiteral("ana"));
        QCOMPARE(awaitTask(h.repo->loadOlder(dm, 1)), false);
        QCOMPARE(h.rig.server->requestsTo("/api/get_messages.php").last().queryValue("contact"), QStringLiteral("ana"));

        // A text to the peer is addressed by name.
        QCOMPARE(awaitTask(h.repo->sendTextToPeer("ana", "olá")), std::optional<qint64>(2));
        QCOMPARE(h.rig.server->requestsTo("/api/send.php").last().json().value("receiver").toString(),
                 QStringLiteral("ana"));
        QCOMPARE(h.row(2)->conversationId, dm);
        QCOMPARE(h.row(2)->receiver, std::optional<QString>("ana"));
    }

    // --- Per-message actions -----------------------------------------------------------

    void reactionsToggleOptimistically()
    {
        Harness h;
        QVariantMap row = ownRow(90, "read", "n-90");
        row.insert("sender", "ana");
        row.insert("my_reaction", "A");
        // The user's own "A" is one of the two counted. Changing to "B" therefore has to take A
        // from 2 to 1 and raise B from 1 to 2.
        row.insert("reactions", "[{\"count\":2,\"emoji\":\"A\"},{\"count\":1,\"emoji\":\"B\"}]");
        h.put(row);
        // Captured by reference in the handler below, so each step of the test can set the next
        // answer without a new handler. It has to be set before the reaction is sent.
        QJsonObject nextReply;
        QList<QString> emojis;
        h.rig.server->handle("/api/react.php", [&](const FakeRequest& r, FakeServerState&) {
            emojis << r.json().value("emoji").toString();
            return FakeResponse::json(nextReply);
        });
        h.rig.server->injectFault("/api/react.php", {.delay = 1000ms, .times = 1});
        nextReply = {{"success", true}, {"my_reaction", "B"}, {"reactions", QJsonArray{QJsonObject{{"emoji", "A"}, {"count", 1}}, QJsonObject{{"emoji", "B"}, {"count", 2}}}}};

        auto task = h.repo->react(90, "B");
        // The server has handled the request, but its reply is held back, so the counts read next
        // can only be the ones worked out locally.
        QTRY_COMPARE(emojis.size(), 1);
        Message shown = MessageCacheMap::_rowToDomain(*h.row(90)); // before the reply
        QCOMPARE(shown.myReaction, std::optional<QString>("B"));
        QCOMPARE(shown.reactions, (QList<MessageReaction>{{"A", 1}, {"B", 2}}));
        h.rig.clock->advance(1000ms);
        awaitTask(std::move(task));
        QCOMPARE(emojis.last(), QStringLiteral("B"));

        nextReply = {{"success", true}, {"my_reaction", ""}, {"reactions", QJsonArray{QJsonObject{{"emoji", "A"}, {"count", 1}}, QJsonObject{{"emoji", "B"}, {"count", 1}}}}};
        awaitTask(h.repo->react(90, "B")); // the same emoji again removes it
        // Removal is sent as an empty emoji, not through another address or field.
        QCOMPARE(emojis.last(), QString());
        shown = MessageCacheMap::_rowToDomain(*h.row(90));
        // Empty text, not an empty optional: the row keeps what the server answered for "no
        // reaction".
        QCOMPARE(shown.myReaction, std::optional<QString>(""));
        QCOMPARE(shown.reactions, (QList<MessageReaction>{{"A", 1}, {"B", 1}}));
        QCOMPARE(h.row(90)->status, QStringLiteral("read"));

        // A failure puts the message back as it was, and raises nothing.
        const MessageCacheRow before = *h.row(90);
        h.rig.server->injectFault("/api/react.php", {.status = 503, .times = 1});
        LogCapture log;
        awaitTask(h.repo->react(90, "A"));
        // Compares the whole row, so the counts, the own reaction and all other columns must be
        // back as they were. The caller sees no error; only the log tells.
        QCOMPARE(*h.row(90), before);
        QVERIFY(log.has("Falha ao reagir"));
    }

    // A reaction answered after the engine stopped (its session ended and the cache was
    // emptied meanwhile) writes nothing: the row does not come back.
    void aReactionAnsweredAfterTheEngineStoppedWritesNothing()
    {
        Harness h;
        h.put(ownRow(90, "read", "n-90"));
        h.rig.server->handle("/api/react.php", [](const FakeRequest&, FakeServerState&) {
            return FakeResponse::json(QJsonObject{{"success", true}, {"my_reaction", "B"}, {"reactions", QJsonArray{}}});
        });
        h.rig.server->injectFault("/api/react.php", {.delay = 1000ms, .times = 1});
        auto task = h.repo->react(90, "B");
        QTRY_COMPARE(h.rig.server->requestsTo("/api/react.php").size(), 1);
        h.repo->dispose();
        // Discarding still works on a stopped repository. With the row gone, an answer that wrote
        // its result would bring the message back into an emptied cache.
        awaitTask(h.repo->discard(90)); // the session's end empties the cache
        h.rig.clock->advance(1000ms);
        // The task still has to finish, without raising, although its repository has stopped.
        awaitTask(std::move(task));
        QVERIFY(!h.row(90));
    }

    void favourites()
    {
        Harness h;
        h.put(ownRow(95, "delivered", "n-95"));
        h.server().nextMessageId = 96;
        h.server().messages.append({{"id", 95}, {"conversation_id", 0}, {"sender", kMe}, {"receiver", "ana"},
                                    {"message", "texto"}, {"msg_type", "text"}, {"ts", 1700000000}});
        awaitTask(h.repo->setFavorite(95, true));
        QVERIFY(h.row(95)->isFavorite);
        // Setting the favourite touches that flag only; the status keeps its stored value.
        QCOMPARE(h.row(95)->status, QStringLiteral("delivered"));

        // Asks by peer name, without a conversation id. The server's message is under conversation
        // 0, and the list must present it under the computed direct conversation.
        const QList<Message> list = awaitTask(h.repo->favorites(std::nullopt, QStringLiteral("ana")));
        QCOMPARE(list.size(), 1);
        QVERIFY(list.first().isFavorite);
        QCOMPARE(list.first().conversationId, dmConversationId(u"ana"));

        h.rig.server->injectFault("/api/message_favorite.php", {.status = 500, .times = 1});
        // Here the failure reaches the caller, unlike in react(), but the local flag is put back
        // in the same way.
        QVERIFY_THROWS_EXCEPTION(HttpError, awaitTask(h.repo->setFavorite(95, false)));
        QVERIFY(h.row(95)->isFavorite); // put back
    }

    void playedMarksGoOutOnceForDirectVoiceMessages()
    {
        Harness h;
        const qint64 dm = dmConversationId(u"ana");
        awaitTask(h.db->upsertConversation(
            CacheWriteMaps::conversation({{"id", dm}, {"type", "dm"}, {"title", "Ana"}, {"updated_at", 1}})));
        Message voice;
        voice.id = 100;
        voice.conversationId = dm;
        voice.sender = QStringLiteral("ana");
        voice.type = MessageType::audio;
        h.put({{"id", 100}, {"conversation_id", dm}, {"sender", "ana"}, {"msg_type", "audio"}, {"timestamp", 1}});
        awaitTask(h.repo->markAudioPlayed(voice));
        // The same Message value as before, unchanged by the first call. The single request
        // therefore shows that the repeat is caught by something other than the argument.
        awaitTask(h.repo->markAudioPlayed(voice));
        QCOMPARE(h.requests("/api/message_played.php"), 1);
        QVERIFY(h.row(100)->audioPlayed);

        Message groupVoice = voice;
        groupVoice.id = 101;
        groupVoice.conversationId = kGroup;
        // A group voice message goes through the same call and sends nothing, so the count stays
        // at the one request for the direct message.
        awaitTask(h.repo->markAudioPlayed(groupVoice));
        QCOMPARE(h.requests("/api/message_played.php"), 1);
    }

    // --- Wiring ------------------------------------------------------------------------

    void theRepositoryLivesAsLongAsTheSignedInUser()
    {
        ServerTestRig rig;
        auto connectivity = std::make_shared<FakeConnectivitySource>();
        connectivity->immediateAnswer = QStringList{"wifi"};
        // Placed before anything is read from the container, so that the repository is built with
        // the fake source from the start.
        rig.container->overrideWithValue<ConnectivitySource>(connectivitySourceProvider, connectivity);
        QString user = kMe;
        // The name is read by reference each time the factory runs. Changing the variable does
        // nothing by itself; the invalidation below is what makes the container ask again.
        rig.container->overrideWithFactory(currentUsernameProvider,
                                           [&user](Ref&) { return std::make_shared<QString>(user); });

        auto first = rig.container->read(messagesRepositoryProvider);
        QCOMPARE(first->me(), kMe);
        auto stream = rig.container->read(messagesStreamProvider(kGroup));
        QTRY_VERIFY(stream->hasValue());

        user = QStringLiteral("ana");
        rig.container->invalidate(currentUsernameProvider);
        // Checked straight after the invalidation, without waiting: the old user's repository must
        // be stopped before anyone can ask for the new one, and the stream built on it goes too.
        QVERIFY(first->isDisposed());
        QVERIFY(!rig.container->exists(messagesStreamProvider(kGroup)));
        auto second = rig.container->read(messagesRepositoryProvider);
        QVERIFY(second != first);
        QCOMPARE(second->me(), QStringLiteral("ana"));
    }

    // One recovery of interrupted sends per run: by the first repository of a signed-in
    // user, not by one built before anyone is known nor by a later one.
    void onlyTheFirstSignedInRepositoryOfARunRecovers()
    {
        ServerTestRig rig;
        auto connectivity = std::make_shared<FakeConnectivitySource>();
        connectivity->immediateAnswer = QStringList{"wifi"};
        rig.container->overrideWithValue<ConnectivitySource>(connectivitySourceProvider, connectivity);
        // Empty text stands for nobody signed in.
        QString user;
        rig.container->overrideWithFactory(currentUsernameProvider,
                                           [&user](Ref&) { return std::make_shared<QString>(user); });
        auto db = rig.container->read(appDatabaseProvider);
        // Dereferences the row directly, so it may only be asked about rows that were inserted
        // before.
        const auto status = [&db](qint64 id) { return awaitTask(db->messageById(id))->status; };
        const auto sweepOfCurrent = [&rig] {
            auto repository = rig.container->read(messagesRepositoryProvider);
            QFuture<void> done = repository->recoverySweep();
            // The future is passed as a parameter and not captured. Parameters are copied into the
            // coroutine's own frame, while captures live in the temporary lambda, which is gone at
            // the end of this statement.
            awaitTask([](QFuture<void> sweep) -> QCoro::Task<> { co_await sweep; }(done));
        };
        const auto signIn = [&](const QString& name) {
            user = name;
            // Drops the present repository along with the name; reading the provider again inside
            // sweepOfCurrent() then builds one for the new user.
            rig.container->invalidate(currentUsernameProvider);
            sweepOfCurrent();
        };
        awaitTask(db->insertMessage(CacheWriteMaps::message(ownRow(-40, "sending", "n-first"))));

        sweepOfCurrent(); // nobody signed in yet
        // The repository built without a user leaves the row alone and does not use up the run's
        // one recovery, as the next sign-in shows.
        QCOMPARE(status(-40), QStringLiteral("sending"));
        signIn(kMe);
        QCOMPARE(status(-40), QStringLiteral("failed"));

        awaitTask(db->insertMessage(CacheWriteMaps::message(ownRow(-41, "sending", "n-later"))));
        // A change of user and back builds two more repositories in the same run. The row they
        // find as "sending" could belong to a send still under way, so it must stay as it is.
        signIn(QStringLiteral("ana"));
        signIn(kMe);
        QCOMPARE(status(-41), QStringLiteral("sending"));
        rig.container->read(messagesRepositoryProvider)->dispose();
    }

    void eventsOfTheLiveChannelAreStored()
    {
        ServerTestRig rig;
        auto connectivity = std::make_shared<FakeConnectivitySource>();
        connectivity->immediateAnswer = QStringList{"wifi"};
        rig.container->overrideWithValue<ConnectivitySource>(connectivitySourceProvider, connectivity);
        rig.container->overrideWithFactory(currentUsernameProvider,
                                           [](Ref&) { return std::make_shared<QString>(kMe); });
        FakeAuthState& auth = rig.server->state().auth;
        auth.addAccount(FakeAccount{.name = kMe, .password = "x"});
        // The session known to the server and the cookie stored below have to match, or the live
        // channel would not be accepted as this user's.
        auth.sessions.insert("tok", kMe);
        QVERIFY(rig.container->read(cookieJarProvider)
                    ->store({QNetworkCookie(FakeAuthState::kSessionCookie, "tok")}, rig.server->baseUrl()));

        // Read before the channel connects and kept in a variable, so that the repository is
        // already listening when the event is pushed.
        auto repo = rig.container->read(messagesRepositoryProvider);
        auto ws = rig.container->read(wsClientProvider);
        ws->connect();
        QTRY_VERIFY(ws->isConnected());
        pushWsEvent(*rig.server, messageEvent({{"id", 77}, {"conversation_id", kGroup}, {"sender", "ana"},
                                               {"message", "ao vivo"}, {"msg_type", "text"}}));
        auto db = rig.container->read(appDatabaseProvider);
        QTRY_VERIFY(awaitTask(db->messageById(77)).has_value());
        QCOMPARE(awaitTask(db->messageById(77))->body, std::optional<QString>("ao vivo"));
        // The same batching time as in deliveredAcknowledgementsAreBatched: an event from the real
        // channel is acknowledged like one handed in by a test.
        rig.clock->advance(500ms);
        QTRY_COMPARE(rig.server->state().messages.delivered, QList<qint64>{77});
        awaitTask(ws->dispose());
    }
};

// The test class with its Q_OBJECT is defined in this .cpp file, so the moc output is included
// after it. Qt Test finds the test functions, and their _data partners, through that generated
// information.
KOVA_TEST_GUILESS_MAIN(TestMessagesRepository)
#include "tst_messages_repository.moc"
