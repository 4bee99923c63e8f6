/*
 * Collects media to send from the picker, the file dialog and the microphone. Picks come back as
 * PickedMedia, or as nothing when no usable file was chosen. A recording runs from startRecording
 * to stopRecording or cancelRecording; in between, the path, the start time and the stop flags
 * hold its state, and a listener on the recorder notes a stop nobody asked for. The service can be
 * destroyed while a recording call waits, so startRecording and stopRecording hold a QPointer and
 * check it after each await.
 */
#include "features/chat/data/media_upload_service.h"

#include "core/async/run_on_worker.h"
#include "core/logger/app_logger.h"
#include "features/chat/data/file_extension.h"
#include "features/chat/data/mic_permission_denied_exception.h"
#include "features/chat/data/no_microphone_exception.h"
#include "platform/storage/private_files.h"
#include "shared/audio/m4a_duration.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QPointer>
#include <QThreadPool>

#include <QCoro/QCoroFuture>

#include <stdexcept>

namespace {

// Given to each finished recording, without looking at the extension of the path the recorder
// reports.
const QString kAudioMime = QStringLiteral("audio/mp4");

QString baseName(const QString& path)
{
    return QFileInfo(path).fileName();
}

} // namespace

const AudioRecordConfig MediaUploadService::kRecordConfig = {};

MediaUploadService::MediaUploadService(Platform platform, QObject* parent)
    : QObject(parent)
    , m_platform(std::move(platform))
{
    if (m_platform.recorder)
        connect(m_platform.recorder.get(), &AudioRecorder::amplitudeChanged, this, &MediaUploadService::amplitudeChanged);
}

MediaUploadService::~MediaUploadService()
{
    cancelStateSubscription();
}

QString MediaUploadService::mimeForName(const QString& name, const QString& fallback)
{
    static const QHash<QString, QString> byExtension = {
        {QStringLiteral("jpg"), QStringLiteral("image/jpeg")},
        {QStringLiteral("jpeg"), QStringLiteral("image/jpeg")},
        {QStringLiteral("png"), QStringLiteral("image/png")},
        {QStringLiteral("webp"), QStringLiteral("image/webp")},
        {QStringLiteral("gif"), QStringLiteral("image/gif")},
        {QStringLiteral("heic"), QStringLiteral("image/heic")},
        {QStringLiteral("heif"), QStringLiteral("image/heic")},
        {QStringLiteral("mp4"), QStringLiteral("video/mp4")},
        {QStringLiteral("mov"), QStringLiteral("video/quicktime")},
        {QStringLiteral("m4a"), QStringLiteral("audio/mp4")},
        {QStringLiteral("aac"), QStringLiteral("audio/mp4")},
        {QStringLiteral("mp3"), QStringLiteral("audio/mpeg")},
        {QStringLiteral("ogg"), QStringLiteral("audio/ogg")},
        {QStringLiteral("opus"), QStringLiteral("audio/ogg")},
        {QStringLiteral("wav"), QStringLiteral("audio/wav")},
        {QStringLiteral("pdf"), QStringLiteral("application/pdf")},
        {QStringLiteral("doc"), QStringLiteral("application/msword")},
        {QStringLiteral("docx"), QStringLiteral("application/vnd.openxmlformats-officedocument.wordprocessingml.document")},
        {QStringLiteral("xls"), QStringLiteral("application/vnd.ms-excel")},
        {QStringLiteral("xlsx"), QStringLiteral("application/vnd.openxmlformats-officedocument.spreadsheetml.sheet")},
        {QStringLiteral("zip"), QStringLiteral("application/zip")},
        {QStringLiteral("txt"), QStringLiteral("text/plain")},
    };
    // The extension arrives lower-cased, so "Foto.JPEG" gives "image/jpeg"; a name with none, or
    // with one not listed, gives the fallback.
    return byExtension.value(fileExtension(name), fallback);
}

qint64 MediaUploadService::safeLength(const QString& path)
{
    const QFileInfo info(path);
    return info.exists() ? info.size() : 0;
}

// Tells whether the file is clearly shorter than the time spent recording: at least 2 s and more
// than a quarter must be missing. With 10 s on the clock, 7,000 ms counts as lost (3 s missing,
// and below 7,500), 8,000 ms does not; with 4 s, 2,500 ms does not either, as only 1.5 s is
// missing. Without a measurement or a positive clock time the answer is false.
bool MediaUploadService::lostTooMuch(qint64 wallSec, std::optional<std::chrono::microseconds> measured)
{
    if (!measured || wallSec <= 0)
        return false;
    const qint64 measuredMs = std::chrono::duration_cast<std::chrono::milliseconds>(*measured).count();
    return double(wallSec) - double(measuredMs) / 1000.0 >= 2.0 && measuredMs < wallSec * 750;
}

std::optional<PickedMedia> MediaUploadService::fromPickedFile(const std::optional<PickedFile>& picked,
                                                              const QString& fallback)
{
    if (!picked)
        return std::nullopt;
    // A missing file measures 0 as well, so it is refused together with an empty one.
    const qint64 size = safeLength(picked->path);
    if (size <= 0)
        return std::nullopt;
    const QString name = picked->name.isEmpty() ? baseName(picked->path) : picked->name;
    return PickedMedia{picked->path, name, mimeForName(name, fallback), size};
}

QCoro::Task<std::optional<PickedMedia>> MediaUploadService::pickImageFromGallery()
{
    const auto picked = co_await m_platform.picker->pickImage(ImageSource::gallery, 90);
    co_return fromPickedFile(picked, QStringLiteral("image/jpeg"));
}

QCoro::Task<std::optional<PickedMedia>> MediaUploadService::pickFromCamera()
{
    // Raised before the await, so closeCamera reaches the picker while this pick waits. A count,
    // not a flag: when one of two overlapping picks ends, the other still keeps it above 0.
    ++m_cameraPicks;
    const auto picked = co_await m_platform.picker->pickImage(ImageSource::camera, 85);
    --m_cameraPicks;
    co_return fromPickedFile(picked, QStringLiteral("image/jpeg"));
}

QCoro::Task<std::optional<PickedMedia>> MediaUploadService::pickVideo()
{
    const auto picked = co_await m_platform.picker->pickVideo(ImageSource::gallery);
    co_return fromPickedFile(picked, QStringLiteral("video/mp4"));
}

QCoro::Task<std::optional<PickedMedia>> MediaUploadService::pickVideoFromCamera()
{
    ++m_cameraPicks;
    const auto picked = co_await m_platform.picker->pickVideo(ImageSource::camera);
    --m_cameraPicks;
    co_return fromPickedFile(picked, QStringLiteral("video/mp4"));
}

void MediaUploadService::closeCamera()
{
    if (m_cameraPicks > 0 && m_platform.picker)
        m_platform.picker->closeCamera();
}

QCoro::Task<std::optional<PickedMedia>> MediaUploadService::pickDocument()
{
    const QList<PickedFile> files = co_await m_platform.files->pickFiles(FileTypeFilter::any, false);
    if (files.size() != 1 || files.first().path.isEmpty())
        co_return std::nullopt;
    const PickedFile& file = files.first();
    // A reported size below 1 is not relied on and the file is measured instead. A result of 0 is
    // passed on here, unlike in fromPickedFile.
    const qint64 size = file.size >= 1 ? file.size : safeLength(file.path);
    const QString name = file.name.isEmpty() ? baseName(file.path) : file.name;
    co_return PickedMedia{file.path, name, mimeForName(name), size};
}

QCoro::Task<> MediaUploadService::startRecording()
{
    QPointer<MediaUploadService> self(this);
    AudioRecorder* recorder = m_platform.recorder.get();
    if (recorder->isRecording()) {
        co_await cancelRecording();
        if (!self)
            co_return;
    }
    const MicrophoneAccess access = co_await recorder->microphoneAccess();
    if (!self)
        co_return;
    // Both refusals are thrown before any folder or file is made.
    switch (access) {
    case MicrophoneAccess::granted:
        break;
    case MicrophoneAccess::refused:
        throw MicPermissionDeniedException();
    case MicrophoneAccess::noDevice:
        throw NoMicrophoneException();
    }

    // A folder only this user can enter: the name below is predictable, the place is not
    // reachable by anyone else.
    const QString folder = m_platform.folders->temporary();
    PrivateFiles::ensureFolder(folder);
    const QString path =
        QDir(folder).filePath(QStringLiteral("audio_") + QString::number(m_platform.clock->nowMs()) + QStringLiteral(".m4a"));

    co_await recorder->start(kRecordConfig, path);
    if (!self)
        co_return;
    // Set only once the recorder has started, so a start that throws does not record a path or
    // time for it.
    m_currentPath = path;
    m_startedAtMicros = m_platform.clock->nowMicros();
    m_stopping = false;
    m_stoppedBySystem = false;

    cancelStateSubscription();
    // Only a stop seen while m_stopping is false counts as the system's; stopRecording and
    // cancelRecording raise that flag before they call the recorder.
    m_stateSubscription = connect(recorder, &AudioRecorder::stateChanged, this, [this](AudioRecorderState state) {
        if (state == AudioRecorderState::stopped && !m_stopping)
            m_stoppedBySystem = true;
    });
    m_stateErrorSubscription = connect(recorder, &AudioRecorder::stateError, this, [](const QString& error) {
        AppLogger::instance().d(QStringLiteral("[media] onStateChanged falhou"), error);
    });
}

QCoro::Task<std::optional<RecordedAudio>> MediaUploadService::stopRecording()
{
    QPointer<MediaUploadService> self(this);
    const std::optional<qint64> startedAt = m_startedAtMicros;
    m_stopping = true;

    const std::optional<QString> reported = co_await m_platform.recorder->stop();
    if (!self)
        co_return std::nullopt;
    // The recorder's own path wins; the one chosen at the start serves when it reports none.
    std::optional<QString> path = m_currentPath;
    if (reported)
        path = reported;
    m_startedAtMicros.reset();
    m_currentPath.reset();
    // Copied before the next await, during which a new recording could reset the member.
    const bool stoppedBySystem = m_stoppedBySystem;
    cancelStateSubscription();

    if (!path || path->isEmpty() || !QFileInfo::exists(*path) || safeLength(*path) < 1)
        co_return std::nullopt;
    // The recorder creates the file with the default mode; only its owner may read it.
    QFile::setPermissions(*path, QFileDevice::ReadOwner | QFileDevice::WriteOwner);

    // Whole seconds, rounded down: 12,900,000 microseconds gives 12. Without a start time it is 0,
    // and lostTooMuch then answers false.
    const qint64 wall = startedAt ? (m_platform.clock->nowMicros() - *startedAt) / 1'000'000 : 0;
    const std::optional<std::chrono::microseconds> measured = co_await measureDuration(*path);
    if (!self)
        co_return std::nullopt;

    // The file's own length is preferred and the clock is the substitute. Half a second truncates
    // to 0 and is raised to 1, so durationSec is at least 1 while wallClockSec may be 0.
    qint64 durationSec = measured ? measured->count() / 1'000'000 : wall;
    if (durationSec < 1)
        durationSec = 1;
    const bool interrupted = stoppedBySystem || lostTooMuch(wall, measured);
    RecordedAudio audio;
    audio.path = *path;
    audio.name = baseName(*path);
    audio.mime = kAudioMime;
    audio.durationSec = durationSec;
    audio.wallClockSec = std::max<qint64>(wall, 0);
    audio.interrupted = interrupted;
    co_return audio;
}

// Reads the whole file on a worker thread and finds its length there, so the calling thread is not
// held up. An unreadable file throws in the worker; the exception is logged here and becomes no
// value, so stopRecording falls back to the clock instead of losing the recording.
QCoro::Task<std::optional<std::chrono::microseconds>> MediaUploadService::measureDuration(QString path)
{
    try {
        // The job is named before it is awaited: GCC 12 destroys the captures of a lambda
        // written inside a co_await expression twice.
        auto read = [path]() {
            QFile file(path);
            if (!file.open(QIODevice::ReadOnly))
                throw std::runtime_error(("cannot read " + path + ": " + file.errorString()).toStdString());
            return m4aDuration(file.readAll());
        };
        QFuture<std::optional<std::chrono::microseconds>> measured = runOnWorker(QThreadPool::globalInstance(), std::move(read));
        co_return co_await measured;
    } catch (...) {
        AppLogger::instance().d(QStringLiteral("[media] falha ao medir áudio"), std::current_exception());
    }
    co_return std::nullopt;
}

QCoro::Task<> MediaUploadService::cancelRecording()
{
    m_startedAtMicros.reset();
    m_stopping = true;
    cancelStateSubscription();
    // Taken into a local before the await: the removal below still has the path once the member is
    // cleared, and does not pick up that of a recording started meanwhile.
    const QString path = m_currentPath.value_or(QString());
    m_currentPath.reset();
    try {
        co_await m_platform.recorder->cancel();
    } catch (...) {
        AppLogger::instance().d(QStringLiteral("[media] cancelRecording falhou"), std::current_exception());
    }
    // Reached after a failed cancel too, so the file is still removed if it can be.
    if (!path.isEmpty() && QFileInfo::exists(path))
        QFile::remove(path);
}

QCoro::Task<> MediaUploadService::discardRecordedAudio(RecordedAudio audio)
{
    QFile file(audio.path);
    if (file.exists() && !file.remove())
        AppLogger::instance().d(QStringLiteral("[media] descarte de áudio falhou"), file.errorString());
    co_return;
}

void MediaUploadService::dispose()
{
    closeCamera();
    cancelStateSubscription();
    try {
        if (m_platform.recorder)
            m_platform.recorder->dispose();
    } catch (...) {
    }
}

void MediaUploadService::cancelStateSubscription()
{
    // Disconnecting an empty connection does nothing, so this may run before any recording and
    // more than once.
    disconnect(m_stateSubscription);
    disconnect(m_stateErrorSubscription);
    m_stateSubscription = {};
    m_stateErrorSubscription = {};
}
