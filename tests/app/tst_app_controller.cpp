/*
 * Drives the application controller through the first frame, session changes, lifecycle changes,
 * incoming calls and update checks, with fakes supplied through a provider container. The hooks
 * add a word to one shared list, so a test can compare both what ran and in which order. Time
 * passes when a test advances the fake clock, and work left for the end of the turn runs when a
 * test processes events. The overrides go into the container before the controller is built on it,
 * and the controller is destroyed before the container.
 */
#include "app/app_controller.h"
#include "app/router/router.h"
#include "app/router/router_provider.h"
#include "core/time/clock_provider.h"
#include "data/http/auth_events.h"
#include "data/updater/update_plain_error.h"
#include "data/updater/updater_providers.h"
#include "data/updater/windows_updater_provider.h"
#include "features/presence/data/presence_providers.h"
#include "support/harness/test_main.h"
#include "support/platform/fake_clock.h"
#include "support/platform/fake_window_controller.h"

#include <QTest>

namespace {

// Counts the pings and finishes at once. The co_return is what makes heartbeat() a coroutine, and
// since a QCoro task starts when it is called, the count has already risen when the call returns.
class FakeHeartbeatApi final : public PresenceApiHeartbeat {
public:
    int pings = 0;
    QCoro::Task<> heartbeat() override
    {
        ++pings;
        co_return;
    }
};

// Answers each check with the next scripted result; an empty version means "fail".
class FakeUpdater final : public WindowsUpdater {
public:
    FakeUpdater()
        : WindowsUpdater(nullptr)
    {
    }
    // Raised before the failure test in peek(), so failed checks are counted too.
    int checks = 0;
    // When false, the manifest still carries a version; the flag alone says whether there is
    // something to offer.
    bool available = true;
    QString version = QStringLiteral("2.0.0");
    // This flag alone makes a check fail; the version is not looked at.
    bool fail = false;
    // As this is a coroutine, the exception is kept in the task and reaches the caller when the
    // task is awaited, not when peek() is called.
    QCoro::Task<UpdatePeek> peek() override
    {
        ++checks;
        if (fail)
            throw UpdatePlainError(QStringLiteral("manifest: HTTP 204"));
        UpdateManifest manifest;
        manifest.version = version;
        co_return UpdatePeek{available, manifest};
    }
};

} // namespace

// What the running application does after its first frame, with the session, the
// lifecycle, ringing calls and the automatic update checks.
class TestAppController : public QObject {
    Q_OBJECT

    std::unique_ptr<ProviderContainer> container;
    std::shared_ptr<FakeClock> clock;
    std::shared_ptr<Router> router;
    std::shared_ptr<FakeHeartbeatApi> pings;
    std::shared_ptr<PresenceHeartbeat> heartbeat;
    std::shared_ptr<FakeUpdater> updater;
    std::shared_ptr<FakeWindowController> window;
    std::unique_ptr<AppController> app;
    // The shared log of the hooks. It belongs to the test object, which outlives the controller
    // whose hooks write to it.
    QStringList calls;

private slots:
    // Qt Test runs the functions on one object of this class, so each of them needs a fresh set of
    // objects here, or state would leak from one test into the next.
    void init()
    {
        container = std::make_unique<ProviderContainer>();
        clock = std::make_shared<FakeClock>();
        router = std::make_shared<Router>(RouterSessionState::Authenticated);
        pings = std::make_shared<FakeHeartbeatApi>();
        // The real heartbeat over a fake API and clock: ativo() reports its true state, and its
        // pings can be counted.
        heartbeat = std::make_shared<PresenceHeartbeat>(pings, clock);
        updater = std::make_shared<FakeUpdater>();
        window = std::make_shared<FakeWindowController>();
        // The overrides precede the controller, which is given the container when it is built and
        // may read from it from then on.
        container->overrideWithValue<Clock>(clockProvider, clock);
        container->overrideWithValue(routerProvider, router);
        container->overrideWithValue(presenceHeartbeatProvider, heartbeat);
        container->overrideWithValue<WindowsUpdater>(windowsUpdaterProvider, updater);
        app = std::make_unique<AppController>(*container, window);
        // Drops the words left by the previous test, since the list is not rebuilt like the other
        // members.
        calls.clear();
        app->setSessionHooks({[this] { calls << QStringLiteral("restore"); },
                              [this] { calls << QStringLiteral("markExpired"); },
                              [this] { calls << QStringLiteral("signedIn"); },
                              [this] { calls << QStringLiteral("signInSync"); }});
        app->setPushBootstrap([this] { calls << QStringLiteral("push"); });
        app->setRealtimeHooks({[this] { calls << QStringLiteral("eventRouter"); },
                               [this] { calls << QStringLiteral("connect"); },
                               [this] { calls << QStringLiteral("disconnect"); }});
    }
    // Runs after a failed test too. The controller was built on a reference to the container, so
    // it has to go first.
    void cleanup()
    {
        app.reset();
        container.reset();
    }

    // The second call must add nothing. Comparing the whole list also fixes the order: restore,
    // sign-in sync, push, event router.
    void firstFrameWorkRunsOnce()
    {
        app->onFirstFrame();
        app->onFirstFrame();
        QCOMPARE(calls, (QStringList{QStringLiteral("restore"), QStringLiteral("signInSync"), QStringLiteral("push"),
                                     QStringLiteral("eventRouter")}));
        // Restore has only begun: neither the connection nor presence is touched.
        QCOMPARE(pings->pings, 0);

        // This provider is not overridden, so the container hands out its own object, and an
        // expiry announced there has to end in the markExpired hook.
        container->read(authEventsProvider)->notifySessionExpired();
        QCOMPARE(calls.last(), QStringLiteral("markExpired"));
    }

    void sessionDrivesConnectionAndPresence()
    {
        // Unknown means that the session is not settled yet, so no hook may run.
        app->onSessionStateChanged(RouterSessionState::Unknown);
        QVERIFY(calls.isEmpty());
        app->onSessionStateChanged(RouterSessionState::Authenticated);
        // The connection is opened within the call itself, while "signedIn" appears after events
        // have been processed.
        QCOMPARE(calls, QStringList{QStringLiteral("connect")});
        QCoreApplication::processEvents();
        QCOMPARE(calls, (QStringList{QStringLiteral("connect"), QStringLiteral("signedIn")}));
        QVERIFY(heartbeat->ativo());
        // Presence pings once on starting; the fake clock has not moved.
        QCOMPARE(pings->pings, 1);
        app->onSessionStateChanged(RouterSessionState::Expired);
        QCOMPARE(calls.last(), QStringLiteral("disconnect"));
        QVERIFY(!heartbeat->ativo());

        // Not signed in: coming back to the foreground keeps presence off.
        app->onApplicationStateChanged(Qt::ApplicationActive);
        QVERIFY(!heartbeat->ativo());
        app->onSessionStateChanged(RouterSessionState::Authenticated);
        // While signed in, hidden and suspended switch presence off. Inactive switches it on again
        // just as active would: a window without the focus still counts as present.
        app->onApplicationStateChanged(Qt::ApplicationHidden);
        QVERIFY(!heartbeat->ativo());
        app->onApplicationStateChanged(Qt::ApplicationInactive);
        QVERIFY(heartbeat->ativo());
        app->onApplicationStateChanged(Qt::ApplicationSuspended);
        QVERIFY(!heartbeat->ativo());
    }

    // The container hears of the new user in its own handler of the same change, perhaps
    // after the controller: the signed-in work waits for the end of the turn, and is not
    // done for a session that ended meanwhile.
    void signedInWorkWaitsForTheEndOfTheTurn()
    {
        app->onSessionStateChanged(RouterSessionState::Authenticated);
        QVERIFY(!calls.contains(QStringLiteral("signedIn")));
        QCoreApplication::processEvents();
        QCOMPARE(calls.count(QStringLiteral("signedIn")), 1);

        calls.clear();
        app->onSessionStateChanged(RouterSessionState::Expired);
        // Three changes in one turn. The connection follows each of them at once, but by the time
        // events are processed the session is anonymous, so the signed-in work queued by the
        // middle change is dropped.
        app->onSessionStateChanged(RouterSessionState::Authenticated);
        app->onSessionStateChanged(RouterSessionState::Anonymous);
        QCoreApplication::processEvents();
        QCOMPARE(calls, (QStringList{QStringLiteral("disconnect"), QStringLiteral("connect"), QStringLiteral("disconnect")}));
    }

    void ringingCallOpensItsScreenOnce()
    {
        router->go(QStringLiteral("/contacts"));
        window->minimized = true;
        // Two calls that must not ring: the first has the id 0, the second has its second field
        // set. Neither moves the router nor sets a ringing id.
        app->onIncomingCall({0, false, false, QStringLiteral("ana"), {}, {}});
        app->onIncomingCall({8, true, false, QStringLiteral("ana"), {}, {}});
        QCOMPARE(router->location(), QStringLiteral("/contacts"));
        QVERIFY(!app->ringingCallId());

        // The third field chooses the mode: true gives "video" here, and false gives "audio" at
        // the end of this test.
        app->onIncomingCall({7, false, true, QStringLiteral("ana"), QStringLiteral("Ana Lima"), QStringLiteral("bia")});
        // A minimized window is restored before it is shown and focused.
        QCOMPARE(window->actions, (QStringList{QStringLiteral("restore"), QStringLiteral("show"), QStringLiteral("focus")}));
        QCOMPARE(router->location(), QStringLiteral("/call/incoming/7"));
        QCOMPARE(router->pages().size(), 2); // above the contacts screen
        // The path holds just the call id; who is calling, the mode and who sent the invitation
        // travel in "extra".
        const QVariantMap extra = router->currentPage().arguments.value(QStringLiteral("extra")).toMap();
        QCOMPARE(extra, (QVariantMap{{QStringLiteral("caller"), QStringLiteral("ana")},
                                     {QStringLiteral("caller_name"), QStringLiteral("Ana Lima")},
                                     {QStringLiteral("mode"), QStringLiteral("video")},
                                     {QStringLiteral("invited_by"), QStringLiteral("bia")}}));
        QCOMPARE(router->currentPage().arguments.value(QStringLiteral("callId")).toString(), QStringLiteral("7"));

        // The same call announced again while it rings must not open a second screen.
        app->onIncomingCall({7, false, true, QStringLiteral("ana"), {}, {}});
        QCOMPARE(router->pages().size(), 2);
        // The end of another call leaves the ringing one alone.
        app->onCallEnded(9);
        QCOMPARE(app->ringingCallId(), 7);
        app->onCallEnded(7);
        QVERIFY(!app->ringingCallId());
        // Once call 7 has ended, its id may ring again. The count goes from 2 to 3 because
        // onCallEnded() forgets the id but leaves the earlier call page on the stack.
        app->onIncomingCall({7, false, false, QStringLiteral("ana"), {}, {}});
        QCOMPARE(router->pages().size(), 3);
        QCOMPARE(router->currentPage().arguments.value(QStringLiteral("extra")).toMap().value(QStringLiteral("mode")),
                 QVariant(QStringLiteral("audio")));
    }

    void updateChecksRunAfter4SecondsThenEvery30Minutes()
    {
        QStringList prompted;
        // The lambda writes to a local list, and the controller holds it until cleanup(), so no
        // check may run after this function returns. The manifest is taken by value and thus lives
        // in the coroutine's own frame.
        app->setUpdateDialog([&prompted](UpdateManifest manifest) -> QCoro::Task<> {
            prompted << manifest.version;
            co_return;
        });
        app->onFirstFrame();
        // One millisecond short of 4 seconds, then the last one: 3999 + 1 = 4000. The fake updater
        // never suspends, so the check has finished when advance() returns.
        clock->advance(std::chrono::milliseconds(3999));
        QCOMPARE(updater->checks, 0);
        clock->advance(std::chrono::milliseconds(1));
        QCOMPARE(updater->checks, 1);
        QVERIFY(container->read(updateAvailableProvider)->available());
        QCOMPARE(prompted, QStringList{QStringLiteral("2.0.0")});

        clock->advance(std::chrono::minutes(30));
        QCOMPARE(updater->checks, 2);
        QCOMPARE(prompted.size(), 1); // the same version is not offered twice

        // A version not offered before is prompted at the next periodic check.
        updater->version = QStringLiteral("2.1.0");
        clock->advance(std::chrono::minutes(30));
        QCOMPARE(prompted.last(), QStringLiteral("2.1.0"));
    }

    void aCheckWithin15MinutesDoesNothingEvenAfterAFailure()
    {
        updater->fail = true;
        // The error does not leave the check but is logged as a warning. Qt Test fails the test if
        // this message never comes.
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("update: verificação automática falhou")));
        QCoro::waitFor(app->runAutoUpdateCheck());
        QCOMPARE(updater->checks, 1);
        // 14 minutes after the failed check a new one is refused; one more minute makes exactly 15
        // and it runs, so the limit itself is allowed. onFirstFrame() is not called here, so no
        // periodic check disturbs the count.
        clock->advance(std::chrono::minutes(14));
        QCoro::waitFor(app->runAutoUpdateCheck());
        QCOMPARE(updater->checks, 1);
        clock->advance(std::chrono::minutes(1));
        updater->fail = false;
        QCoro::waitFor(app->runAutoUpdateCheck());
        QCOMPARE(updater->checks, 2);
    }

    void withoutADialogHostTheVersionIsOfferedAgain()
    {
        // The update is marked as available, but with no dialog set the version is not recorded as
        // prompted, which is why a later check may still offer it.
        QCoro::waitFor(app->runAutoUpdateCheck());
        QVERIFY(container->read(updateAvailableProvider)->available());
        QVERIFY(!app->lastPromptedVersion());
        QStringList prompted;
        app->setUpdateDialog([&prompted](UpdateManifest manifest) -> QCoro::Task<> {
            prompted << manifest.version;
            co_return;
        });
        // Moves past the 15-minute limit; otherwise the next check would do nothing.
        clock->advance(std::chrono::minutes(15));
        QCoro::waitFor(app->runAutoUpdateCheck());
        QCOMPARE(prompted, QStringList{QStringLiteral("2.0.0")});

        // A check that finds no update takes the earlier one back, although the manifest still
        // names a version.
        updater->available = false;
        clock->advance(std::chrono::minutes(15));
        QCoro::waitFor(app->runAutoUpdateCheck());
        QVERIFY(!container->read(updateAvailableProvider)->available());
    }
};

KOVA_TEST_MAIN(TestAppController)
#include "tst_app_controller.moc"
