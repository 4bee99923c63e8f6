/*
 * Tests what a voice message bubble shows, in two parts. The static statusLine turns a set of
 * inputs into a kind and a time text, and its rows fix which input wins when several apply. The
 * second part sets the message's properties on a bare player and reads back its button, its
 * unplayed mark and the resting values of speed and slider.
 */
#include "screens/chat/bodies/voice_message_player.h"
#include "support/harness/test_main.h"

#include <QTest>

using namespace std::chrono_literals;
using Inputs = VoiceMessagePlayer::StatusInputs;
using Line = VoiceMessagePlayer::StatusLine;
// Lets the struct travel through a QTest data column. The macro has to stand at global scope,
// outside the test class.
Q_DECLARE_METATYPE(VoiceMessagePlayer::StatusInputs)

class TestVoiceBody : public QObject {
    Q_OBJECT
private slots:
    void statusLine_data()
    {
        QTest::addColumn<Inputs>("inputs");
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("time");
        // The values are positional, so they must follow the member order of StatusInputs. This
        // base is a message on the server with its file present, at rest and 12 s long.
        const Inputs ready{false, true, false, true, false, false, 0ms, 12000ms};
        // Works on a copy of the base, so a row names only what differs and cannot affect the next
        // one.
        auto with = [ready](auto change) {
            Inputs in = ready;
            change(in);
            return in;
        };
        // playing is set as well, to show that the error hides the progress.
        QTest::newRow("an error comes first") << with([](Inputs& i) { i.error = true; i.playing = true; }) << "error" << "";
        QTest::newRow("queued offline") << with([](Inputs& i) { i.onServer = false; i.queued = true; }) << "queued" << "";
        QTest::newRow("still sending") << with([](Inputs& i) { i.onServer = false; }) << "sending" << "";
        QTest::newRow("no file, no download") << with([](Inputs& i) { i.hasLocalFile = false; }) << "download" << "";
        // With no local file the kind would be "download"; a running download shows the length
        // instead, 12000 ms as 0:12.
        QTest::newRow("downloading shows the duration")
            << with([](Inputs& i) { i.hasLocalFile = false; i.downloading = true; }) << "duration" << "0:12";
        QTest::newRow("playing") << with([](Inputs& i) { i.playing = true; i.position = 3000ms; }) << "progress"
                                 << "0:03 / 0:12";
        // A position above zero is enough for progress, even when not playing. 65 s reads 1:05 and
        // 125 s reads 2:05, the minutes without padding.
        QTest::newRow("paused midway") << with([](Inputs& i) { i.position = 65000ms; i.duration = 125000ms; })
                                       << "progress" << "1:05 / 2:05";
        // A duration of 0 means unknown here and prints as --:--, not 0:00.
        QTest::newRow("playing without a duration")
            << with([](Inputs& i) { i.playing = true; i.position = 3000ms; i.duration = 0ms; }) << "progress"
            << "0:03 / --:--";
        QTest::newRow("at rest") << ready << "duration" << "0:12";
        // At rest with no known length there is no time to show, so the kind changes to "audio".
        QTest::newRow("at rest without a duration") << with([](Inputs& i) { i.duration = 0ms; }) << "audio" << "";
    }
    void statusLine()
    {
        QFETCH(Inputs, inputs);
        QFETCH(QString, kind);
        QFETCH(QString, time);
        QCOMPARE(VoiceMessagePlayer::statusLine(inputs), (Line{kind, time}));
    }

    // Without services (as before the container is there) a bubble still reads sensibly.
    void buttonAndMarkFollowTheMessage_data()
    {
        QTest::addColumn<QVariant>("id");
        QTest::addColumn<bool>("outgoing");
        QTest::addColumn<bool>("direct");
        QTest::addColumn<bool>("played");
        QTest::addColumn<QString>("button");
        QTest::addColumn<bool>("mark");
        // The negative id alone makes the difference to the last row: both are outgoing and
        // direct, yet this one shows the ring.
        QTest::newRow("not sent yet: a ring") << QVariant(-4) << true << true << false << "ring" << false;
        // The mark needs all three: incoming, direct and unplayed. The next three rows each break
        // one of them.
        QTest::newRow("another's unplayed, direct") << QVariant(9) << false << true << false << "download" << true;
        QTest::newRow("another's played") << QVariant(9) << false << true << true << "download" << false;
        QTest::newRow("in a group never marked") << QVariant(9) << false << false << false << "download" << false;
        QTest::newRow("own message never marked") << QVariant(9) << true << true << false << "download" << false;
    }
    void buttonAndMarkFollowTheMessage()
    {
        QFETCH(QVariant, id);
        QFETCH(bool, outgoing);
        QFETCH(bool, direct);
        QFETCH(bool, played);
        QFETCH(QString, button);
        QFETCH(bool, mark);
        VoiceMessagePlayer player;
        player.setMessageId(id);
        player.setOutgoing(outgoing);
        player.setIsDirect(direct);
        player.setAudioPlayed(played);
        QCOMPARE(player.button(), button);
        QCOMPARE(player.unplayedMark(), mark);
        QCOMPARE(player.speedLabel(), QStringLiteral("1x"));
        // Nothing has been loaded, so the slider is off, but its maximum is 1 and its range is not
        // empty.
        QVERIFY(!player.sliderEnabled());
        QCOMPARE(player.sliderMaximum(), 1.0);
    }
};

KOVA_TEST_GUILESS_MAIN(TestVoiceBody)
#include "tst_voice_body.moc"
