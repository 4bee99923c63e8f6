/*
 * Drives MediaUploadService through a fake recorder, pickers, clock and folders. The recording
 * tests start a recording, move the clock, stop it and compare the length in the file's movie
 * header with the time that passed; small MP4 files built here supply that header. Others cover
 * cancelling, failing and restarting. The picker tests set the answer a picker will give and check
 * the name, type and size the service makes of it, along with the request it sent.
 */
#include "features/chat/data/audio_recording_interrupted_exception.h"
#include "features/chat/data/media_upload_service.h"
#include "features/chat/data/mic_permission_denied_exception.h"
#include "features/chat/data/no_microphone_exception.h"
#include "support/harness/await_task.h"
#include "support/harness/file_mode.h"
#include "support/harness/log_capture.h"
#include "support/harness/test_main.h"
#include "support/platform/fake_audio_recorder.h"
#include "support/platform/fake_clock.h"
#include "support/platform/fake_file_picker.h"
#include "support/platform/fake_image_picker.h"
#include "support/platform/fake_known_folders.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSignalSpy>
#include <QTest>
#include <QtEndian>

using namespace std::chrono_literals;

namespace {

// Asks recordingBytes for a file without a movie header. No row uses a negative header length, so
// -1 cannot be mistaken for one.
constexpr qint64 kNoHeader = -1;

// MP4 stores its integers with the highest byte first, whatever the machine does. 1000 becomes 00
// 00 03 E8.
QByteArray be32(quint32 v)
{
    QByteArray out(4, '\0');
    qToBigEndian(v, out.data());
    return out;
}

// An MP4 box starts with its size and a four-letter type, and the size counts those eight bytes
// too: 64 bytes of content give a box size of 72.
QByteArray box(const char* type, const QByteArray& content)
{
    return be32(quint32(8 + content.size())) + QByteArray(type, 4) + content;
}

// The smallest .m4a the duration reader accepts: a movie header in milliseconds, then
// some audio data.
QByteArray m4aLasting(qint64 micros)
{
    // The first four zero bytes are version 0 and the flags, which makes the times that follow 32
    // bits wide: created, modified, units per second, duration. With 1000 units per second the
    // duration is in milliseconds, so 7500000 microseconds is stored as 7500. The 80 zero bytes
    // fill the header up to the 100 bytes of that version.
    const QByteArray mvhd = QByteArray(4, '\0') + be32(0) + be32(0) + be32(1000) + be32(quint32(micros / 1000))
        + QByteArray(80, '\0');
    return box("ftyp", QByteArray("M4A ") + be32(0)) + box("moov", box("mvhd", mvhd)) + box("mdat", QByteArray(64, 'a'));
}

// Without a header the file is 256 equal bytes that form no valid box, so the service has to fall
// back on the wall time.
QByteArray recordingBytes(qint64 headerMicros)
{
    return headerMicros == kNoHeader ? QByteArray(256, 'x') : m4aLasting(headerMicros);
}

// Returns the path it was given, so that a file can be created inside a larger expression.
QString writeFile(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        qFatal("cannot write %s", qPrintable(path));
    file.write(bytes);
    return path;
}

} // namespace

class TestMediaUploadService : public QObject {
    Q_OBJECT

    std::shared_ptr<FakeClock> m_clock;
    std::shared_ptr<FakeKnownFolders> m_folders;
    std::shared_ptr<FakeImagePicker> m_picker;
    std::shared_ptr<FakeFilePicker> m_files;
    // Not owned: the service holds the recorder, and this pointer is valid only as long as
    // m_service lives. Tests use it to steer and inspect the fake.
    FakeAudioRecorder* m_recorder = nullptr;
    std::unique_ptr<MediaUploadService> m_service;

    QString recordingFolder() const { return m_folders->temporary(); }

private slots:
    void init()
    {
        m_clock = std::make_shared<FakeClock>();
        m_folders = std::make_shared<FakeKnownFolders>();
        m_picker = std::make_shared<FakeImagePicker>();
        m_files = std::make_shared<FakeFilePicker>();
        auto recorder = std::make_unique<FakeAudioRecorder>();
        // The raw pointer has to be taken before the move below empties the unique_ptr.
        m_recorder = recorder.get();
        m_service = std::make_unique<MediaUploadService>(
            MediaUploadService::Platform{std::move(recorder), m_picker, m_files, m_clock, m_folders});
    }
    // Runs after each test or data row. Resetting the service also ends the recorder's life, so
    // the pointer to it is cleared at once.
    void cleanup()
    {
        m_service.reset();
        m_recorder = nullptr;
    }

    // --- voice recording ---------------------------------------------------------------

    void startRecordingWritesAPrivateM4aFile()
    {
        awaitTask(m_service->startRecording());
        QCOMPARE(m_recorder->starts, 1);
        // The name carries the start time in milliseconds, and the clock has not moved since the
        // start.
        QCOMPARE(m_recorder->path,
                 QDir(recordingFolder()).filePath(QStringLiteral("audio_%1.m4a").arg(m_clock->nowMs())));
        QCOMPARE(m_recorder->config.bitRate, 128000);
        QCOMPARE(m_recorder->config.sampleRate, 44100);
        QCOMPARE(m_recorder->config.channels, 1);
        QVERIFY(!m_recorder->config.autoGain && !m_recorder->config.echoCancel && !m_recorder->config.noiseSuppress);
        // The folder is the user's alone.
        QCOMPARE(fileMode(recordingFolder()), 0700);
    }

    // The measured duration comes from the file's movie header; the "interrupted" rule
    // compares it with the time spent recording.
    void stopRecording_data()
    {
        // recordMs is how far the clock moves and headerMicros the length written in the file. The
        // two expected times are whole seconds, rounded down.
        QTest::addColumn<qint64>("recordMs");
        QTest::addColumn<qint64>("headerMicros");
        QTest::addColumn<bool>("stoppedBySystem");
        QTest::addColumn<qint64>("durationSec");
        QTest::addColumn<qint64>("wallClockSec");
        QTest::addColumn<bool>("interrupted");

        // Being short by more than two seconds is not enough: 7.5 of 10 s is exactly 75 %, and the
        // share must be below that. At 7.4 s it is 74 %, and the recording counts as interrupted.
        QTest::newRow("10 s, header 7.5 s: 2.5 s short but 75 %") << 10000LL << 7500000LL << false << 7LL << 10LL << false;
        QTest::newRow("10 s, header 7.4 s: under 75 %") << 10000LL << 7400000LL << false << 7LL << 10LL << true;
        // Both limits are met exactly, and that does not count yet. With 5.999 s in the next row
        // the gap is 2.001 s and the share just under 75 %, so both are crossed.
        QTest::newRow("8 s, header 6 s: exactly 2 s short, exactly 75 %") << 8000LL << 6000000LL << false << 6LL << 8LL << false;
        QTest::newRow("8 s, header 5.999 s") << 8000LL << 5999000LL << false << 5LL << 8LL << true;
        // 1.9 s are missing, but about 90 % was recorded.
        QTest::newRow("20 s, header 18.1 s: under 2 s short") << 20000LL << 18100000LL << false << 18LL << 20LL << false;
        // Only 40 % was recorded, yet the gap is just 0.6 s, so the small share alone does not
        // count either. The duration would round down to 0 and is raised to 1.
        QTest::newRow("1 s, header 0.4 s: at least 1 s") << 1000LL << 400000LL << false << 1LL << 1LL << false;
        // A header longer than the elapsed time is no sign of an interruption; 2.6 s is reported
        // as 2.
        QTest::newRow("header longer than the wall time") << 2000LL << 2600000LL << false << 2LL << 2LL << false;
        // With no header to compare, the duration is the elapsed time, 5.7 s rounded down to 5,
        // and the length cannot give an interruption.
        QTest::newRow("no movie header: the wall time") << 5700LL << kNoHeader << false << 5LL << 5LL << false;
        // The lower limit of one second holds for the duration only; the wall time may be 0.
        QTest::newRow("no header, under a second") << 300LL << kNoHeader << false << 1LL << 0LL << false;
        // A stop by the system counts as an interruption even if no audio is missing.
        QTest::newRow("stopped by the system, full header") << 3000LL << 3000000LL << true << 3LL << 3LL << true;
        // A negative elapsed time is counted as 0 s, and the duration again becomes at least 1.
        QTest::newRow("clock set back while recording") << -5000LL << kNoHeader << false << 1LL << 0LL << false;
        QTest::newRow("clock set back, header 4 s") << -5000LL << 4000000LL << false << 4LL << 0LL << false;
    }
    void stopRecording()
    {
        QFETCH(qint64, recordMs);
        QFETCH(qint64, headerMicros);
        QFETCH(bool, stoppedBySystem);

        m_recorder->recordedBytes = recordingBytes(headerMicros);
        awaitTask(m_service->startRecording());
        const QString path = m_recorder->path;
        // A negative value is a change of the wall time: recordMs times 1000 microseconds are
        // added to the current reading, which sets the clock five seconds back.
        if (recordMs >= 0)
            m_clock->advance(std::chrono::milliseconds(recordMs));
        else
            m_clock->setWallMicros(m_clock->nowMicros() + recordMs * 1000);
        if (stoppedBySystem)
            m_recorder->stopBySystem();

        const std::optional<RecordedAudio> audio = awaitTask(m_service->stopRecording());
        QVERIFY(audio);
        QTEST(audio->durationSec, "durationSec");
        QTEST(audio->wallClockSec, "wallClockSec");
        QTEST(audio->interrupted, "interrupted");
        // The service hands back the file the recorder was told to write, with the last part of
        // that path as its name.
        QCOMPARE(audio->path, path);
        QCOMPARE(audio->name, QFileInfo(path).fileName());
        QCOMPARE(audio->mime, QStringLiteral("audio/mp4"));
        QCOMPARE(fileMode(path), 0600);
    }

    // 4 s of audio in 9 s is 5 s short and about 44 %, so both limits are crossed. stopRecording
    // still answers with the audio and leaves its file in place; reporting it and deleting it are
    // separate steps for the caller.
    void interruptedRecordingIsReportedAndDiscarded()
    {
        m_recorder->recordedBytes = m4aLasting(4000000);
        awaitTask(m_service->startRecording());
        m_clock->advance(9s);
        const auto audio = awaitTask(m_service->stopRecording());
        QVERIFY(audio && audio->interrupted);
        const AudioRecordingInterruptedException report(audio->durationSec, audio->wallClockSec);
        QCOMPARE(report.toString(), QStringLiteral("Gravação interrompida: 4 s de 9 s."));
        awaitTask(m_service->discardRecordedAudio(*audio));
        QVERIFY(!QFile::exists(audio->path));
    }

    // The first recording is stopped by the system and then cancelled. The second has 2 s of audio
    // in 2 s, so only a flag left over from the first could mark it as interrupted.
    void aSystemStopIsForgottenByTheNextRecording()
    {
        m_recorder->recordedBytes = m4aLasting(2000000);
        awaitTask(m_service->startRecording());
        m_recorder->stopBySystem();
        awaitTask(m_service->cancelRecording());

        awaitTask(m_service->startRecording());
        m_clock->advance(2s);
        const auto audio = awaitTask(m_service->stopRecording());
        QVERIFY(audio);
        QVERIFY(!audio->interrupted);
    }

    // An error on the recorder's state stream is not a stop: the recording goes on and ends
    // normally, with a log line as the only trace.
    void aStateStreamErrorIsOnlyLogged()
    {
        LogCapture log;
        m_recorder->recordedBytes = m4aLasting(1000000);
        awaitTask(m_service->startRecording());
        m_recorder->failStateStream(QStringLiteral("pipeline warning"));
        m_clock->advance(1s);
        const auto audio = awaitTask(m_service->stopRecording());
        QVERIFY(audio && !audio->interrupted);
        QVERIFY(log.has(QStringLiteral("[media] onStateChanged falhou")));
    }

    // A refused microphone and a machine without any are told apart; neither records.
    void withoutAMicrophoneNothingIsRecorded_data()
    {
        QTest::addColumn<MicrophoneAccess>("access");
        QTest::addColumn<QString>("error");
        QTest::newRow("refused") << MicrophoneAccess::refused << "Permissão de microfone negada.";
        QTest::newRow("no microphone") << MicrophoneAccess::noDevice << "Nenhum microfone encontrado.";
    }
    void withoutAMicrophoneNothingIsRecorded()
    {
        QFETCH(MicrophoneAccess, access);
        QFETCH(QString, error);
        m_recorder->access = access;
        // Stays empty if nothing is thrown, and the comparison below then fails.
        QString thrown;
        try {
            awaitTask(m_service->startRecording());
        } catch (const MicPermissionDeniedException& e) {
            thrown = e.toString();
        } catch (const NoMicrophoneException& e) {
            thrown = e.toString();
        }
        QCOMPARE(thrown, error);
        // The refusal has to come before the recorder is started and before a file is created.
        QCOMPARE(m_recorder->starts, 0);
        QCOMPARE(QDir(recordingFolder()).entryList(QDir::Files), QStringList());
    }

    // Unlike a failed cancel, a failed start is passed on to whoever awaits the task.
    void aRecorderThatCannotStartFailsTheCaller()
    {
        m_recorder->failStart = true;
        QVERIFY_THROWS_EXCEPTION(std::runtime_error, awaitTask(m_service->startRecording()));
    }

    void aSecondStartCancelsTheFirstRecording()
    {
        m_recorder->recordedBytes = m4aLasting(1000000);
        awaitTask(m_service->startRecording());
        // Puts a partial file at the first recording's path, so that the test can see the second
        // start delete it.
        const QString first = writeFile(m_recorder->path, "partial");
        // File names carry the milliseconds, so the clock must move for the second recording to
        // get a different path.
        m_clock->advance(1500ms);
        awaitTask(m_service->startRecording());
        QCOMPARE(m_recorder->cancels, 1);
        QCOMPARE(m_recorder->starts, 2);
        QVERIFY(!QFile::exists(first));
        QVERIFY(m_recorder->path != first);
        QVERIFY(QFileInfo(m_recorder->path).fileName().startsWith(QStringLiteral("audio_")));
    }

    // Three ways to end up without audio: no file was written, the file is empty, or the recorder
    // answers with an empty path although the file is good.
    void stopWithoutAUsableFileAnswersNothing_data()
    {
        QTest::addColumn<bool>("writes");
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<bool>("reportsEmptyPath");
        QTest::newRow("no file") << false << QByteArray() << false;
        QTest::newRow("empty file") << true << QByteArray() << false;
        QTest::newRow("recorder reports an empty path") << true << m4aLasting(1000000) << true;
    }
    void stopWithoutAUsableFileAnswersNothing()
    {
        QFETCH(bool, writes);
        QFETCH(QByteArray, bytes);
        QFETCH(bool, reportsEmptyPath);
        if (writes)
            m_recorder->recordedBytes = bytes;
        // An optional that holds an empty string, which means "no recording". It differs from the
        // empty optional in the next test, where the service falls back on its own path.
        if (reportsEmptyPath)
            m_recorder->reportedPath = std::optional<QString>(QString());
        awaitTask(m_service->startRecording());
        m_clock->advance(2s);
        QVERIFY(!awaitTask(m_service->stopRecording()));
    }

    // The recorder gives no path at all, so the one chosen at the start is used and the audio is
    // still returned.
    void stopWithoutAReportedPathUsesTheRecordingPath()
    {
        m_recorder->recordedBytes = m4aLasting(2000000);
        m_recorder->reportedPath = std::optional<QString>();
        awaitTask(m_service->startRecording());
        const QString path = m_recorder->path;
        m_clock->advance(2s);
        const auto audio = awaitTask(m_service->stopRecording());
        QVERIFY(audio);
        QCOMPARE(audio->path, path);
    }

    void cancelDeletesTheFileAndNeverFails()
    {
        LogCapture log;
        awaitTask(m_service->startRecording());
        const QString path = writeFile(m_recorder->path, "partial");
        // The recorder's own cancel fails, so the file can only be gone if the service deletes it
        // by itself. The error is logged and does not reach the caller.
        m_recorder->failCancel = true;
        awaitTask(m_service->cancelRecording());
        QVERIFY(!QFile::exists(path));
        QVERIFY(log.has(QStringLiteral("[media] cancelRecording falhou")));
        // Nothing to stop afterwards.
        QVERIFY(!awaitTask(m_service->stopRecording()));
    }

    // A file that is already gone is the wanted end state, so not even a log line is expected.
    void discardingAMissingFileIsQuiet()
    {
        LogCapture log;
        RecordedAudio gone{QDir(recordingFolder()).filePath(QStringLiteral("audio_1.m4a")), QStringLiteral("audio_1.m4a"),
                           QStringLiteral("audio/mp4"), 1, 1, true};
        awaitTask(m_service->discardRecordedAudio(gone));
        QVERIFY(!log.has(QStringLiteral("[media]")));
    }

    // The level must arrive exactly once and unchanged.
    void levelsAreForwarded()
    {
        QSignalSpy levels(m_service.get(), &MediaUploadService::amplitudeChanged);
        m_recorder->emitLevel(-42.5);
        QCOMPARE(levels.count(), 1);
        QCOMPARE(levels.first().first().toDouble(), -42.5);
    }

    // dispose is called directly, so the recorder is released while the service object still
    // exists and m_recorder can still be read.
    void disposeReleasesTheRecorder()
    {
        m_service->dispose();
        QVERIFY(m_recorder->disposed);
    }

    // --- pickers -----------------------------------------------------------------------

    void galleryAndCameraPickers_data()
    {
        // The number selects the service method in the switch below, and the checks on the request
        // are derived from it too.
        QTest::addColumn<int>("operation"); // 0 image, 1 camera photo, 2 video, 3 camera video
        QTest::addColumn<QString>("pickedName");
        QTest::addColumn<QString>("fileName");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("mime");

        QTest::newRow("gallery png") << 0 << QString() << "photo.PNG" << "photo.PNG" << "image/png";
        // Without an extension the method decides the type: JPEG for pictures, MP4 for videos.
        QTest::newRow("gallery image without extension") << 0 << QString() << "photo" << "photo" << "image/jpeg";
        // The picker's own name goes before the file's, also for the type: Holiday.heif gives
        // image/heic although the path ends in tmp123.
        QTest::newRow("gallery image, picker's own name") << 0 << "Holiday.heif" << "tmp123" << "Holiday.heif" << "image/heic";
        QTest::newRow("camera photo") << 1 << QString() << "shot" << "shot" << "image/jpeg";
        QTest::newRow("gallery video without extension") << 2 << QString() << "clip" << "clip" << "video/mp4";
        QTest::newRow("gallery mov") << 2 << QString() << "clip.mov" << "clip.mov" << "video/quicktime";
        QTest::newRow("camera video") << 3 << QString() << "rec.mp4" << "rec.mp4" << "video/mp4";
        // An unknown extension is treated like none, so the general type never shows up for
        // pictures or videos.
        QTest::newRow("unknown extension keeps the fallback") << 2 << QString() << "clip.mkv" << "clip.mkv" << "video/mp4";
    }
    void galleryAndCameraPickers()
    {
        QFETCH(int, operation);
        QFETCH(QString, pickedName);
        QFETCH(QString, fileName);
        const QString path = writeFile(QDir(m_folders->documents()).filePath(fileName), "12345");
        // A size of -1 means that the picker reported none, so the service has to measure the five
        // bytes itself.
        m_picker->answer = PickedFile{path, pickedName, -1};

        std::optional<PickedMedia> media;
        switch (operation) {
        case 0: media = awaitTask(m_service->pickImageFromGallery()); break;
        case 1: media = awaitTask(m_service->pickFromCamera()); break;
        case 2: media = awaitTask(m_service->pickVideo()); break;
        default: media = awaitTask(m_service->pickVideoFromCamera()); break;
        }
        QVERIFY(media);
        QCOMPARE(media->path, path);
        QTEST(media->name, "name");
        QTEST(media->mime, "mime");
        QCOMPARE(media->size, 5);

        QCOMPARE(m_picker->requests.size(), 1);
        const auto request = m_picker->requests.first();
        // Operations 2 and 3 are the videos, and the odd numbers 1 and 3 use the camera.
        QCOMPARE(request.video, operation >= 2);
        QCOMPARE(request.source, (operation % 2) ? ImageSource::camera : ImageSource::gallery);
        // Gallery pictures and camera photos ask for different quality, 90 and 85. Videos are not
        // checked for it.
        if (operation == 0)
            QCOMPARE(request.imageQuality, 90);
        if (operation == 1)
            QCOMPARE(request.imageQuality, 85);
    }

    // Three cases give the same empty answer: the fake picker has no answer set, the picked file
    // is empty, or it does not exist.
    void pickersAnswerNothingForNothingOrAnEmptyFile()
    {
        QVERIFY(!awaitTask(m_service->pickImageFromGallery())); // cancelled
        m_picker->answer = PickedFile{writeFile(QDir(m_folders->documents()).filePath(QStringLiteral("e.jpg")), ""), {}, -1};
        QVERIFY(!awaitTask(m_service->pickImageFromGallery()));
        m_picker->answer = PickedFile{QDir(m_folders->documents()).filePath(QStringLiteral("gone.jpg")), {}, -1};
        QVERIFY(!awaitTask(m_service->pickVideo()));
    }

    void pickDocument_data()
    {
        QTest::addColumn<QString>("fileName");
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<qint64>("reportedSize");
        QTest::addColumn<QString>("mime");
        QTest::addColumn<qint64>("size");

        QTest::newRow("pdf, size measured") << "report.pdf" << QByteArray("%PDF-") << -1LL << "application/pdf" << 5LL;
        // The size reported by the picker is kept even if the file differs: 999 is expected for a
        // file of two bytes.
        QTest::newRow("picker's size wins") << "sheet.xlsx" << QByteArray("PK") << 999LL
                                            << "application/vnd.openxmlformats-officedocument.spreadsheetml.sheet" << 999LL;
        // pickDocument uses the upload service's own table, in which tif is missing, and has no
        // fallback by method as the picture and video pickers do.
        QTest::newRow("tif is not known here") << "scan.tif" << QByteArray("II*") << -1LL << "application/octet-stream" << 3LL;
        // An empty document is returned, whereas an empty picture gives nothing.
        QTest::newRow("empty file is answered") << "empty.txt" << QByteArray() << 0LL << "text/plain" << 0LL;
    }
    void pickDocument()
    {
        QFETCH(QString, fileName);
        QFETCH(QByteArray, content);
        QFETCH(qint64, reportedSize);
        const QString path = writeFile(QDir(m_folders->documents()).filePath(fileName), content);
        m_files->answer = {PickedFile{path, fileName, reportedSize}};

        const auto media = awaitTask(m_service->pickDocument());
        QVERIFY(media);
        QCOMPARE(media->path, path);
        QCOMPARE(media->name, fileName);
        QTEST(media->mime, "mime");
        QTEST(media->size, "size");
        QCOMPARE(m_files->requests.size(), 1);
        QCOMPARE(m_files->requests.first().filter, FileTypeFilter::any);
        QVERIFY(!m_files->requests.first().allowMultiple);
    }

    void pickDocumentNeedsExactlyOneFileWithAPath()
    {
        QVERIFY(!awaitTask(m_service->pickDocument()));
        m_files->answer = {PickedFile{QString(), QStringLiteral("x.pdf"), 3}};
        QVERIFY(!awaitTask(m_service->pickDocument()));
        // Two files give no answer at all; the first is not picked out of them.
        m_files->answer = {PickedFile{QStringLiteral("/a.pdf"), {}, 3}, PickedFile{QStringLiteral("/b.pdf"), {}, 3}};
        QVERIFY(!awaitTask(m_service->pickDocument()));
        // The file does not exist, yet the document is answered: its name is taken from the path
        // and its size becomes 0. Callers must not take an answer as proof that the file can be
        // read.
        m_files->answer = {PickedFile{QStringLiteral("/nowhere/notes.txt"), {}, -1}};
        const auto media = awaitTask(m_service->pickDocument());
        QVERIFY(media);
        QCOMPARE(media->name, QStringLiteral("notes.txt"));
        QCOMPARE(media->size, 0);
    }
};

KOVA_TEST_GUILESS_MAIN(TestMediaUploadService)
#include "tst_media_upload_service.moc"
