/*
 * Records the default microphone to a file and reports its level meanwhile. start() builds the
 * capture pipeline on first use, configures it and begins recording. stop() and cancel() both go
 * through stopAndWait(), then either return the file's path or delete the file. m_path holds the
 * requested path from start() until one of them clears it. After dispose(), start() throws.
 */
#include "plugins/media/qt_audio_recorder.h"

#include "plugins/media/input_devices.h"

#include <QAudioInput>
#include <QFile>
#include <QMediaCaptureSession>
#include <QMediaDevices>
#include <QMediaFormat>
#include <QPointer>
#include <QUrl>

#include <QCoro/QCoroSignal>

#include <stdexcept>

namespace {

// Finishing the file (writing the movie header) happens after stop() returns; this is how
// long we wait for the recorder to say it is done before taking the file as it is.
constexpr int kFinishTimeoutMs = 5000;

} // namespace

QtAudioRecorder::QtAudioRecorder(QObject* parent)
    : AudioRecorder(parent)
{
    connect(&m_probe, &AudioLevelProbe::level, this, &AudioRecorder::amplitudeChanged);
}

QtAudioRecorder::~QtAudioRecorder()
{
    dispose();
}

// The pipeline is kept for later recordings, and the early return also keeps the signals from
// being connected twice.
void QtAudioRecorder::ensureCapture()
{
    if (m_recorder)
        return;
    m_session = std::make_unique<QMediaCaptureSession>();
    m_input = std::make_unique<QAudioInput>();
    m_recorder = std::make_unique<QMediaRecorder>();
    m_session->setAudioInput(m_input.get());
    m_session->setRecorder(m_recorder.get());
    connect(m_recorder.get(), &QMediaRecorder::recorderStateChanged, this, &QtAudioRecorder::onRecorderState);
    connect(m_recorder.get(), &QMediaRecorder::errorOccurred, this,
            [this](QMediaRecorder::Error, const QString& text) { emit stateError(text); });
}

bool QtAudioRecorder::isRecording() const
{
    return m_recorder && m_recorder->recorderState() == QMediaRecorder::RecordingState;
}

QCoro::Task<MicrophoneAccess> QtAudioRecorder::microphoneAccess()
{
    co_return InputDevices::hasAudioInput() ? MicrophoneAccess::granted : MicrophoneAccess::noDevice;
}

QCoro::Task<> QtAudioRecorder::start(AudioRecordConfig config, QString path)
{
    if (m_disposed)
        throw std::runtime_error("recorder released");
    // Looked up at every start, so a default microphone changed between two recordings is picked
    // up.
    const QAudioDevice device = QMediaDevices::defaultAudioInput();
    if (device.isNull())
        throw std::runtime_error("no audio input device");
    ensureCapture();
    m_input->setDevice(device);

    QMediaFormat format(QMediaFormat::Mpeg4Audio);
    format.setAudioCodec(QMediaFormat::AudioCodec::AAC);
    m_recorder->setMediaFormat(format);
    m_recorder->setEncodingMode(QMediaRecorder::ConstantBitRateEncoding);
    m_recorder->setAudioBitRate(config.bitRate);
    m_recorder->setAudioSampleRate(config.sampleRate);
    m_recorder->setAudioChannelCount(config.channels);
    // The capture has no gain control, echo cancellation or noise suppression of its own,
    // which is what the configuration asks for.
    m_recorder->setOutputLocation(QUrl::fromLocalFile(path));
    // Stored before recording begins, so that cancel() still knows which file to remove if the
    // next step fails.
    m_path = path;
    m_recorder->record();
    // record() returns nothing, so an immediate failure has to be read from error(). Throwing here
    // also means the probe is not started for a recording that failed.
    if (m_recorder->error() != QMediaRecorder::NoError)
        throw std::runtime_error(m_recorder->errorString().toStdString());
    m_probe.start(device);
    co_return;
}

void QtAudioRecorder::onRecorderState(QMediaRecorder::RecorderState state)
{
    switch (state) {
    case QMediaRecorder::RecordingState:
        emit stateChanged(AudioRecorderState::recording);
        return;
    case QMediaRecorder::PausedState:
        emit stateChanged(AudioRecorderState::paused);
        return;
    case QMediaRecorder::StoppedState:
        // The recorder can stop without stopAndWait() being called, for example after an error,
        // and the probe must not go on listening then.
        m_probe.stop();
        emit stateChanged(AudioRecorderState::stopped);
        return;
    }
}

QCoro::Task<> QtAudioRecorder::stopAndWait()
{
    m_probe.stop();
    if (!m_recorder || m_recorder->recorderState() == QMediaRecorder::StoppedState)
        co_return;
    // The recorder object may be destroyed while this coroutine is suspended, so self is tested
    // before any member is touched again.
    QPointer<QtAudioRecorder> self(this);
    m_recorder->stop();
    // A state change need not be the final one, so the state is read again after each signal. The
    // time limit applies to each wait, not to the loop as a whole.
    while (self && m_recorder && m_recorder->recorderState() != QMediaRecorder::StoppedState) {
        const auto changed = co_await qCoro(m_recorder.get(), &QMediaRecorder::recorderStateChanged,
                                            std::chrono::milliseconds(kFinishTimeoutMs));
        if (!changed)
            break; // take the file as it is
    }
}

// Gives no path when nothing was started, and none on a second call, because the first one clears
// m_path. A recording that has already stopped by itself still yields its path.
QCoro::Task<std::optional<QString>> QtAudioRecorder::stop()
{
    if (m_path.isEmpty() || !m_recorder)
        co_return std::nullopt;
    QPointer<QtAudioRecorder> self(this);
    co_await stopAndWait();
    if (!self || !m_recorder)
        co_return std::nullopt;
    // The location the recorder really wrote to can differ from the requested one, so it is
    // preferred, with m_path as the fallback.
    const QUrl actual = m_recorder->actualLocation();
    const QString path = actual.isLocalFile() ? actual.toLocalFile() : m_path;
    m_path.clear();
    co_return path;
}

QCoro::Task<> QtAudioRecorder::cancel()
{
    QPointer<QtAudioRecorder> self(this);
    const QString requested = m_path;
    co_await stopAndWait();
    if (!self)
        co_return;
    m_path.clear();
    // The real and the requested location may be two different files, so both are removed.
    if (m_recorder && m_recorder->actualLocation().isLocalFile())
        QFile::remove(m_recorder->actualLocation().toLocalFile());
    if (!requested.isEmpty())
        QFile::remove(requested);
}

// Runs its work once, whether called directly or from the destructor. The pipeline objects are
// detached but stay allocated, so a stop() that is still waiting can read m_recorder afterwards.
void QtAudioRecorder::dispose()
{
    if (m_disposed)
        return;
    m_disposed = true;
    m_probe.stop();
    if (!m_recorder)
        return;
    if (m_recorder->recorderState() != QMediaRecorder::StoppedState)
        m_recorder->stop();
    // ensureCapture() makes the session before the recorder, so a recorder that exists implies a
    // session.
    m_session->setRecorder(nullptr);
    m_session->setAudioInput(nullptr);
}
