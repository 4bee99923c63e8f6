#include "platform/connectivity/qt_connectivity_source.h"
#include "support/harness/await_task.h"
#include "support/harness/test_main.h"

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
        QTest::newRow("disconnected") << R::Disconnected << M::WiFi << QStringList{"none"};
        QTest::newRow("wifi") << R::Online << M::WiFi << QStringList{"wifi"};
        QTest::newRow("ethernet") << R::Online << M::Ethernet << QStringList{"ethernet"};
        QTest::newRow("cellular") << R::Online << M::Cellular << QStringList{"mobile"};
        QTest::newRow("bluetooth") << R::Online << M::Bluetooth << QStringList{"other"};
        QTest::newRow("unknown medium") << R::Online << M::Unknown << QStringList{"other"};
        QTest::newRow("local network only is a link") << R::Local << M::Ethernet << QStringList{"ethernet"};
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
            source.listen();
            const QStringList kinds = awaitTask(source.check());
            QCOMPARE(kinds.size(), 1);
        } catch (const std::runtime_error&) {
            QVERIFY_THROWS_EXCEPTION(std::runtime_error, awaitTask(source.check()));
        }
    }
};

KOVA_TEST_GUILESS_MAIN(TestQtConnectivitySource)
#include "tst_qt_connectivity_source.moc"
