#include "platform/media/lazy_audio_recorder.h"
#include "support/harness/await_task.h"
#include "support/harness/test_main.h"
#include "support/platform/fake_audio_recorder.h"

#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <stdexcept>

// The recorder an open conversation holds makes the real one (the media plugin's) only when
// a recording is asked for, and then behaves exactly as it.
class TestLazyAudioRecorder : public QObject {
    Q_OBJECT

    int made = 0;
    FakeAudioRecorder* real = nullptr;

    LazyAudioRecorder::Make making()
    {
        return [this]() -> std::unique_ptr<AudioRecorder> {
            ++made;
            auto recorder = std::make_unique<FakeAudioRecorder>();
            real = recorder.get();
            return recorder;
        };
    }

private slots:
    void init()
    {
        made = 0;
        real = nullptr;
    }

    // Held, asked whether it records, stopped and cancelled without a recording: nothing is made.
    void nothingIsMadeUntilARecordingIsAskedFor()
    {
        LazyAudioRecorder recorder(making());
        QVERIFY(!recorder.isRecording());
        QVERIFY(!awaitTask(recorder.stop()));
        awaitTask(recorder.cancel());
        recorder.dispose();
        QCOMPARE(made, 0);
        QVERIFY(!recorder.isMade());
    }

    // The access question makes the real recorder once; a recording goes through it, with
    // its state, errors and levels.
    void theRealRecorderIsMadeOnceAndForwarded()
    {
        QTemporaryDir folder;
        LazyAudioRecorder recorder(making());
        QSignalSpy states(&recorder, &AudioRecorder::stateChanged);
        QSignalSpy errors(&recorder, &AudioRecorder::stateError);
        QSignalSpy levels(&recorder, &AudioRecorder::amplitudeChanged);

        QCOMPARE(awaitTask(recorder.microphoneAccess()), MicrophoneAccess::granted);
        QCOMPARE(made, 1);
        const QString path = folder.filePath(QStringLiteral("a.m4a"));
        real->recordedBytes = QByteArray("m4a");
        awaitTask(recorder.start(AudioRecordConfig{}, path));
        QCOMPARE(made, 1);
        QVERIFY(recorder.isRecording());
        QCOMPARE(real->path, path);
        real->emitLevel(-20.0);
        real->failStateStream(QStringLiteral("encoder"));
        QCOMPARE(levels.count(), 1);
        QCOMPARE(errors.count(), 1);

        QCOMPARE(awaitTask(recorder.stop()).value_or(QString()), path);
        QVERIFY(!recorder.isRecording());
        QCOMPARE(states.count(), 2); // recording, stopped
        recorder.dispose();
        QVERIFY(real->disposed);
    }

    // Without the engine nothing records: there is no microphone to use, a start fails.
    void withoutTheEngineThereIsNoMicrophone()
    {
        LazyAudioRecorder recorder([]() -> std::unique_ptr<AudioRecorder> { throw std::runtime_error("no plugin"); });
        QCOMPARE(awaitTask(recorder.microphoneAccess()), MicrophoneAccess::noDevice);
        QTemporaryDir folder;
        QVERIFY_THROWS_EXCEPTION(std::runtime_error,
                                 awaitTask(recorder.start(AudioRecordConfig{}, folder.filePath(QStringLiteral("a.m4a")))));
        QVERIFY(!recorder.isRecording());
        QVERIFY(!awaitTask(recorder.stop()));
    }

    // A released recorder makes nothing more.
    void aReleasedRecorderMakesNothing()
    {
        LazyAudioRecorder recorder(making());
        recorder.dispose();
        QCOMPARE(awaitTask(recorder.microphoneAccess()), MicrophoneAccess::noDevice);
        QCOMPARE(made, 0);
    }
};

KOVA_TEST_GUILESS_MAIN(TestLazyAudioRecorder)
#include "tst_lazy_audio_recorder.moc"
