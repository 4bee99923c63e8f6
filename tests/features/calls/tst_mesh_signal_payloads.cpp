/*
 * Checks how signal payloads are read by turning each accepted one into its typed form and back to
 * JSON, then comparing the result with what should be left. Descriptions are taken whole or
 * refused, while a candidate loses its unusable fields and keeps the rest.
 */
#include "features/calls/data/mesh_signal_payloads.h"
#include "support/harness/test_main.h"

#include <QTest>

// The payloads of offers, answers and candidates as they come from other clients: what is
// taken, and what is refused or left out.
class TestMeshSignalPayloads : public QObject {
    Q_OBJECT

private slots:
    void description_data()
    {
        QTest::addColumn<QJsonValue>("payload");
        QTest::addColumn<bool>("taken");
        QTest::newRow("offer") << QJsonValue(QJsonObject{{"type", "offer"}, {"sdp", "v=0"}}) << true;
        QTest::newRow("no sdp") << QJsonValue(QJsonObject{{"type", "offer"}}) << false;
        // The key is there but holds no text, which counts the same as a missing one.
        QTest::newRow("null type") << QJsonValue(QJsonObject{{"type", QJsonValue::Null}, {"sdp", "v=0"}}) << false;
        QTest::newRow("not an object") << QJsonValue("v=0") << false;
    }
    void description()
    {
        QFETCH(QJsonValue, payload);
        QFETCH(bool, taken);
        const std::optional<RtcSessionDescription> description = MeshSignalPayloads::descriptionFrom(payload);
        QCOMPARE(description.has_value(), taken);
        // Nothing may be lost or added on the way there and back.
        if (taken)
            QCOMPARE(toJsonObject(MeshSignalPayloads::descriptionPayload(*description)), payload.toObject());
    }

    void candidate_data()
    {
        QTest::addColumn<QJsonValue>("payload");
        QTest::addColumn<bool>("taken");
        QTest::addColumn<QJsonObject>("kept");
        const QJsonObject full{{"candidate", "candidate:1 1 UDP 1 127.0.0.1 4 typ host"}, {"sdpMid", "0"}, {"sdpMLineIndex", 1}};
        QTest::newRow("full") << QJsonValue(full) << true << full;
        QTest::newRow("negative index left out")
            << QJsonValue(QJsonObject{{"candidate", "c"}, {"sdpMLineIndex", -1}}) << true << QJsonObject{{"candidate", "c"}};
        // 4294967296 is 2^32; cut to 32 bits it would become 0, a valid index pointing at the
        // wrong media line. The field is dropped instead.
        QTest::newRow("index beyond int left out")
            << QJsonValue(QJsonObject{{"candidate", "c"}, {"sdpMLineIndex", 4294967296.0}}) << true
            << QJsonObject{{"candidate", "c"}};
        // Even without its main field the payload is taken; among these rows, only one that is not
        // an object is refused.
        QTest::newRow("null candidate left out")
            << QJsonValue(QJsonObject{{"candidate", QJsonValue::Null}, {"sdpMid", "0"}}) << true << QJsonObject{{"sdpMid", "0"}};
        QTest::newRow("not an object") << QJsonValue(QJsonArray()) << false << QJsonObject();
    }
    void candidate()
    {
        QFETCH(QJsonValue, payload);
        QFETCH(bool, taken);
        QFETCH(QJsonObject, kept);
        const std::optional<RtcIceCandidate> candidate = MeshSignalPayloads::candidateFrom(payload);
        QCOMPARE(candidate.has_value(), taken);
        if (taken)
            QCOMPARE(toJsonObject(MeshSignalPayloads::candidatePayload(*candidate)), kept);
    }
};

KOVA_TEST_GUILESS_MAIN(TestMeshSignalPayloads)
#include "tst_mesh_signal_payloads.moc"
