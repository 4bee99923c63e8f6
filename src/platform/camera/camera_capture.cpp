/*
 * Drives one capture as a state machine over a camera session. start() arms a time limit and opens
 * the session, whose first frame moves the phase to ready; shutter() then launches the coroutine
 * that fits the mode and phase. The shutter's coroutines check after waiting that the object still
 * lives and is still saving, because a cancel, a failure or destruction can come in between.
 * fail() and finish() both stop the timers and close the session, and finish() alone delivers the
 * result.
 */
#include "platform/camera/camera_capture.h"

#include "core/async/detached.h"
#include "core/async/run_on_worker.h"
#include "core/errors/app_exception.h"
#include "core/logger/app_logger.h"
#include "core/time/clock.h"
#include "platform/camera/camera_session.h"
#include "platform/storage/private_files.h"

#include <QCoro/QCoroFuture>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImageWriter>
#include <QThreadPool>

#include <stdexcept>

namespace {

const QString kNoResponse = QStringLiteral("A câmera não respondeu.");
const QString kPhotoNotSaved = QStringLiteral("Não foi possível salvar a foto.");
const QString kVideoNotSaved = QStringLiteral("Não foi possível salvar o vídeo.");
const QString kCameraFailed = QStringLiteral("Não foi possível usar a câmera.");

/// The user's text of a failed step: an AppException says it, anything else gets `fallback`.
QString textOf(const std::exception_ptr& error, const QString& fallback)
{
    // Rethrowing is the way to get at the type inside an exception_ptr, so that the catch clauses
    // can sort it.
    try {
        std::rethrow_exception(error);
    } catch (const AppException& known) {
        return known.message();
    } catch (...) {
        return fallback;
    }
}

/// Writes `image` as a JPEG into a new private file at `path`; its size. Removes what it
/// began when it fails.
qint64 writeJpeg(const QImage& image, const QString& folder, const QString& path, int quality)
{
    PrivateFiles::ensureFolder(folder);
    const std::unique_ptr<QFile> file = PrivateFiles::createFile(path);
    QImageWriter writer(file.get(), "jpeg");
    writer.setQuality(quality);
    // QFile buffers, so write() can succeed with bytes still in memory. The flush brings out an
    // error such as a full disk while the file can still be discarded.
    if (!writer.write(image) || !file->flush()) {
        const QString error = writer.errorString();
        // Closed before removal, since some platforms refuse to delete an open file.
        file->close();
        QFile::remove(path);
        throw std::runtime_error(("cannot write the photo: " + error).toStdString());
    }
    const qint64 size = file->size();
    file->close();
    return size;
}

} // namespace

CameraCapture::CameraCapture(Setup setup, std::unique_ptr<CameraSession> session, QString unavailable, QObject* parent)
    : QObject(parent)
    , m_setup(std::move(setup))
    , m_session(std::move(session))
{
    // Set directly, without a signal, as nobody can be connected yet. start() then does nothing,
    // because the phase is no longer starting.
    if (!m_session) {
        m_phase = Phase::failed;
        m_message = unavailable.isEmpty() ? kCameraFailed : unavailable;
        return;
    }
    connect(m_session.get(), &CameraSession::firstFrame, this, [this] {
        // a recording's pipeline shows a first frame of its own: the running time goes on
        if (m_firstFrameTimer)
            m_firstFrameTimer->stop();
        if (m_phase == Phase::starting)
            setPhase(Phase::ready);
    });
    connect(m_session.get(), &CameraSession::failed, this, [this](const QString& message) { fail(message); });
}

CameraCapture::~CameraCapture()
{
    // Does nothing after an earlier finish. Otherwise it releases the camera and discards an
    // untaken video; coroutines still waiting later find their QPointer null.
    finish(std::nullopt);
}

void CameraCapture::start()
{
    if (m_phase != Phase::starting)
        return;
    m_firstFrameTimer = m_setup.clock->createTimer();
    m_firstFrameTimer->setSingleShot(true);
    connect(m_firstFrameTimer.get(), &ClockTimer::timeout, this, [this] {
        if (m_phase == Phase::starting)
            fail(kNoResponse);
    });
    // Armed before the session opens, so the limit covers the opening as well as the wait for a
    // picture.
    m_firstFrameTimer->start(kFirstFrameTimeout);
    detached(open(), QStringLiteral("[camera] abrir a câmera"));
}

QCoro::Task<> CameraCapture::open()
{
    QPointer<CameraCapture> self(this);
    try {
        auto starting = m_session->start();
        co_await starting;
    } catch (...) {
        // Only failure is handled here: a successful open leaves the phase at starting until the
        // first frame arrives.
        if (self)
            fail(textOf(std::current_exception(), kCameraFailed));
    }
}

bool CameraCapture::canShoot() const
{
    return m_phase == Phase::ready || m_phase == Phase::recording;
}

QString CameraCapture::shutterLabel() const
{
    if (!videoMode())
        return QStringLiteral("Tirar foto");
    return m_phase == Phase::recording ? QStringLiteral("Parar") : QStringLiteral("Gravar");
}

QString CameraCapture::formatElapsed(qint64 ms)
{
    // Whole seconds, rounded down: 125900 ms becomes 125 s and shows "2:05". Negative input shows
    // "0:00", and an hour shows "60:00", as minutes do not roll over.
    const qint64 seconds = std::max<qint64>(0, ms) / 1000;
    return QStringLiteral("%1:%2").arg(seconds / 60).arg(seconds % 60, 2, 10, QLatin1Char('0'));
}

QString CameraCapture::elapsedText() const
{
    if (m_phase != Phase::recording)
        return formatElapsed(0);
    return formatElapsed(m_setup.clock->elapsedMs() - m_recordingSinceMs);
}

void CameraCapture::setViewfinderSink(QObject* sink)
{
    if (sink == m_viewfinderSink)
        return;
    // The old sink is detached before the new one is attached. One already destroyed has turned
    // null in the QPointer and is skipped.
    if (m_session && m_viewfinderSink)
        m_session->detachViewfinder(m_viewfinderSink);
    m_viewfinderSink = sink;
    if (m_session && sink && m_phase != Phase::finished)
        m_session->attachViewfinder(sink);
    emit viewfinderSinkChanged();
}

void CameraCapture::shutter()
{
    // The coroutines below set the phase to saving before they first wait, so a second press
    // during that time ends here.
    if (!canShoot())
        return;
    if (!videoMode())
        detached(takePhoto(), QStringLiteral("[camera] tirar foto"));
    else if (m_phase == Phase::recording)
        detached(stopRecording(), QStringLiteral("[camera] parar a gravação"));
    else
        detached(startRecording(), QStringLiteral("[camera] gravar vídeo"));
}

void CameraCapture::cancel()
{
    finish(std::nullopt);
}

QString CameraCapture::newFilePath(const QString& extension) const
{
    const QDir folder(m_setup.folder);
    const QString stem = QStringLiteral("camera_") + QString::number(m_setup.clock->nowMs());
    QString path = folder.filePath(stem + QLatin1Char('.') + extension);
    // a second take within the same millisecond gets a name of its own
    for (int n = 2; QFileInfo::exists(path); ++n)
        path = folder.filePath(stem + QLatin1Char('_') + QString::number(n) + QLatin1Char('.') + extension);
    return path;
}

QCoro::Task<> CameraCapture::takePhoto()
{
    QPointer<CameraCapture> self(this);
    setPhase(Phase::saving);
    const QString path = newFilePath(QStringLiteral("jpg"));
    try {
        auto taking = m_session->takePhoto();
        const QImage image = co_await taking;
        // `self` has to be tested first: once the object is gone, reading m_phase would touch
        // freed memory.
        if (!self || m_phase != Phase::saving)
            co_return;
        // The worker gets copies and never reaches into this object, which may be destroyed while
        // the JPEG is being written.
        const QString folder = m_setup.folder;
        const int quality = m_setup.imageQuality;
        QFuture<qint64> writing = runOnWorker(QThreadPool::globalInstance(), [image, folder, path, quality] {
            return writeJpeg(image, folder, path, quality);
        });
        const qint64 size = co_await writing;
        if (!self || m_phase != Phase::saving) {
            // closed while the photo was written: nobody takes it
            QFile::remove(path);
            co_return;
        }
        finish(PickedFile{path, QFileInfo(path).fileName(), size});
    } catch (...) {
        appLog().w(QStringLiteral("[camera] foto falhou"), std::current_exception());
        if (self && m_phase == Phase::saving)
            fail(textOf(std::current_exception(), kPhotoNotSaved));
    }
}

QCoro::Task<> CameraCapture::startRecording()
{
    QPointer<CameraCapture> self(this);
    setPhase(Phase::saving);
    // Recorded before the file is created, so that closeSession() can remove it whichever later
    // step fails.
    m_videoPath = newFilePath(QStringLiteral("mp4"));
    try {
        // The file is made here, private and new; the recording only writes into it.
        PrivateFiles::ensureFolder(m_setup.folder);
        PrivateFiles::createFile(m_videoPath)->close();
        auto starting = m_session->startRecording(m_videoPath);
        co_await starting;
        if (!self || m_phase != Phase::saving)
            co_return;
    } catch (...) {
        appLog().w(QStringLiteral("[camera] gravação não começou"), std::current_exception());
        if (self && m_phase == Phase::saving)
            fail(textOf(std::current_exception(), kVideoNotSaved));
        co_return;
    }
    // Counting begins once the session reports that recording has started, so the time spent
    // starting is left out.
    m_recordingSinceMs = m_setup.clock->elapsedMs();
    m_elapsedTimer = m_setup.clock->createTimer();
    connect(m_elapsedTimer.get(), &ClockTimer::timeout, this, &CameraCapture::elapsedChanged);
    // The text shows whole seconds; refreshing four times a second keeps it at most about a
    // quarter second late.
    m_elapsedTimer->start(std::chrono::milliseconds(250));
    setPhase(Phase::recording);
    emit elapsedChanged();
}

QCoro::Task<> CameraCapture::stopRecording()
{
    QPointer<CameraCapture> self(this);
    stopTimers();
    setPhase(Phase::saving);
    try {
        auto stopping = m_session->stopRecording();
        co_await stopping;
    } catch (...) {
        appLog().w(QStringLiteral("[camera] vídeo não terminou"), std::current_exception());
        if (self && m_phase == Phase::saving)
            fail(textOf(std::current_exception(), kVideoNotSaved));
        co_return;
    }
    if (!self || m_phase != Phase::saving)
        co_return;
    // A missing file also reports size 0, so both that and an empty recording fail here, and
    // fail() has the file removed.
    const qint64 size = QFileInfo(m_videoPath).size();
    if (size <= 0) {
        fail(kVideoNotSaved);
        co_return;
    }
    // Emptying m_videoPath hands the file over. Left set, it would make closeSession(), called by
    // finish(), delete the video being delivered.
    const QString path = std::exchange(m_videoPath, QString());
    finish(PickedFile{path, QFileInfo(path).fileName(), size});
}

void CameraCapture::closeSession()
{
    QFuture<void> closed = m_session ? m_session->close() : QtFuture::makeReadyFuture();
    // A recording's pipeline may still be starting, and create the file after this: the file
    // goes once the session has stopped all it started, whenever that is.
    if (!m_videoPath.isEmpty())
        closed.then([path = std::exchange(m_videoPath, QString())] { QFile::remove(path); });
}

void CameraCapture::stopTimers()
{
    // stopped, not destroyed: this may run inside a timer's own timeout
    if (m_firstFrameTimer)
        m_firstFrameTimer->stop();
    if (m_elapsedTimer)
        m_elapsedTimer->stop();
}

void CameraCapture::setPhase(Phase phase, QString message)
{
    m_phase = phase;
    // A call without a message clears the previous one.
    m_message = std::move(message);
    emit stateChanged();
}

void CameraCapture::fail(const QString& message)
{
    // The first failure wins: later ones neither replace its message nor reopen a finished
    // capture.
    if (m_phase == Phase::finished || m_phase == Phase::failed)
        return;
    stopTimers();
    closeSession();
    setPhase(Phase::failed, message);
}

void CameraCapture::finish(std::optional<PickedFile> result)
{
    if (m_phase == Phase::finished)
        return;
    stopTimers();
    if (m_session && m_viewfinderSink)
        m_session->detachViewfinder(m_viewfinderSink);
    // a video still being recorded is not taken
    closeSession();
    // Stored before the signals, so a handler of finished() can already read result(). The phase
    // is set directly because setPhase() would erase the message of an earlier failure.
    m_result = std::move(result);
    m_phase = Phase::finished;
    emit stateChanged();
    emit finished();
}
