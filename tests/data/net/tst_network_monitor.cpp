/*
 * Drives a network monitor through a fake platform source and checks what it believes and what it
 * signals. The monitor begins as online, asks once for the present state and listens for changes;
 * both paths feed the same belief, and statusChange is sent when that belief flips. The tests on
 * the monitor itself create their spy before the source answers, since an earlier signal would not
 * be counted. Where the providers are used, the source has to be overridden before the first read,
 * because that read builds the monitor.
 */
#include "data/net/always_online_network_monitor.h"
#include "data/net/connectivity_network_monitor.h"
#include "data/net/providers.h"
#include "platform/connectivity/connectivity_source_provider.h"
#include "support/harness/test_main.h"
#include "support/platform/fake_connectivity_source.h"

#include <QSignalSpy>
#include <QTest>

using Notifications = QList<QStringList>;
using Events = QList<bool>;

namespace {

// Takes the first argument of each recorded signal, which is the new online state, so a whole run
// can be compared with one list.
Events eventsOf(const QSignalSpy& spy)
{
    Events out;
    for (const QList<QVariant>& args : spy)
        out << args.at(0).toBool();
    return out;
}

} // namespace

class TestNetworkMonitor : public QObject {
    Q_OBJECT
private slots:
    // Qt Test calls this before every test function and every data row, so no pending check or
    // failure flag carries over.
    void init() { m_source = std::make_shared<FakeConnectivitySource>(); }

    // The monitor is offline when the reported list holds nothing but "none", or nothing at all.
    // Any other kind makes it online, even one such as "other" that says little about the
    // connection.
    void decisionRule_data()
    {
        QTest::addColumn<Notifications>("notifications");
        QTest::addColumn<Events>("expectedEvents");
        QTest::addColumn<bool>("finallyOnline");

        // This is one notification with an empty list, not a run without notifications; it
        // therefore flips the initial online state and sends false.
        QTest::newRow("empty list is offline") << Notifications{{}} << Events{false} << false;
        QTest::newRow("none is offline") << Notifications{{"none"}} << Events{false} << false;
        QTest::newRow("none and wifi is online") << Notifications{{"none", "wifi"}} << Events{} << true;
        QTest::newRow("only vpn is online") << Notifications{{"vpn"}} << Events{} << true;
        QTest::newRow("only other is online") << Notifications{{"other"}} << Events{} << true;
        QTest::newRow("same outcome twice sends once") << Notifications{{"none"}, {"none"}, {}} << Events{false} << false;
        // From online: none sends false, wifi sends true, ethernet changes nothing, the doubled
        // none sends false and mobile sends true. Five notifications give four events.
        QTest::newRow("back and forth") << Notifications{{"none"}, {"wifi"}, {"ethernet"}, {"none", "none"}, {"mobile"}}
                                        << Events{false, true, false, true} << true;
    }
    void decisionRule()
    {
        QFETCH(Notifications, notifications);
        QFETCH(Events, expectedEvents);
        QFETCH(bool, finallyOnline);

        ConnectivityNetworkMonitor monitor(m_source);
        QSignalSpy spy(&monitor, &NetworkMonitor::statusChange);
        // The initial read is still unanswered here, so this is the assumed state and not a
        // measured one.
        QVERIFY(monitor.isOnline());
        for (const QStringList& kinds : notifications)
            m_source->sendChange(kinds);
        QCOMPARE(eventsOf(spy), expectedEvents);
        QCOMPARE(monitor.isOnline(), finallyOnline);
    }

    void startWithoutNetwork()
    {
        ConnectivityNetworkMonitor monitor(m_source);
        QSignalSpy spy(&monitor, &NetworkMonitor::statusChange);
        QVERIFY(monitor.isOnline()); // before the platform answers
        // The constructor has asked for the state, and the fake holds the question back until
        // answerChecks or failChecks is called.
        QCOMPARE(m_source->pendingChecks, 1);

        // ignoreMessage also makes the test fail if the message does not come, so it has to stand
        // before the call that logs it.
        QTest::ignoreMessage(QtInfoMsg, "[rede] agora OFFLINE");
        m_source->answerChecks({"none"});
        QCOMPARE(eventsOf(spy), Events{false});
        QVERIFY(!monitor.isOnline());
    }

    void startWithNetworkSendsNothing()
    {
        ConnectivityNetworkMonitor monitor(m_source);
        QSignalSpy spy(&monitor, &NetworkMonitor::statusChange);
        // The answer agrees with the assumed state, so there is no change to send.
        m_source->answerChecks({"wifi"});
        QCOMPARE(spy.count(), 0);
        QVERIFY(monitor.isOnline());
    }

    void theLastAnswerWins_data()
    {
        QTest::addColumn<bool>("initialReadFirst");
        QTest::addColumn<Events>("expectedEvents");
        QTest::addColumn<bool>("finallyOnline");
        QTest::newRow("initial read, then notification") << true << Events{false} << false;
        // The read was requested before the notification but is answered after it, and still
        // decides. Offline is sent first and then online.
        QTest::newRow("notification, then initial read") << false << Events{false, true} << true;
    }
    void theLastAnswerWins()
    {
        QFETCH(bool, initialReadFirst);
        QFETCH(Events, expectedEvents);
        QFETCH(bool, finallyOnline);
        ConnectivityNetworkMonitor monitor(m_source);
        QSignalSpy spy(&monitor, &NetworkMonitor::statusChange);
        if (initialReadFirst) {
            m_source->answerChecks({"wifi"});
            m_source->sendChange({"none"});
        } else {
            m_source->sendChange({"none"});
            m_source->answerChecks({"wifi"});
        }
        QCOMPARE(eventsOf(spy), expectedEvents);
        QCOMPARE(monitor.isOnline(), finallyOnline);
    }

    void platformFailuresAreLoggedAndAbsorbed()
    {
        // The constructor subscribes, so the flag must be set before the monitor is built.
        m_source->failListen = true;
        QTest::ignoreMessage(QtWarningMsg,
                             "[rede] assinatura de conectividade falhou (seguindo otimista)\n  error: no connectivity backend");
        ConnectivityNetworkMonitor monitor(m_source);
        QSignalSpy spy(&monitor, &NetworkMonitor::statusChange);
        QCOMPARE(m_source->checkCalls, 1); // the initial read still happens

        QTest::ignoreMessage(QtDebugMsg, "[rede] checkConnectivity falhou (ignorado)\n  error: timed out");
        // A failed read gives no state to take over, so the monitor stays with its assumption of
        // being online.
        m_source->failChecks("timed out");
        QVERIFY(monitor.isOnline());
        QCOMPARE(spy.count(), 0);
    }

    void streamErrorsChangeNothing()
    {
        ConnectivityNetworkMonitor monitor(m_source);
        QSignalSpy spy(&monitor, &NetworkMonitor::statusChange);
        // Going offline first makes the check meaningful: a stream error that reset the monitor to
        // its initial state would show up as online.
        m_source->sendChange({"none"});
        QTest::ignoreMessage(QtWarningMsg, "[rede] stream de conectividade falhou\n  error: dbus gone");
        m_source->sendError("dbus gone");
        QVERIFY(!monitor.isOnline());
        QCOMPARE(spy.count(), 1);
    }

    void nothingIsSentAfterDispose()
    {
        ConnectivityNetworkMonitor monitor(m_source);
        QSignalSpy spy(&monitor, &NetworkMonitor::statusChange);
        // After this, changes from the source no longer reach the monitor, so it neither sends nor
        // turns offline on the next line.
        monitor.dispose();
        m_source->sendChange({"none"});
        QCOMPARE(spy.count(), 0);
        QVERIFY(monitor.isOnline());

        // A late initial read still moves the belief, silently.
        m_source->answerChecks({"none"});
        QVERIFY(!monitor.isOnline());
        QCOMPARE(spy.count(), 0);
    }

    void aMonitorGoneBeforeTheInitialReadIsLeftAlone()
    {
        {
            // Building the monitor leaves its initial read open, and the end of the block destroys
            // it before the answer comes.
            ConnectivityNetworkMonitor monitor(m_source);
        }
        m_source->answerChecks({"none"}); // must not touch the destroyed monitor
        QCOMPARE(m_source->pendingChecks, 0);
    }

    void alwaysOnlineNeverChanges()
    {
        AlwaysOnlineNetworkMonitor monitor;
        QSignalSpy spy(&monitor, &NetworkMonitor::statusChange);
        QVERIFY(monitor.isOnline());
        // Gives a signal that was queued instead of sent directly the chance to arrive before the
        // count is checked.
        QCoreApplication::processEvents();
        QCOMPARE(spy.count(), 0);
    }

    void isOnlineProviderGivesTheCurrentValueThenChanges()
    {
        // With this set the fake answers while the monitor is being built, so the provider's first
        // value is already the measured one.
        m_source->immediateAnswer = QStringList{"none"};
        ProviderContainer container;
        container.overrideWithValue<ConnectivitySource>(connectivitySourceProvider, m_source);

        auto monitor = container.read(networkMonitorProvider);
        QVERIFY(!monitor->isOnline()); // the initial read answered at once
        auto status = container.read(isOnlineProvider);
        QVERIFY(!status->online());

        QSignalSpy spy(status.get(), &OnlineStatus::onlineChanged);
        m_source->sendChange({"ethernet"});
        m_source->sendChange({"wifi"});
        m_source->sendChange({});
        // Status follows the belief and not the kind of network: ethernet sends true, wifi sends
        // nothing and the empty list sends false.
        QCOMPARE(eventsOf(spy), (Events{true, false}));
        QCOMPARE(status->online(), false);
    }

    void disposingTheProviderEndsTheSubscription()
    {
        ProviderContainer container;
        container.overrideWithValue<ConnectivitySource>(connectivitySourceProvider, m_source);
        auto monitor = container.read(networkMonitorProvider);
        QSignalSpy spy(monitor.get(), &NetworkMonitor::statusChange);
        // The container lets go of its monitor and ends the subscription, while the pointer held
        // here keeps the object alive for the spy.
        container.invalidate(networkMonitorProvider);
        m_source->sendChange({"none"});
        QCOMPARE(spy.count(), 0);
        // The old monitor still exists at this point, so a new one cannot have the same address by
        // chance.
        QVERIFY(container.read(networkMonitorProvider).get() != monitor.get());
    }

private:
    // Shared with the monitor or the container, so the test can go on steering the source after
    // handing it over.
    std::shared_ptr<FakeConnectivitySource> m_source;
};

KOVA_TEST_GUILESS_MAIN(TestNetworkMonitor)
#include "tst_network_monitor.moc"
