/*
 * Runs the offline full sync through the application's providers against a fake chat server and
 * compares its requests, progress values, log lines and sync records. The harness fixes the user
 * name, opens the session scope and records progress from the start; tests then seed the sidebar
 * and choose which histories fail. The plain run carries on past failures, whereas the checked run
 * reports them as an exception. Conversations are named "group:<id>" or "dm:<contact>" throughout,
 * so requests, failures and records can be compared directly.
 */
#include "core/conversation/dm_conversation_id.h"
#include "core/errors/app_exception.h"
#include "data/local/app_database.h"
#include "data/local/app_database_provider.h"
#include "data/local/stores/cache_write_maps.h"
#include "features/auth/data/auth_providers.h"
#include "features/chat/data/messages_repository_provider.h"
#include "features/conversations/data/conversations_providers.h"
#include "platform/connectivity/connectivity_source_provider.h"
#include "services/session/session_providers.h"
#include "services/session/session_scope_provider.h"
#include "services/sync/offline_sync_providers.h"
#include "support/fake_server/server_test_rig.h"
#include "support/harness/await_task.h"
#include "support/harness/log_capture.h"
#include "support/harness/test_main.h"
#include "support/platform/fake_connectivity_source.h"

#include <QJsonArray>
#include <QLoggingCategory>
#include <QSignalSpy>
#include <QTest>

namespace {

// The full application wiring over the fake chat server, signed in as "eu".
struct Harness {
    ServerTestRig rig;
    // Holds the emitted values in order, so a test can compare the whole sequence and not just the
    // last state.
    QList<OfflineSyncProgress> progress;

    Harness()
    {
        auto connectivity = std::make_shared<FakeConnectivitySource>();
        connectivity->immediateAnswer = QStringList{"wifi"};
        rig.container->overrideWithValue<ConnectivitySource>(connectivitySourceProvider, connectivity);
        // Fixes the user without a login. The name also matters for cached direct messages, where
        // the peer is the side that is not "eu".
        rig.container->overrideWithFactory(currentUsernameProvider,
                                           [](Ref&) { return std::make_shared<QString>(QStringLiteral("eu")); });
        rig.container->read(sessionScopeProvider)->open(); // as start-up does once signed in
        // Connected before a test can start a run, since the first value announces the start. The
        // lambda captures `this`, so the harness must stay where it was constructed.
        QObject::connect(service().get(), &OfflineSyncService::progressChanged,
                         [this](const OfflineSyncProgress& p) { progress << p; });
    }

    std::shared_ptr<OfflineSyncService> service() { return rig.container->read(offlineSyncServiceProvider); }
    std::shared_ptr<AppDatabase> db() { return rig.container->read(appDatabaseProvider); }
    FakeSidebar& sidebar() { return rig.server->state().sidebar; }

    /// History requests answer empty pages, and fail for the conversations named.
    void historyFailsFor(const QStringList& targets)
    {
        // A later call takes the place of an earlier one, which lets a test make a failing
        // conversation work again. The names are captured by value because the handler outlives
        // this call.
        rig.server->handle("/api/get_messages.php", [targets](const FakeRequest& r, FakeServerState&) {
            // A request with a contact is for a direct conversation; without one, the conversation
            // id names a group.
            const QString target = r.queryValue("contact").isEmpty() ? "group:" + r.queryValue("conversation_id")
                                                                      : "dm:" + r.queryValue("contact");
            if (targets.contains(target))
                return FakeResponse::json(QJsonObject{{"error", "falhou"}}, 500);
            // An empty page is still a success, so the conversation gets its sync record without
            // any message being stored.
            return FakeResponse::json(QJsonObject{{"success", true}, {"messages", QJsonArray{}}});
        });
    }

    QStringList historyTargets() const
    {
        // Lists requests in order of arrival, including those answered with an error. Comparing
        // the full list therefore checks order and repeats together.
        QStringList out;
        for (const FakeRequest& r : rig.server->requestsTo("/api/get_messages.php"))
            out << (r.queryValue("contact").isEmpty() ? "group:" + r.queryValue("conversation_id")
                                                      : "dm:" + r.queryValue("contact"));
        return out;
    }

    QMap<QString, qint64> syncRecords()
    {
        // The map sorts by key, so keys() comes back in alphabetical order and says nothing about
        // the order of syncing.
        QMap<QString, qint64> out;
        for (const QVariantMap& row : awaitTask(db()->customSelect("SELECT key, last_sync_ts FROM sync_state")))
            out.insert(row.value("key").toString(), row.value("last_sync_ts").toLongLong());
        return out;
    }
};

} // namespace

// The offline full sync against the fake chat server.
class TestOfflineSyncService : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { QLoggingCategory::setFilterRules("qt.httpserver.warning=false"); }

    void everyConversationInSidebarOrderAFailureIsCounted()
    {
        Harness h;
        LogCapture log;
        // The times fall from 3000 to 1000, so the order of seeding is also newest first. The
        // group without a title shows up in the progress under its target, "group:11".
        h.sidebar().addGroup(10, "Equipa", 3000);
        h.sidebar().addDm("ana", "Ana", 2000);
        h.sidebar().addGroup(11, "", 1000);
        h.historyFailsFor({"dm:ana"});

        awaitTask(h.service()->runFullSync());
        QCOMPARE(h.historyTargets(), (QStringList{"group:10", "dm:ana", "group:11"}));
        // Total, processed, label, running. The failed conversation raises the count to 2 like any
        // other, the last one already reports running as false, and a closing value clears the
        // label.
        QCOMPARE(h.progress, (QList<OfflineSyncProgress>{
                                 {3, 0, std::nullopt, true},
                                 {3, 1, QStringLiteral("Equipa"), true},
                                 {3, 2, QStringLiteral("Ana"), true},
                                 {3, 3, QStringLiteral("group:11"), false},
                                 {3, 3, std::nullopt, false},
                             }));
        QCOMPARE(countOf(log, "[offline-sync] failed for dm:ana"), 1);
        QVERIFY(log.has("[offline-sync] done (window=90d, processed=3/3, cancelled=false)"));
        const QMap<QString, qint64> records = h.syncRecords();
        // The failure leaves no record for dm:ana, although the log counts it among the 3
        // processed.
        QCOMPARE(records.keys(), (QStringList{"group:10", "group:11"}));
        // The fake clock is not advanced in this test, so the recorded time can be compared
        // exactly.
        QCOMPARE(records.value("group:10"), h.rig.clock->nowMs());
        QVERIFY(!h.service()->isRunning());
    }

    void noConversations()
    {
        Harness h;
        LogCapture log;
        awaitTask(h.service()->runFullSync());
        // With nothing to do, the run still reports a start and an end, but leaves out the closing
        // log line.
        QCOMPARE(h.progress, (QList<OfflineSyncProgress>{{0, 0, std::nullopt, true}, {0, 0, std::nullopt, false}}));
        QVERIFY(!log.has("[offline-sync] done"));
    }

    void aSecondCallJoinsTheRunningOne()
    {
        Harness h;
        h.sidebar().addGroup(10, "Equipa", 3000);
        h.historyFailsFor({});
        // A QCoro task runs at once up to its first suspension, so the first sync is under way
        // when the second call is made.
        auto first = h.service()->runFullSync();
        auto second = h.service()->runFullSync();
        awaitTask(std::move(second));
        // Only the second task was awaited. That the first is finished too, with one sidebar
        // request in total, shows that both calls shared a run.
        QVERIFY(first.isReady());
        awaitTask(std::move(first));
        QCOMPARE(h.rig.server->requestsTo("/api/conversations.php").size(), 1);
        QCOMPARE(h.historyTargets(), QStringList{"group:10"});
    }

    void theWindowOnlyShowsInTheLog()
    {
        Harness h;
        LogCapture log;
        h.sidebar().addGroup(10, "Equipa", 3000);
        h.historyFailsFor({});
        // 24 * 180 hours are the 180 days in the log. The request is unaffected: one page of 50
        // for the group.
        awaitTask(h.service()->runFullSync(std::chrono::hours(24 * 180)));
        QVERIFY(log.has("[offline-sync] done (window=180d, processed=1/1, cancelled=false)"));
        QCOMPARE(h.historyTargets(), QStringList{"group:10"});
        QCOMPARE(h.rig.server->requestsTo("/api/get_messages.php").first().queryValue("page_size"), QStringLiteral("50"));
    }

    void everyConversationWhateverTheActiveList()
    {
        // A fresh sidebar whose active custom list holds one conversation: the sync still
        // covers all of them.
        Harness h;
        h.sidebar().addGroup(10, "Equipa", 3000);
        h.sidebar().addDm("ana", "Ana", 2000);
        // Leaves out "ana" on purpose: a sync that followed the active list would request group:10
        // alone.
        const qint64 list = h.sidebar().addCustomList("Trabalho", {"group:10"});
        h.historyFailsFor({});
        auto sidebar = h.rig.container->read(conversationsRepositoryProvider);
        awaitTask(sidebar->refresh());
        sidebar->setActiveCustomListId(list);

        awaitTask(h.service()->runFullSync());
        QCOMPARE(h.historyTargets(), (QStringList{"group:10", "dm:ana"}));
    }

    void aFailedSidebarRefreshUsesTheCache()
    {
        Harness h;
        LogCapture log;
        // The cached conversation is stored under an id derived from the contact's name, and the
        // message below must use the same id to belong to it.
        const qint64 dm = dmConversationId(u"ana");
        awaitTask(h.db()->upsertConversation(
            CacheWriteMaps::conversation({{"id", dm}, {"type", "dm"}, {"title", "Ana"}, {"updated_at", 1}})));
        // Sent by "eu" to "ana", so the other side is "ana". This row supplies the contact for the
        // history request.
        awaitTask(h.db()->insertMessage(CacheWriteMaps::message({{"id", 5}, {"conversation_id", dm}, {"sender", "eu"},
            {"receiver", "ana"}, {"message", "oi"}, {"timestamp", 1}})));
        // Makes the sidebar refresh fail, which leaves the rows written above as the source of
        // conversations.
        h.rig.server->injectFault("/api/conversations.php", {.status = 500});
        h.historyFailsFor({});

        awaitTask(h.service()->runFullSync());
        QVERIFY(log.has("[offline-sync] sidebar refresh failed; using stale cache"));
        QCOMPARE(h.historyTargets(), QStringList{"dm:ana"}); // the peer comes from the cached messages
        QCOMPARE(h.syncRecords().keys(), QStringList{"dm:ana"});
    }

    void aCheckedRunFailsUnlessEverythingWasRefreshed_data()
    {
        // Holds either an endpoint path or a conversation target; the prefix decides below whether
        // a fault is injected or the history handler fails.
        QTest::addColumn<QString>("failing");
        QTest::addColumn<bool>("succeeds");
        QTest::newRow("all refreshed") << QString() << true;
        QTest::newRow("sidebar refresh failed") << "/api/conversations.php" << false;
        QTest::newRow("one conversation failed") << "dm:ana" << false;
    }
    void aCheckedRunFailsUnlessEverythingWasRefreshed()
    {
        QFETCH(QString, failing);
        QFETCH(bool, succeeds);
        Harness h;
        h.sidebar().addGroup(10, "Equipa", 3000);
        h.sidebar().addDm("ana", "Ana", 2000);
        h.historyFailsFor(failing.startsWith("dm:") ? QStringList{failing} : QStringList{});
        if (failing.startsWith("/api/"))
            h.rig.server->injectFault(failing, {.status = 500});

        auto running = h.service()->runFullSyncChecked();
        bool failed = false;
        // Awaiting the task rethrows its exception here. Another exception type is not caught and
        // would end the test as a failure.
        try {
            awaitTask(std::move(running));
        } catch (const AppException& e) {
            failed = true;
            QVERIFY(!e.message().isEmpty());
        }
        QCOMPARE(failed, !succeeds);
        // The running flag must be cleared after a failure as well, or the next call would find a
        // run that no longer exists.
        QVERIFY(!h.service()->isRunning());

        // The next run that does all its work succeeds again.
        h.rig.server->clearFaults();
        // Clearing injected faults does not touch the handler that fails for dm:ana, so the
        // handler is replaced too. The run after it has no try block: an exception there fails the
        // test.
        h.historyFailsFor({});
        awaitTask(h.service()->runFullSyncChecked());
    }

    void disposeStopsBeforeTheNextConversation()
    {
        Harness h;
        LogCapture log;
        h.sidebar().addGroup(10, "Equipa", 3000);
        h.sidebar().addGroup(11, "Outra", 2000);
        h.historyFailsFor({});
        // The delay follows the fake clock, so the first reply is held back until the test
        // advances the clock by 1000 ms.
        h.rig.server->injectFault("/api/get_messages.php", {.delay = std::chrono::milliseconds(1000), .times = 1});
        auto service = h.service();
        auto run = service->runFullSync();
        // Waits until the request has reached the server, so that dispose() falls in the middle of
        // the first conversation.
        QTRY_COMPARE(h.rig.server->requestsTo("/api/get_messages.php").size(), 1);
        service->dispose();
        h.rig.clock->advance(std::chrono::milliseconds(1000));
        awaitTask(std::move(run));
        // The conversation in progress is completed and counted, 1 of 2, and group:11 is never
        // requested.
        QCOMPARE(h.historyTargets(), QStringList{"group:10"});
        QVERIFY(log.has("[offline-sync] done (window=90d, processed=1/2, cancelled=true)"));
        QCOMPARE(h.progress.size(), 1); // only the start: later values went nowhere
        // The stored progress keeps changing after dispose() even though the signal is no longer
        // delivered, so the final state is read from the service itself.
        QCOMPARE(service->progress(), (OfflineSyncProgress{2, 1, std::nullopt, false}));
    }

private:
    // Matches the start of the line only, because the text after the conversation's name may vary
    // with the error.
    static int countOf(const LogCapture& log, const QString& prefix)
    {
        int n = 0;
        for (const QString& line : log.lines())
            n += line.startsWith(prefix) ? 1 : 0;
        return n;
    }
};

KOVA_TEST_GUILESS_MAIN(TestOfflineSyncService)
#include "tst_offline_sync_service.moc"
