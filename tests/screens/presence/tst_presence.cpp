/*
 * Tests presence from parsing to display: JSON values, the "last seen" wording, the heartbeat
 * timer, the watch that merges polling with socket events, the HTTP calls and the subtitle view
 * model. Scripted APIs replace the server except in apiAgainstTheServer(), and timers run on a
 * FakeClock, so 45-second intervals pass at once when a test advances it. A watch polls only
 * between start() and its destruction, and tells its listeners only when the presence differs from
 * the last one.
 */
#include "core/errors/app_exception.h"
#include "features/presence/data/presence_api.h"
#include "features/presence/data/presence_heartbeat.h"
#include "features/presence/data/presence_repository.h"
#include "features/presence/domain/format_presence.h"
#include "screens/presence/presenca_subtitulo_view_model.h"
#include "support/fake_server/server_test_rig.h"
#include "support/harness/await_task.h"
#include "support/harness/test_main.h"
#include "support/platform/fake_clock.h"

#include <QJsonDocument>
#include <QSignalSpy>
#include <QTest>

namespace {

// Counts calls and does nothing else, so the count shows exactly when the heartbeat timer fires.
class CountingHeartbeatApi final : public PresenceApiHeartbeat {
public:
    int pings = 0;
    // A QCoro task runs as soon as it is called, so the count has risen by the time the caller
    // gets the task back.
    QCoro::Task<> heartbeat() override
    {
        ++pings;
        co_return;
    }
};

// Records who was asked about and replies through a function the test can swap between calls.
class ScriptedReadApi final : public PresenceApiLeitura {
public:
    QList<QString> asked;
    // Looked up on each call, so a new answer has to be set before the action that triggers the
    // request. By default everybody is offline with no last-seen time.
    std::function<Presence(const QString&)> answer = [](const QString& contact) { return Presence{contact, false, {}}; };
    QCoro::Task<Presence> get(QString contact) override
    {
        asked << contact;
        co_return answer(contact);
    }
};

// Built in local time, the zone in which server texts without an offset are read, so expectations
// hold in whatever zone the tests run.
QDateTime local(int y, int mo, int d, int h, int mi, int s = 0)
{
    return QDateTime(QDate(y, mo, d), QTime(h, mi, s), Qt::LocalTime);
}

} // namespace

// Who is online, and since when someone was last seen.
class TestPresence : public QObject {
    Q_OBJECT
private slots:
    void readsTheServersValues_data()
    {
        QTest::addColumn<QByteArray>("json");
        QTest::addColumn<bool>("online");
        QTest::addColumn<QDateTime>("lastSeen"); // invalid: none
        QTest::newRow("true") << QByteArray(R"({"online":true})") << true << QDateTime();
        QTest::newRow("one") << QByteArray(R"({"online":1})") << true << QDateTime();
        // Text is accepted as well as numbers and booleans, and its case does not matter.
        QTest::newRow("text one") << QByteArray(R"({"online":"1"})") << true << QDateTime();
        QTest::newRow("text TRUE") << QByteArray(R"({"online":"TRUE"})") << true << QDateTime();
        QTest::newRow("zero") << QByteArray(R"({"online":0})") << false << QDateTime();
        QTest::newRow("absent") << QByteArray(R"({})") << false << QDateTime();
        QTest::newRow("local text") << QByteArray(R"({"last_seen":"2024-03-05 14:30:00"})") << false
                                    << local(2024, 3, 5, 14, 30);
        // The Z marks UTC, so the same clock reading as in the row above means another instant
        // wherever local time is not UTC.
        QTest::newRow("utc text") << QByteArray(R"({"last_seen":"2024-03-05T14:30:00Z"})") << false
                                  << QDateTime(QDate(2024, 3, 5), QTime(14, 30), Qt::UTC).toLocalTime();
        // A number is taken as seconds since the epoch and its fraction is dropped: 1700000000.9
        // gives 1700000000.
        QTest::newRow("seconds") << QByteArray(R"({"last_seen":1700000000.9})") << false
                                 << QDateTime::fromSecsSinceEpoch(1700000000, Qt::LocalTime);
        // Text that is empty or no date, and values of another type, give no last-seen time
        // instead of an error.
        QTest::newRow("empty text") << QByteArray(R"({"last_seen":""})") << false << QDateTime();
        QTest::newRow("garbage") << QByteArray(R"({"last_seen":"ontem"})") << false << QDateTime();
        QTest::newRow("object") << QByteArray(R"({"last_seen":{}})") << false << QDateTime();
    }
    void readsTheServersValues()
    {
        QFETCH(QByteArray, json);
        QFETCH(bool, online);
        QFETCH(QDateTime, lastSeen);
        const Presence p = Presence::fromJson(QStringLiteral("ana"), QJsonDocument::fromJson(json).object());
        QCOMPARE(p.contact, QStringLiteral("ana"));
        QCOMPARE(p.online, online);
        QCOMPARE(p.lastSeen.has_value(), lastSeen.isValid());
        // Compares instants, so it does not matter in which zone either side is expressed.
        if (lastSeen.isValid())
            QCOMPARE(p.lastSeen->toMSecsSinceEpoch(), lastSeen.toMSecsSinceEpoch());
    }

    void lastSeenTexts_data()
    {
        QTest::addColumn<QDateTime>("seen");
        QTest::addColumn<QDateTime>("now");
        QTest::addColumn<QString>("text");
        const QDateTime noon = local(2024, 6, 12, 12, 0);
        // Under one minute counts as now. A time in the future, as when the two clocks disagree,
        // reads the same.
        QTest::newRow("59 s") << noon.addSecs(-59) << noon << "visto agora";
        QTest::newRow("future") << noon.addSecs(300) << noon << "visto agora";
        QTest::newRow("61 s") << noon.addSecs(-61) << noon << QString::fromUtf8("visto há 1 min");
        QTest::newRow("5 h same day") << noon.addSecs(-5 * 3600) << noon << QString::fromUtf8("visto há 5h");
        // The calendar day wins over the hour count: only two hours have passed, but midnight lies
        // between them.
        QTest::newRow("2 h, previous day") << local(2024, 6, 11, 23, 0) << local(2024, 6, 12, 1, 0) << "visto ontem";
        // Two calendar days back is no longer yesterday, so whole 24-hour spans count: 30 / 24
        // gives 1.
        QTest::newRow("30 h, day before yesterday") << local(2024, 6, 10, 22, 0) << local(2024, 6, 12, 4, 0)
                                                    << QString::fromUtf8("visto há 1 dias");
        QTest::newRow("3 days") << noon.addDays(-3) << noon << QString::fromUtf8("visto há 3 dias");
        // Fourteen days and three hours back is shown as a date; three days is still relative.
        QTest::newRow("two weeks") << local(2024, 5, 29, 9, 0) << noon << "visto em 29/05/2024";
    }
    void lastSeenTexts()
    {
        QFETCH(QDateTime, seen);
        QFETCH(QDateTime, now);
        QFETCH(QString, text);
        QCOMPARE(formatPresence(Presence{QStringLiteral("ana"), false, seen}, now), text);
        // Being online hides the last-seen time, whatever it is.
        QCOMPARE(formatPresence(Presence{QStringLiteral("ana"), true, seen}, now), QStringLiteral("online"));
        QCOMPARE(formatPresence(Presence{QStringLiteral("ana"), false, std::nullopt}, now),
                 QString::fromUtf8("sem informação"));
    }

    void heartbeatPingsEvery45SecondsWhileOn()
    {
        auto api = std::make_shared<CountingHeartbeatApi>();
        auto clock = std::make_shared<FakeClock>();
        PresenceHeartbeat heartbeat(api, clock);
        clock->advance(std::chrono::minutes(2));
        QCOMPARE(api->pings, 0); // starts off

        heartbeat.definirAtivo(true);
        // Switching on pings at once instead of waiting out the first interval.
        QCOMPARE(api->pings, 1);
        // Switching on twice neither pings again nor starts a second timer, which would show as an
        // extra ping at 45 seconds.
        heartbeat.definirAtivo(true);
        QCOMPARE(api->pings, 1);
        clock->advance(std::chrono::seconds(45));
        QCOMPARE(api->pings, 2);
        heartbeat.definirAtivo(false);
        clock->advance(std::chrono::minutes(5));
        QCOMPARE(api->pings, 2);
        // Switching on again pings at once too, taking the count from 2 to 3.
        heartbeat.definirAtivo(true);
        QCOMPARE(api->pings, 3);
        heartbeat.dispose();
        // dispose() is final: switching on afterwards has no effect, so the count stays at 3.
        heartbeat.definirAtivo(true);
        clock->advance(std::chrono::minutes(5));
        QCOMPARE(api->pings, 3);
    }

    void watchFollowsSnapshotsAndEvents()
    {
        auto api = std::make_shared<ScriptedReadApi>();
        auto clock = std::make_shared<FakeClock>();
        WsClientPresence ws;
        // The empty deleter keeps the shared pointer from deleting ws, which lives on the stack.
        // ws is declared before the repository so that it outlives it.
        PresenceRepository repository(api, clock, std::shared_ptr<WsClientPresence>(&ws, [](WsClientPresence*) {}));
        auto watch = repository.watch(QStringLiteral("ana"));
        QSignalSpy emitted(watch.get(), &PresenceWatch::presence);
        clock->advance(std::chrono::minutes(1));
        QVERIFY(api->asked.isEmpty()); // idle until started
        watch->start();
        QTRY_COMPARE(emitted.count(), 1);
        QCOMPARE(api->asked, QList<QString>{QStringLiteral("ana")});

        // The poll does run, as the second request shows, but its result equals the last one and
        // is not emitted.
        clock->advance(std::chrono::seconds(45)); // the same snapshot again
        QCOMPARE(api->asked.size(), 2);
        QCOMPARE(emitted.count(), 1);

        // Type and name match whatever their case, and the contact keeps the spelling the watch
        // was opened with.
        emit ws.events({{QStringLiteral("type"), QStringLiteral("User_Presence")},
                       {QStringLiteral("username"), QStringLiteral("ANA")},
                       {QStringLiteral("online"), 1}});
        QCOMPARE(emitted.count(), 2);
        QVERIFY(watch->last()->online);
        QCOMPARE(watch->last()->contact, QStringLiteral("ana"));

        // Neither of these two may count: the first is about someone else, the second is about ana
        // but is no presence event.
        emit ws.events({{QStringLiteral("type"), QStringLiteral("presence")},
                       {QStringLiteral("user"), QStringLiteral("bia")},
                       {QStringLiteral("online"), true}});
        emit ws.events({{QStringLiteral("type"), QStringLiteral("message:new")},
                       {QStringLiteral("username"), QStringLiteral("ana")},
                       {QStringLiteral("online"), false}});
        QCOMPARE(emitted.count(), 2);

        // The same news under other keys: "event" for the type and "name" for the user.
        emit ws.events({{QStringLiteral("event"), QStringLiteral("presence")},
                       {QStringLiteral("name"), QStringLiteral("ana")},
                       {QStringLiteral("online"), 1},
                       {QStringLiteral("last_seen"), 1700000000}});
        QCOMPARE(emitted.count(), 3); // only the last-seen time changed

        // A timer left running would poll six more times in these five minutes.
        watch.reset();
        clock->advance(std::chrono::minutes(5));
        QCOMPARE(api->asked.size(), 2); // stopped with the watch
    }

    void firstFailedSnapshotGivesOffline()
    {
        class FailingApi final : public PresenceApiLeitura {
        public:
            QCoro::Task<Presence> get(QString) override
            {
                throw ServerException(QStringLiteral("Resposta inesperada da presença."));
                // Never reached, but co_return is what makes this function a coroutine. Its
                // exception is then kept in the task and thrown where the task is awaited, not out
                // of the call itself.
                co_return Presence{};
            }
        };
        auto clock = std::make_shared<FakeClock>();
        // Without a socket client the repository works from polling alone.
        PresenceRepository repository(std::make_shared<FailingApi>(), clock, nullptr);
        auto watch = repository.watch(QStringLiteral("carla"));
        QSignalSpy emitted(watch.get(), &PresenceWatch::presence);
        watch->start();
        QTRY_COMPARE(emitted.count(), 1);
        // Listeners get an answer even when the first poll fails: offline, with the last-seen time
        // unknown.
        QCOMPARE(*watch->last(), (Presence{QStringLiteral("carla"), false, std::nullopt}));
        // One more interval passes with the API still failing, and nothing new is emitted.
        clock->advance(std::chrono::seconds(45));
        QCOMPARE(emitted.count(), 1);
    }

    void apiAgainstTheServer()
    {
        ServerTestRig rig;
        rig.server->state().presenceByUser.insert(
            QStringLiteral("ana"), QJsonObject{{QStringLiteral("online"), false}, {QStringLiteral("last_seen"), QStringLiteral("2024-03-05 14:30:00")}});
        // The client is only borrowed from the rig, so the deleter does nothing.
        PresenceApi api(std::shared_ptr<ApiClient>(&rig.api(), [](ApiClient*) {}));
        const Presence ana = awaitTask(api.get(QStringLiteral("ana")));
        QCOMPARE(ana.lastSeen->toMSecsSinceEpoch(), local(2024, 3, 5, 14, 30).toMSecsSinceEpoch());
        QCOMPARE(rig.server->requestsTo(QStringLiteral("/api/contact_presence.php")).last().query.queryItemValue(QStringLiteral("contact")),
                 QStringLiteral("ana"));

        // An "error" field in the reply becomes a ServerException whose message puts a fixed
        // prefix before the server's text.
        rig.server->handle(QStringLiteral("/api/contact_presence.php"), [](const FakeRequest&, FakeServerState&) {
            return FakeResponse::json(QJsonObject{{QStringLiteral("error"), QStringLiteral("sem acesso")}});
        });
        try {
            awaitTask(api.get(QStringLiteral("ana")));
            QFAIL("expected a ServerException");
        } catch (const ServerException& error) {
            QCOMPARE(error.message(), QString::fromUtf8("Falha ao ler presença: sem acesso"));
        }
        // This handler takes the place of the one above. Valid JSON that is not an object must be
        // refused as well.
        rig.server->handle(QStringLiteral("/api/contact_presence.php"), [](const FakeRequest&, FakeServerState&) {
            return FakeResponse::json(QJsonArray{1, 2});
        });
        QVERIFY_THROWS_EXCEPTION(ServerException, awaitTask(api.get(QStringLiteral("ana"))));

        awaitTask(api.heartbeat());
        QCOMPARE(rig.server->state().pings, 1);
        QCOMPARE(rig.server->requestsTo(QStringLiteral("/api/ping.php")).last().method, QByteArray("POST"));
        // A failed ping must not throw. awaitTask() passes exceptions on, as the failed reads
        // above show, so one here would fail the test.
        rig.server->injectFault(QStringLiteral("/api/ping.php"), FakeChatServer::Fault{500});
        awaitTask(api.heartbeat()); // ignored
    }

    void subtitleStaysEmptyForBotsAndUnknowns()
    {
        // A bot name starts with "qb", then digits, then an underscore. "qbx_" has no digit, and
        // "aqb1_" does not start with "qb".
        QVERIFY(PresencaSubtituloViewModel::isBotName(QStringLiteral("qb12_suporte")));
        QVERIFY(!PresencaSubtituloViewModel::isBotName(QStringLiteral("qbx_suporte")));
        QVERIFY(!PresencaSubtituloViewModel::isBotName(QStringLiteral("aqb1_x")));

        auto api = std::make_shared<ScriptedReadApi>();
        auto clock = std::make_shared<FakeClock>();
        auto repository = std::make_shared<PresenceRepository>(api, clock, nullptr);
        PresencaSubtituloViewModel vm;
        const QDateTime now = local(2024, 6, 12, 12, 0);
        // A fixed "now" keeps the relative text predictable.
        vm.setServices(repository, [now] { return now; });

        vm.setUsername(QStringLiteral("qb7_bot"));
        vm.setUsername(QStringLiteral("   "));
        // Gives a request that was merely queued the chance to run before its absence is checked.
        QCoreApplication::processEvents();
        QVERIFY(api->asked.isEmpty());
        QVERIFY(!vm.isVisible());

        api->answer = [now](const QString& contact) { return Presence{contact, false, now.addSecs(-600)}; };
        // The name is trimmed before it is asked for. Ten minutes is 600 seconds, hence the text
        // below.
        vm.setUsername(QStringLiteral(" ana "));
        QTRY_VERIFY(vm.isVisible());
        QCOMPARE(api->asked.last(), QStringLiteral("ana"));
        QCOMPARE(vm.text(), QString::fromUtf8("visto há 10 min"));
        QVERIFY(!vm.online());

        api->answer = [](const QString& contact) { return Presence{contact, false, std::nullopt}; };
        // Created once ana's presence has settled, so it counts only what the switch to bia
        // causes.
        QSignalSpy changes(&vm, &PresencaSubtituloViewModel::changed);
        vm.setUsername(QStringLiteral("bia"));
        QTRY_VERIFY(changes.count() >= 2); // ana's presence cleared, then bia's arrived
        QVERIFY(!vm.isVisible()); // offline without a last-seen time shows nothing

        api->answer = [](const QString& contact) { return Presence{contact, true, std::nullopt}; };
        vm.setUsername(QStringLiteral("caio"));
        QTRY_VERIFY(vm.online());
        // The view model has its own capitalised text here; formatPresence() gives "online".
        QCOMPARE(vm.text(), QStringLiteral("Online"));
    }
};

KOVA_TEST_MAIN(TestPresence)
#include "tst_presence.moc"
