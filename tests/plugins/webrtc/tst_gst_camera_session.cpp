#include "core/time/clock.h"
#include "platform/camera/camera_capture.h"
#include "platform/camera/camera_session.h"
#include "plugins/webrtc/gst_camera_session.h"
#include "shared/audio/m4a_duration.h"
#include "support/harness/test_main.h"
#include "support/platform/gst_gate_element.h"

#include <QBuffer>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QImageReader>
#include <QSet>
#include <QTemporaryDir>
#include <QTest>
#include <QThreadPool>

#include <memory>
#include <optional>

using namespace std::chrono_literals;

namespace {

// Generous, for loaded machines and sanitized builds: GStreamer's first start scans its
// plugins.
constexpr int kCameraWaitMs = 30000;

// The handler types of an MP4 file's tracks ("vide", "soun"), in order.
QStringList mp4TrackKinds(const QByteArray& bytes)
{
    QStringList kinds;
    for (qsizetype at = bytes.indexOf("hdlr"); at >= 0; at = bytes.indexOf("hdlr", at + 4)) {
        // the box's type, its version and flags, a reserved word, then the handler's type
        const QByteArray kind = bytes.mid(at + 12, 4);
        if (kind == "vide" || kind == "soun")
            kinds << QString::fromLatin1(kind);
    }
    return kinds;
}

// The GStreamer camera session as the capture holds it, keeping what the capture's own close
// answered: whether the capture released the camera shows, rather than a close of the test's.
class WatchedCameraSession final : public CameraSession {
public:
    explicit WatchedCameraSession(CameraSources sources)
        : m_session(std::make_unique<GstCameraSession>(std::move(sources)))
    {
        connect(m_session.get(), &CameraSession::firstFrame, this, &CameraSession::firstFrame);
        connect(m_session.get(), &CameraSession::failed, this, &CameraSession::failed);
    }

    QCoro::Task<> start() override { return m_session->start(); }
    void attachViewfinder(QObject* sink) override { m_session->attachViewfinder(sink); }
    void detachViewfinder(QObject* sink) override { m_session->detachViewfinder(sink); }
    QCoro::Task<QImage> takePhoto() override { return m_session->takePhoto(); }
    QCoro::Task<> startRecording(QString path) override { return m_session->startRecording(std::move(path)); }
    QCoro::Task<> stopRecording() override { return m_session->stopRecording(); }
    QFuture<void> close() override
    {
        closed = m_session->close();
        return *closed;
    }

    /// What the capture's close answered; none while the capture has not closed the session.
    std::optional<QFuture<void>> closed;

private:
    std::unique_ptr<GstCameraSession> m_session;
};

// The camera page's capture over the real GStreamer camera, on a clock of its own.
struct CameraRun {
    QTemporaryDir dir;
    std::shared_ptr<Clock> clock = std::make_shared<SystemClock>();
    WatchedCameraSession* session = nullptr;
    std::unique_ptr<CameraCapture> capture;
    /// The running time as the page shows it: read whenever the capture says it changed.
    QString shownElapsed;

    CameraRun(CameraCaptureMode mode, CameraSources sources)
    {
        CameraCapture::Setup setup{mode, 85, dir.filePath(QStringLiteral("camera")), clock};
        auto opened = std::make_unique<WatchedCameraSession>(std::move(sources));
        session = opened.get();
        capture = std::make_unique<CameraCapture>(std::move(setup), std::move(opened));
        QObject::connect(capture.get(), &CameraCapture::elapsedChanged, capture.get(),
                         [this] { shownElapsed = capture->elapsedText(); });
        capture->start();
    }
    QByteArray resultBytes() const
    {
        QFile file(capture->result() ? capture->result()->path : QString());
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }
    QStringList filesLeft() const { return QDir(dir.filePath(QStringLiteral("camera"))).entryList(QDir::Files); }
    /// Waits until the capture has released the camera (closed its session), the session's
    /// pipelines are stopped and freed, and what follows on the worker threads is done.
    bool settled()
    {
        if (!session->closed) {
            qWarning("the capture has not closed its camera session");
            return false;
        }
        const QFuture<void> released = *session->closed;
        if (!QTest::qWaitFor([&released] { return released.isFinished() && GstCameraSession::livePipelines() == 0; },
                             kCameraWaitMs))
            return false;
        return QThreadPool::globalInstance()->waitForDone(kCameraWaitMs);
    }
};

} // namespace

// The camera on GStreamer with a live test source standing in for the camera: the photo is
// a real JPEG of the source's size, a video a real MP4 of about the time recorded, silent
// where there is no microphone, with the running time shown going on; a failure says what
// failed; and every pipeline is stopped, and no file left, once the capture has its answer.
class TestGstCameraSession : public QObject {
    Q_OBJECT
private slots:
    void aPhotoIsAJpegOfTheCamerasPicture()
    {
        CameraRun run(CameraCaptureMode::photo,
                      {QStringLiteral("videotestsrc is-live=true pattern=smpte ! video/x-raw,width=320,height=180"), {}});
        QTRY_VERIFY_WITH_TIMEOUT(run.capture->canShoot(), kCameraWaitMs);
        QVERIFY(GstCameraSession::livePipelines() > 0);
        run.capture->shutter();
        QTRY_VERIFY_WITH_TIMEOUT(run.capture->isFinished(), kCameraWaitMs);
        QVERIFY2(run.capture->result(), qPrintable(run.capture->message()));
        QVERIFY(run.capture->result()->name.endsWith(QLatin1String(".jpg")));

        const QByteArray bytes = run.resultBytes();
        QCOMPARE(run.capture->result()->size, bytes.size());
        QBuffer buffer;
        buffer.setData(bytes);
        QImageReader reader(&buffer);
        QCOMPARE(reader.format(), QByteArray("jpeg"));
        const QImage photo = reader.read();
        QCOMPARE(photo.size(), QSize(320, 180));
        // the test pattern's colour bars, not a blank picture
        QSet<QRgb> colours;
        for (int x = 0; x < photo.width(); x += 8)
            colours.insert(photo.pixel(x, 40) & 0xf0f0f0);
        QVERIFY2(colours.size() >= 5, qPrintable(QString::number(colours.size())));
        QTRY_COMPARE_WITH_TIMEOUT(GstCameraSession::livePipelines(), 0, kCameraWaitMs);
    }

    void aVideoIsAnMp4OfTheTimeRecorded_data()
    {
        QTest::addColumn<QString>("microphone");
        QTest::addColumn<QStringList>("tracks");
        QTest::newRow("with a microphone") << "audiotestsrc is-live=true wave=sine"
                                           << QStringList{QStringLiteral("vide"), QStringLiteral("soun")};
        QTest::newRow("without a microphone") << "" << QStringList{QStringLiteral("vide")};
    }
    void aVideoIsAnMp4OfTheTimeRecorded()
    {
        QFETCH(QString, microphone);
        QFETCH(QStringList, tracks);
        CameraRun run(CameraCaptureMode::video,
                      {QStringLiteral("videotestsrc is-live=true pattern=ball ! video/x-raw,width=160,height=120,framerate=15/1"),
                       microphone});
        QTRY_VERIFY_WITH_TIMEOUT(run.capture->canShoot(), kCameraWaitMs);
        run.capture->shutter();
        QTRY_VERIFY_WITH_TIMEOUT(run.capture->recording(), kCameraWaitMs);
        QElapsedTimer recorded;
        recorded.start();
        QTRY_COMPARE_WITH_TIMEOUT(run.shownElapsed, QStringLiteral("0:02"), kCameraWaitMs);
        run.capture->shutter();
        const qint64 recordedMs = recorded.elapsed();
        QTRY_VERIFY_WITH_TIMEOUT(run.capture->isFinished(), kCameraWaitMs);
        QVERIFY2(run.capture->result(), qPrintable(run.capture->message()));
        QVERIFY(run.capture->result()->name.endsWith(QLatin1String(".mp4")));

        const QByteArray bytes = run.resultBytes();
        QCOMPARE(run.capture->result()->size, bytes.size());
        QCOMPARE(mp4TrackKinds(bytes), tracks);
        const std::optional<std::chrono::microseconds> length = m4aDuration(bytes);
        QVERIFY(length);
        const qint64 lengthMs = qint64(length->count() / 1000);
        QVERIFY2(qAbs(lengthMs - recordedMs) < 1000,
                 qPrintable(QStringLiteral("%1 ms in the file, %2 ms recorded").arg(lengthMs).arg(recordedMs)));
        QTRY_COMPARE_WITH_TIMEOUT(GstCameraSession::livePipelines(), 0, kCameraWaitMs);
    }

    void aFailureSaysWhatFailed_data()
    {
        QTest::addColumn<QString>("camera");
        QTest::addColumn<QString>("microphone");
        QTest::addColumn<bool>("record"); // the shutter starts a recording once the camera shows
        QTest::addColumn<QString>("message");
        const QString camera =
            QStringLiteral("videotestsrc is-live=true ! video/x-raw,width=160,height=120,framerate=30/1");
        const QString cameraInUse =
            QStringLiteral("Não foi possível usar a câmera. Ela pode estar em uso por outro programa.");
        const QString cameraEnded = QStringLiteral("A câmera parou de enviar imagens.");
        QTest::newRow("not a source") << "videotestsrc ! no_such_element" << "" << false
                                      << "A câmera indicada em KOVA_CAMERA_SOURCE não pôde ser aberta.";
        QTest::newRow("a device that is not there") << "v4l2src device=/nonexistent/video9" << "" << false << cameraInUse;
        QTest::newRow("the camera fails") << camera + " ! identity error-after=10" << "" << false << cameraInUse;
        QTest::newRow("the camera's pictures end")
            << "videotestsrc is-live=true num-buffers=10 ! video/x-raw,width=160,height=120,framerate=30/1" << ""
            << false << cameraEnded;
        QTest::newRow("the microphone fails while recording")
            << camera << "audiotestsrc is-live=true ! identity error-after=20" << true
            << "Não foi possível usar o microfone.";
        QTest::newRow("a source of no pictures") << "audiotestsrc is-live=true" << "" << false
                                                 << "Não foi possível mostrar a imagem da câmera.";
        QTest::newRow("pictures too small to encode")
            << "videotestsrc is-live=true ! video/x-raw,width=15,height=15" << "" << true
            << "Não foi possível gravar o vídeo.";
        // the encoder says so only once the pictures come: the camera stops for it
        QTest::newRow("pictures too large to encode")
            << "videotestsrc is-live=true pattern=black ! video/x-raw,width=4000,height=2400,framerate=5/1" << ""
            << true << "Não foi possível gravar o vídeo.";
        // the sound goes on: only the viewfinder tells that the pictures ended
        QTest::newRow("the camera's pictures end while recording")
            << "videotestsrc is-live=true num-buffers=90 ! video/x-raw,width=160,height=120,framerate=30/1"
            << "audiotestsrc is-live=true" << true << cameraEnded;
    }
    void aFailureSaysWhatFailed()
    {
        QFETCH(QString, camera);
        QFETCH(QString, microphone);
        QFETCH(bool, record);
        QFETCH(QString, message);
        CameraRun run(record ? CameraCaptureMode::video : CameraCaptureMode::photo, {camera, microphone});
        if (record) {
            QTRY_VERIFY_WITH_TIMEOUT(run.capture->canShoot(), kCameraWaitMs);
            run.capture->shutter();
        }
        QTRY_COMPARE_WITH_TIMEOUT(run.capture->message(), message, kCameraWaitMs);
        QCOMPARE(run.capture->phase(), CameraCapture::Phase::failed);
        QVERIFY(!run.capture->canShoot());
        QVERIFY(run.settled());
        QCOMPARE(run.filesLeft(), QStringList());
        run.capture->cancel();
        QVERIFY(!run.capture->result());
    }

    // Cancelled mid-recording: nothing is answered, the half-written file goes and the
    // camera is released.
    void aCancelledRecordingLeavesNothing()
    {
        CameraRun run(CameraCaptureMode::video,
                      {QStringLiteral("videotestsrc is-live=true ! video/x-raw,width=160,height=120"), QString()});
        QTRY_VERIFY_WITH_TIMEOUT(run.capture->canShoot(), kCameraWaitMs);
        run.capture->shutter();
        QTRY_VERIFY_WITH_TIMEOUT(run.capture->recording(), kCameraWaitMs);
        run.capture->cancel();
        QVERIFY(run.capture->isFinished());
        QVERIFY(!run.capture->result());
        QVERIFY(run.settled());
        QCOMPARE(run.filesLeft(), QStringList());
    }

    // Cancelled while the recording's pipeline is still being built: the file that pipeline
    // goes on to create goes too, once it has stopped.
    void aCancelWhileTheRecordingStartsLeavesNoFile()
    {
        QVERIFY(GstGateElement::registerOnce());
        CameraRun run(CameraCaptureMode::video,
                      {QStringLiteral("%1 videotestsrc is-live=true ! video/x-raw,width=160,height=120")
                           .arg(QLatin1String(GstGateElement::kName)),
                       QString()});
        QTRY_VERIFY_WITH_TIMEOUT(run.capture->canShoot(), kCameraWaitMs);
        GstGateElement::shut();
        run.capture->shutter();
        QTRY_VERIFY_WITH_TIMEOUT(GstGateElement::holding(), kCameraWaitMs); // the recording's camera is being made
        run.capture->cancel();
        GstGateElement::open();
        QVERIFY(run.settled());
        QCOMPARE(run.filesLeft(), QStringList());
    }
};

KOVA_TEST_GUILESS_MAIN(TestGstCameraSession)
#include "tst_gst_camera_session.moc"
