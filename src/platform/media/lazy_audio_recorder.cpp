/*
 * Puts off building the real audio recorder until a call cannot do without it. microphoneAccess
 * and start go through recorder(), which builds it once, while isRecording, stop, cancel and
 * dispose act only on one that already exists. Disposal is final: recorder() throws from then on.
 */
#include "platform/media/lazy_audio_recorder.h"

#include <stdexcept>

LazyAudioRecorder::LazyAudioRecorder(Make make, QObject* parent)
    : AudioRecorder(parent)
    , m_make(std::move(make))
{
}

LazyAudioRecorder::~LazyAudioRecorder()
{
    dispose();
}

AudioRecorder& LazyAudioRecorder::recorder()
{
    if (m_disposed)
        throw std::runtime_error("recorder released");
    if (!m_recorder) {
        std::unique_ptr<AudioRecorder> made = m_make();
        if (!made)
            throw std::runtime_error("no recorder");
        // Relays the signals as this object's own before the recorder is stored, so listeners can
        // connect here before a real recorder exists.
        connect(made.get(), &AudioRecorder::stateChanged, this, &AudioRecorder::stateChanged);
        connect(made.get(), &AudioRecorder::stateError, this, &AudioRecorder::stateError);
        connect(made.get(), &AudioRecorder::amplitudeChanged, this, &AudioRecorder::amplitudeChanged);
        m_recorder = std::move(made);
    }
    return *m_recorder;
}

bool LazyAudioRecorder::isRecording() const
{
    return m_recorder && m_recorder->isRecording();
}

QCoro::Task<MicrophoneAccess> LazyAudioRecorder::microphoneAccess()
{
    // Without the engine there is no microphone to use, as the permissions page says too.
    AudioRecorder* real = nullptr;
    try {
        // A released recorder and a failed factory both end in the handler below, so the answer is
        // noDevice in either case and the caller sees no exception.
        real = &recorder();
    } catch (const std::exception&) {
        co_return MicrophoneAccess::noDevice;
    }
    co_return co_await real->microphoneAccess();
}

QCoro::Task<> LazyAudioRecorder::start(AudioRecordConfig config, QString path)
{
    co_await recorder().start(config, path);
}

QCoro::Task<std::optional<QString>> LazyAudioRecorder::stop()
{
    if (!m_recorder)
        co_return std::nullopt;
    co_return co_await m_recorder->stop();
}

QCoro::Task<> LazyAudioRecorder::cancel()
{
    if (m_recorder)
        co_await m_recorder->cancel();
}

void LazyAudioRecorder::dispose()
{
    if (m_disposed)
        return;
    m_disposed = true;
    if (m_recorder)
        m_recorder->dispose();
}
