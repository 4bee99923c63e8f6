#include "plugins/webrtc/gst_ice_servers.h"
#include "support/harness/test_main.h"

#include <QJsonArray>
#include <QTest>

// The ICE servers a call gets, in webrtcbin's URI forms, and the loopback candidate filter.
class TestGstIceServers : public QObject {
    Q_OBJECT

private slots:
    void fromConfiguration_data()
    {
        QTest::addColumn<QJsonObject>("configuration");
        QTest::addColumn<QString>("stun");
        QTest::addColumn<QStringList>("turns");

        const auto servers = [](const QJsonArray& list) { return QJsonObject{{"iceServers", list}}; };
        QTest::newRow("none") << QJsonObject() << QString() << QStringList();
        QTest::newRow("first stun only")
            << servers({QJsonObject{{"urls", QJsonArray{"stun:a.example:3478", "stun:b.example:3478"}}}})
            << "stun://a.example:3478" << QStringList();
        QTest::newRow("stun already a uri")
            << servers({QJsonObject{{"urls", QJsonArray{"stun://a.example:3478"}}}}) << "stun://a.example:3478"
            << QStringList();
        QTest::newRow("turn and turns with encoded credentials")
            << servers({QJsonObject{{"urls", QJsonArray{"turn:t.example:3478?transport=udp", "turns:t.example:5349"}},
                                    {"username", "ana@kova"},
                                    {"credential", "p:w/d"}}})
            << QString()
            << QStringList{"turn://ana%40kova:p%3Aw%2Fd@t.example:3478?transport=udp",
                           "turns://ana%40kova:p%3Aw%2Fd@t.example:5349"};
        QTest::newRow("other schemes ignored")
            << servers({QJsonObject{{"urls", QJsonArray{"https://x.example", "turnx:y"}}}}) << QString() << QStringList();
    }
    void fromConfiguration()
    {
        QFETCH(QJsonObject, configuration);
        QFETCH(QString, stun);
        QFETCH(QStringList, turns);
        const GstIceServers servers = GstIceServers::fromConfiguration(configuration);
        QCOMPARE(servers.stun, stun);
        QCOMPARE(servers.turns, turns);
    }

    void loopbackCandidate_data()
    {
        QTest::addColumn<QString>("candidate");
        QTest::addColumn<bool>("loopback");
        QTest::newRow("loopback") << "candidate:1 1 UDP 2015363327 127.0.0.1 40000 typ host" << true;
        QTest::newRow("lan") << "candidate:2 1 UDP 2015363327 192.168.1.20 40000 typ host" << false;
        QTest::newRow("address elsewhere") << "candidate:3 1 UDP 127.0.0.1 10.0.0.1 40000 typ host" << false;
        QTest::newRow("too short") << "candidate:1 1 UDP 127.0.0.1" << false;
        QTest::newRow("empty") << QString() << false;
    }
    void loopbackCandidate()
    {
        QFETCH(QString, candidate);
        QFETCH(bool, loopback);
        QCOMPARE(GstIceServers::isLoopbackCandidate(candidate), loopback);
    }
};

KOVA_TEST_GUILESS_MAIN(TestGstIceServers)
#include "tst_gst_ice_servers.moc"
