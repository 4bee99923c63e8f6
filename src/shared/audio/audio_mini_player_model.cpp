/*
 * Turns the playback service's state into the texts, flags and progress that a QML bar binds to.
 * Completing the component, or calling attach(), connects to the service; follow() then copies its
 * state and emits the one signal all properties share. The getters read that copy, while toggle()
 * and close() start service operations whose effect comes back through follow().
 */
#include "shared/audio/audio_mini_player_model.h"

#include "core/async/detached.h"
#include "core/providers/qml_services.h"
#include "core/text/sanitize.h"
#include "shared/audio/audio_playback_service_provider.h"
#include "shared/audio/audio_time_text.h"

#include <algorithm>

AudioMiniPlayerModel::AudioMiniPlayerModel(QObject* parent)
    : QObject(parent)
{
}

AudioMiniPlayerModel::~AudioMiniPlayerModel() = default;

void AudioMiniPlayerModel::componentComplete()
{
    // A service attached before completion is kept instead of the container's.
    if (m_service)
        return;
    if (ProviderContainer* container = QmlServices::container(this))
        attach(container->read(audioPlaybackServiceProvider));
}

void AudioMiniPlayerModel::attach(std::shared_ptr<AudioPlaybackService> service)
{
    if (m_service)
        disconnect(m_service.get(), nullptr, this, nullptr);
    m_service = std::move(service);
    if (m_service)
        connect(m_service.get(), &AudioPlaybackService::stateChanged, this, &AudioMiniPlayerModel::follow);
    // The service may already hold a message, and no signal announces that, so the copy is taken
    // at once.
    follow();
}

void AudioMiniPlayerModel::follow()
{
    const AudioPlaybackState next = m_service ? m_service->state() : AudioPlaybackState::idle();
    if (next == m_state)
        return;
    m_state = next;
    emit changed();
}

bool AudioMiniPlayerModel::shown() const
{
    // The idle state has message id 0, which hides the bar.
    return m_state.messageId >= 1 && !m_state.erro;
}

QString AudioMiniPlayerModel::label() const
{
    return sanitizeForText(m_state.label);
}

QString AudioMiniPlayerModel::title() const
{
    if (!m_state.title)
        return {};
    return sanitizeForText(m_state.title->trimmed());
}

QString AudioMiniPlayerModel::timeText() const
{
    return timeTextFor(m_state);
}

double AudioMiniPlayerModel::progress() const
{
    return progressFor(m_state);
}

QString AudioMiniPlayerModel::timeTextFor(const AudioPlaybackState& state)
{
    const QString position = AudioTimeText::clock(state.posicao);
    const std::chrono::milliseconds duration = state.duracaoEfetiva();
    if (duration <= std::chrono::milliseconds::zero())
        return position;
    return position + QStringLiteral(" / ") + AudioTimeText::clock(duration);
}

double AudioMiniPlayerModel::progressFor(const AudioPlaybackState& state)
{
    const qint64 duration = state.duracaoEfetiva().count();
    if (duration <= 0)
        return 0.0;
    // The position can pass a duration given in whole seconds: 7400 ms of a 7 s message gives
    // about 1.06, cut to 1.
    return std::clamp(double(state.posicao.count()) / double(duration), 0.0, 1.0);
}

void AudioMiniPlayerModel::toggle()
{
    if (!m_service)
        return;
    // The copied state decides, so a press during loading, when nothing plays yet, asks to resume.
    if (m_state.tocando)
        detached(m_service->pausar(), QStringLiteral("[mini player] pausar"));
    else
        detached(m_service->retomar(), QStringLiteral("[mini player] retomar"));
}

void AudioMiniPlayerModel::close()
{
    if (m_service)
        detached(m_service->parar(), QStringLiteral("[mini player] parar"));
}
