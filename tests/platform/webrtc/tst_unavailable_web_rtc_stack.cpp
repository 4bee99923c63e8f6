/*
 * Checks the user's text and the failing behaviour of the WebRTC stack used when calls cannot run.
 * The text is built first, handed to the stack, and must come back unchanged as the message of the
 * AppException that each refused request throws.
 */
#include "core/errors/app_exception.h"
#include "platform/webrtc/unavailable_web_rtc_stack.h"
#include "support/harness/await_task.h"
#include "support/harness/test_main.h"

#include <QTest>

// The stack of a system where calls cannot run (the calls plugin or GStreamer missing):
// captures and connections fail with the user's text, the switches do nothing.
class TestUnavailableWebRtcStack : public QObject {
    Q_OBJECT

private slots:
    void text_data()
    {
        QTest::addColumn<QStringList>("missing");
        QTest::addColumn<QString>("text");
        QTest::newRow("nothing could start")
            << QStringList() << "As chamadas não estão disponíveis neste computador: o GStreamer não pôde ser iniciado.";
        QTest::newRow("elements missing")
            << QStringList{"vp8enc", "nicesrc"}
            << "As chamadas não estão disponíveis neste computador: faltam componentes do GStreamer (vp8enc, nicesrc).";
    }
    void text()
    {
        QFETCH(QStringList, missing);
        QFETCH(QString, text);
        QCOMPARE(UnavailableWebRtcStack::text(missing), text);
    }

    void everyRequestFailsWithTheText()
    {
        const QString text = UnavailableWebRtcStack::text({});
        UnavailableWebRtcStack stack(text);
        // Turns a failure into its message. A task that succeeds gives an empty string, which
        // differs from the text, so a request that wrongly works is caught too.
        const auto messageOf = [](auto task) -> QString {
            try {
                awaitTask(std::move(task));
            } catch (const AppException& e) {
                return e.message();
            }
            return QString();
        };
        QCOMPARE(messageOf(stack.getUserMedia(RtcMediaConstraints{true, true})), text);
        QCOMPARE(messageOf(stack.createPeerConnection(QJsonObject())), text);
        // Awaited without the helper, so an exception here would fail the test; the null argument
        // must be accepted.
        awaitTask(stack.switchCamera(nullptr));
        awaitTask(stack.setSpeakerphone(true));
    }
};

KOVA_TEST_GUILESS_MAIN(TestUnavailableWebRtcStack)
#include "tst_unavailable_web_rtc_stack.moc"
