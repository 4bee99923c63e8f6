/*
 * Checks how Qt's network state becomes the list of connection kinds, and how the source behaves
 * when it is used at once or held first. The mapping is a static function and is tested by table.
 * The other cases use the real network backend of the machine, so they accept either outcome, one
 * kind or a runtime_error, and check that listen and check agree on it.
 */
#include "platform/connectivity/qt_connectivity_source.h"
#include "support/harness/await_task.h"
#include "support/harness/test_main.h"

#include <QCoreApplication>
#include <QSignalSpy>
#include <QTest>

using R = QNetworkInformation::Reachability;
using M = QNetworkInformation::TransportMedium;

class TestQtConnectivitySource : public QObject {
    Q_OBJECT
private slots:
    void kinds_data()
    {
        QTest::addColumn<R>("reachability");
        QTest::addColumn<M>("medium");
        QTest::addColumn<QStringList>("kinds");
        // Reachability is looked at first: with no connection, the Wi-Fi medium is ignored.
        QTest::newRow("disconnected") << R::Disconnected << M::WiFi << QStringList{"none"};
        QTest::newRow("wifi") << R::Online << M::WiFi << QStringList{"wifi"};
        QTest::newRow("ethernet") << R::Online << M::Ethernet << QStringList{"ethernet"};
        QTest::newRow("cellular") << R::Online << M::Cellular << QStringList{"mobile"};
        QTest::newRow("bluetooth") << R::Online << M::Bluetooth << QStringList{"other"};
        QTest::newRow("unknown medium") << R::Online << M::Unknown << QStringList{"other"};
        QTest::newRow("local network only is a link") << R::Local << M::Ethernet << QStringList{"ethernet"};
        // Not knowing is not the same as being offline, so this gives "other" and not "none".
        QTest::newRow("unknown reachability") << R::Unknown << M::Unknown << QStringList{"other"};
    }
    void kinds()
    {
        QFETCH(R, reachability);
        QFETCH(M, medium);
        QFETCH(QStringList, kinds);
        QCOMPARE(QtConnectivitySource::kindsFor(reachability, medium), kinds);
    }

    void answersOrFailsCleanlyWithoutABackend()
    {
        // Whether a backend loads depends on the machine; either way nothing crashes.
        QtConnectivitySource source;
        try {
            source.listen();
            // A second listen must be harmless, as more than one caller may ask for it.
            source.listen();
            const QStringList kinds = awaitTask(source.check());
            QCOMPARE(kinds.size(), 1);
        } catch (const std::runtime_error&) {
            // Whichever call threw above, a later check must fail in the same way and not hang or
            // give an empty list.
            QVERIFY_THROWS_EXCEPTION(std::runtime_error, awaitTask(source.check()));
        }
    }

    void heldUntilReleased()
    {
        // Held, the source loads nothing: a listen is remembered and a check waits. Once
        // released, the check answers and the remembered listen runs: without a backend
        // its listeners hear of the failure instead of the caller catching it.
        QtConnectivitySource source;
        QSignalSpy failures(&source, &ConnectivitySource::failed);
        source.hold();
        source.listen();
        bool answered = false;
        bool threw = false;
        QStringList kinds;
        // Everything is passed as a parameter and not captured: the lambda object is gone at the
        // end of this statement, while the coroutine is still suspended and keeps its own copy of
        // the parameters.
        QCoro::Task<> checking = [](QtConnectivitySource& held, bool& done, bool& failed, QStringList& out) -> QCoro::Task<> {
            try {
                out = co_await held.check();
            } catch (const std::runtime_error&) {
                failed = true;
            }
            done = true;
        }(source, answered, threw, kinds);
        // Gives a check that didn't wait the chance to finish, so the next line would catch it.
        QCoreApplication::processEvents();
        QVERIFY(!answered);
        source.release();
        // Runs the event loop until the check has finished or the time limit is reached.
        QTRY_VERIFY(answered);
        if (threw) {
            // Exactly one signal, from the remembered listen; the failed check reports through its
            // own exception.
            QCOMPARE(failures.count(), 1);
        } else {
            QCOMPARE(kinds.size(), 1);
            QCOMPARE(failures.count(), 0);
        }
    }
};

KOVA_TEST_GUILESS_MAIN(TestQtConnectivitySource)
#include "tst_qt_connectivity_source.moc"
