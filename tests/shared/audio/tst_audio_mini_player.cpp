/*
 * Covers the mini player bar's text and progress helpers and the model behind it. The first two
 * groups are data tables over static functions and need no player. The last test puts a real
 * playback service over a fake player, attaches the model and takes one message through play,
 * pause, failure, replay and close: the model's getters follow the service's state, and its
 * buttons change that state.
 */
#include "shared/audio/audio_mini_player_model.h"
#include "shared/audio/audio_playback_service.h"
#include "shared/audio/audio_time_text.h"
#include "support/harness/await_task.h"
#include "support/harness/test_main.h"
#include "support/platform/fake_player_de_audio.h"

#include <QSignalSpy>
#include <QTest>

using namespace std::chrono_literals;

class TestAudioMiniPlayer : public QObject {
    Q_OBJECT
private slots:
    void clock_data()
    {
        QTest::addColumn<qint64>("ms");
        QTest::addColumn<QString>("text");
        QTest::newRow("zero") << qint64(0) << "0:00";
        QTest::newRow("seven seconds") << qint64(7000) << "0:07";
        QTest::newRow("fraction dropped") << qint64(7999) << "0:07";
        QTest::newRow("750 s") << qint64(750000) << "12:30";
        QTest::newRow("75 minutes are not cut at 60") << qint64(75 * 60000) << "75:00";
        QTest::newRow("negative reads as zero") << qint64(-5000) << "0:00";
    }
    void clock()
    {
        QFETCH(qint64, ms);
        QFETCH(QString, text);
        QCOMPARE(AudioTimeText::clock(std::chrono::milliseconds(ms)), text);
    }

    void timeAndProgress_data()
    {
        QTest::addColumn<qint64>("positionMs");
        QTest::addColumn<int>("knownSeconds"); // 0: none
        QTest::addColumn<QString>("text");
        QTest::addColumn<double>("progress");
        // 65 s of 125 s is 65 / 125 = 0.52.
        QTest::newRow("position and duration") << qint64(65000) << 125 << "1:05 / 2:05" << 0.52;
        QTest::newRow("no duration: the position alone") << qint64(3000) << 0 << "0:03" << 0.0;
        // The text keeps the real position; the limit applies to the progress, where 9 / 5 = 1.8
        // becomes 1.0.
        QTest::newRow("past the end is clamped") << qint64(9000) << 5 << "0:09 / 0:05" << 1.0;
        QTest::newRow("75 minutes") << qint64(0) << 4500 << "0:00 / 75:00" << 0.0;
    }
    void timeAndProgress()
    {
        QFETCH(qint64, positionMs);
        QFETCH(int, knownSeconds);
        QFETCH(QString, text);
        QFETCH(double, progress);
        AudioPlaybackState state;
        // The idle state has id 0, so another id stands for a loaded message.
        state.messageId = 1;
        state.posicao = std::chrono::milliseconds(positionMs);
        // Zero leaves the optional empty, which is the case without a total time.
        if (knownSeconds > 0)
            state.audioDuration = knownSeconds;
        QCOMPARE(AudioMiniPlayerModel::timeTextFor(state), text);
        QCOMPARE(AudioMiniPlayerModel::progressFor(state), progress);
    }

    // The bar shows only a loaded message that has not failed; its buttons drive the one
    // player.
    void followsTheServiceAndDrivesIt()
    {
        // Declared before the service, so it is destroyed after it; the factory refers to it and
        // passes its address to the player.
        FakePlayerDeAudio::Script script;
        QPointer<FakePlayerDeAudio> made;
        auto service = std::make_shared<AudioPlaybackService>([&] {
            auto player = std::make_unique<FakePlayerDeAudio>(&script);
            // The service owns the player; this pointer watches it and turns null if the player is
            // deleted.
            made = player.get();
            return player;
        });
        AudioMiniPlayerModel model;
        model.attach(service);
        QVERIFY(!model.shown());

        PedidoDeAudio request;
        request.messageId = 3;
        request.conversationId = 8;
        request.filePath = QStringLiteral("/tmp/v.m4a");
        request.label = QStringLiteral("Ana");
        request.title = QStringLiteral("   ");
        awaitTask(service->tocar(request));
        QVERIFY(model.shown());
        QVERIFY(model.playing());
        QCOMPARE(model.label(), QStringLiteral("Ana"));
        QCOMPARE(model.title(), QString()); // white space only: no second line
        QCOMPARE(model.conversationId(), 8.0);
        QCOMPARE(model.messageId(), 3.0);

        model.toggle();
        // toggle() is not awaited here, so the result is polled while the event loop runs.
        QTRY_VERIFY(!model.playing());
        model.toggle();
        QTRY_VERIFY(model.playing());
        made->fail(QStringLiteral("gone"));
        QVERIFY(!model.shown()); // the error state hides the bar
        // The same request after a failure clears the error and brings the bar back.
        awaitTask(service->tocar(request));
        QVERIFY(model.shown());
        model.close();
        QTRY_VERIFY(!model.shown());
        // Closing does more than hide the bar: the service itself is back at idle.
        QCOMPARE(service->state(), AudioPlaybackState::idle());
        service->dispose();
    }
};

KOVA_TEST_GUILESS_MAIN(TestAudioMiniPlayer)
#include "tst_audio_mini_player.moc"
