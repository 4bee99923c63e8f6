#include "platform/media/qt_audio_recorder.h"
#include "support/harness/await_task.h"
#include "support/harness/test_main.h"

#include <QMediaDevices>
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

    // A machine without any microphone cannot record: that reads as a refused permission,
    // and stopping without a recording answers nothing.
    void withoutAnInputDeviceRecordingIsRefused()
    {
        if (!QMediaDevices::audioInputs().isEmpty())
            QSKIP("this machine has an audio input");
        QtAudioRecorder recorder;
        QVERIFY(!awaitTask(recorder.hasPermission()));
        QTemporaryDir folder;
        QVERIFY_THROWS_EXCEPTION(std::runtime_error,
                                 awaitTask(recorder.start(AudioRecordConfig{}, folder.filePath(QStringLiteral("a.m4a")))));
        QVERIFY(!recorder.isRecording());
        QVERIFY(!awaitTask(recorder.stop()));
        awaitTask(recorder.cancel());
        recorder.dispose();
    }
};

KOVA_TEST_GUILESS_MAIN(TestQtAudioRecorder)
#include "tst_qt_audio_recorder.moc"
