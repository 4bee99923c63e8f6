#include "plugins/media/qt_audio_recorder.h"
#include "shared/audio/m4a_duration.h"
#include "support/harness/await_task.h"
#include "support/harness/test_main.h"

#include <QFile>
#include <QMediaDevices>
#include <QSignalSpy>
#include <QMediaFormat>
#include <QTemporaryDir>
#include <QTest>

class TestQtAudioRecorder : public QObject {
    Q_OBJECT
private slots:
    // The installed GStreamer plugins can write what a voice message is: AAC in MPEG-4 audio.
    void voiceMessagesCanBeEncoded()
    {
        QMediaFormat format(QMediaFormat::Mpeg4Audio);
        format.setAudioCodec(QMediaFormat::AudioCodec::AAC);
        QVERIFY(format.isSupported(QMediaFormat::Encode));
    }

    // A machine without any microphone cannot record: it says so (nothing refused it), and
    // stopping without a recording answers nothing.
    void withoutAnInputDeviceThereIsNoMicrophone()
    {
        if (!QMediaDevices::audioInputs().isEmpty())
            QSKIP("this machine has an audio input");
        QtAudioRecorder recorder;
        QCOMPARE(awaitTask(recorder.microphoneAccess()), MicrophoneAccess::noDevice);
        QTemporaryDir folder;
        QVERIFY_THROWS_EXCEPTION(std::runtime_error,
                                 awaitTask(recorder.start(AudioRecordConfig{}, folder.filePath(QStringLiteral("a.m4a")))));
        QVERIFY(!recorder.isRecording());
        QVERIFY(!awaitTask(recorder.stop()));
        awaitTask(recorder.cancel());
        recorder.dispose();
    }

    // A real recording from whatever input the machine has (a test source on a build
    // machine) is a file whose length the MP4 reader finds. The recorder runs until it has
    // reported a few levels, whatever time that takes.
    void aRecordingHasALengthTheMp4ReaderReads()
    {
        if (QMediaDevices::audioInputs().isEmpty())
            QSKIP("no audio input on this machine: no test source to record from");
        QtAudioRecorder recorder;
        QCOMPARE(awaitTask(recorder.microphoneAccess()), MicrophoneAccess::granted);
        QTemporaryDir folder;
        const QString path = folder.filePath(QStringLiteral("gravacao.m4a"));
        QSignalSpy levels(&recorder, &AudioRecorder::amplitudeChanged);
        awaitTask(recorder.start(AudioRecordConfig{}, path));
        QTRY_VERIFY_WITH_TIMEOUT(levels.count() >= 5, 30000);
        const std::optional<QString> written = awaitTask(recorder.stop());
        recorder.dispose();
        QVERIFY(written);
        QFile file(*written);
        QVERIFY(file.open(QIODevice::ReadOnly));
        const auto length = m4aDuration(file.readAll());
        QVERIFY2(length, "the MP4 reader found no length");
        QVERIFY(*length > std::chrono::microseconds::zero());
    }
};

KOVA_TEST_GUILESS_MAIN(TestQtAudioRecorder)
#include "tst_qt_audio_recorder.moc"
