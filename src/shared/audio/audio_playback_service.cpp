/*
 * Drives one player for one message at a time and mirrors what it does in m_state. Operations
 * publish their change and await the player, whose signals return through the handlers as
 * position, duration, playing, end or failure. Since operations interleave, a resumed request
 * compares the message id and the player with its own to learn whether it was superseded. The
 * loaded path survives a stop, so a replay can skip loading, and is dropped with the player. The
 * ActiveAudio entry is taken just before playing and left on pause, stop, end or failure.
 */
#include "shared/audio/audio_playback_service.h"

#include "core/async/detached.h"
#include "core/logger/app_logger.h"
#include "shared/audio/active_audio.h"
#include "shared/audio/player_de_audio.h"

#include <QPointer>

namespace {

// What ActiveAudio calls when another sound source starts: the registry has already let go
// of the service, so this only clears the published flag and pauses the current player.
QCoro::Task<> pauseThroughService(QPointer<AudioPlaybackService> service)
{
    // The registry keeps only a guarded pointer, which reads null once the service is destroyed.
    if (!service || service->isDisposed())
        co_return;
    auto pausing = service->pausar();
    co_await pausing;
}

// The state of a request that has just been taken: its message, lines and speed, at rest.
AudioPlaybackState audioStateForRequest(const PedidoDeAudio& request)
{
    AudioPlaybackState state;
    state.messageId = request.messageId;
    state.conversationId = request.conversationId;
    state.label = request.label;
    state.title = request.title;
    state.audioDuration = request.audioDuration;
    state.velocidade = request.velocidade;
    return state;
}

} // namespace

AudioPlaybackService::AudioPlaybackService(PlayerFactory makePlayer, QObject* parent)
    : QObject(parent)
    , m_makePlayer(std::move(makePlayer))
{
}

AudioPlaybackService::~AudioPlaybackService()
{
    ActiveAudio::desregistrar(this);
    for (QMetaObject::Connection& subscription : m_subscriptions)
        disconnect(subscription);
}

void AudioPlaybackService::publish(const AudioPlaybackState& state)
{
    // Equal states are dropped here, so listeners hear only real changes and callers need not
    // compare first.
    if (state == m_state)
        return;
    m_state = state;
    emit stateChanged();
}

void AudioPlaybackService::leaveRegistry()
{
    ActiveAudio::desregistrar(this);
}

void AudioPlaybackService::registerActive()
{
    ActiveAudio::registrar(
        this,
        [self = QPointer<AudioPlaybackService>(this)] { return pauseThroughService(self); },
        m_state.messageId);
}

std::shared_ptr<PlayerDeAudio> AudioPlaybackService::obterPlayer()
{
    if (m_player || !m_makePlayer)
        return m_player;
    std::unique_ptr<PlayerDeAudio> made = m_makePlayer();
    if (!made)
        return nullptr;
    // The last reference may go while the player is still emitting a signal or finishing an
    // awaited call, so deletion is left to the event loop.
    m_player = std::shared_ptr<PlayerDeAudio>(made.release(), [](PlayerDeAudio* player) { player->deleteLater(); });
    PlayerDeAudio* player = m_player.get();
    m_subscriptions[0] = connect(player, &PlayerDeAudio::posicao, this, &AudioPlaybackService::handlePlayerPosition);
    m_subscriptions[1] = connect(player, &PlayerDeAudio::duracao, this, &AudioPlaybackService::handlePlayerDuration);
    m_subscriptions[2] = connect(player, &PlayerDeAudio::estado, this, &AudioPlaybackService::handlePlayerState);
    m_subscriptions[3] = connect(player, &PlayerDeAudio::erros, this, &AudioPlaybackService::handlePlayerFailure);
    return m_player;
}

QCoro::Task<> AudioPlaybackService::tocar(PedidoDeAudio request)
{
    if (m_disposed)
        co_return;
    // The service can be destroyed during an await, so after one this pointer is tested before any
    // member is touched.
    QPointer<AudioPlaybackService> self(this);
    // This local reference keeps the player alive through the awaits even if a discard takes it
    // out of m_player.
    const std::shared_ptr<PlayerDeAudio> player = obterPlayer();
    if (!player) {
        appLog().w(QStringLiteral("[AudioPlaybackService] falha ao carregar áudio: sem player"));
        leaveRegistry();
        AudioPlaybackState failed = audioStateForRequest(request);
        failed.erro = true;
        publish(failed);
        co_return;
    }
    // An empty loaded path differs from every request, so the first play loads; an error forces a
    // reload even of the same file.
    const bool needsLoad = m_loadedPath != request.filePath || m_state.erro;
    // When the same message is loaded and has not failed, nothing is republished: its position and
    // speed stay, and playing simply continues.
    const bool replaced = m_state.messageId != request.messageId || needsLoad;
    if (replaced) {
        AudioPlaybackState next = audioStateForRequest(request);
        next.carregando = needsLoad;
        publish(next);
    }
    if (needsLoad) {
        // Forgotten before the load starts, so a failed or interrupted load cannot pass for a
        // loaded file later.
        m_loadedPath.reset();
        try {
            auto loading = player->carregar(request.filePath, request);
            co_await loading;
            if (!self)
                co_return;
            // After a discard during the load, the path would describe a player the service no
            // longer holds.
            if (m_player == player)
                m_loadedPath = request.filePath;
            auto setting = player->definirVelocidade(request.velocidade);
            co_await setting;
        } catch (const std::exception& error) {
            if (!self || m_disposed)
                co_return;
            appLog().w(QStringLiteral("[AudioPlaybackService] falha ao carregar áudio"), error);
            // If a stop or another request came meanwhile, the state belongs to that and this
            // failure must not mark it.
            if (m_state.messageId == request.messageId) {
                leaveRegistry();
                update({.tocando = false, .carregando = false, .erro = true});
            }
            co_return;
        }
        // The id alone is not enough: if message 5 is discarded while loading and requested again,
        // the id is 5 once more but the player is a new one, and only the newer request may go on.
        if (!self || m_disposed || m_state.messageId != request.messageId || m_player != player)
            co_return;
        update({.carregando = false});
    } else if (replaced) {
        // The file is loaded already (a message played again after its end): the player
        // takes the request's speed too, as after a load.
        try {
            auto setting = player->definirVelocidade(request.velocidade);
            co_await setting;
        } catch (const std::exception& error) {
            if (!self)
                co_return;
            // A refused speed does not stop the message; it goes on to play after the check below.
            appLog().w(QStringLiteral("[AudioPlaybackService] setSpeed falhou"), error);
        }
        if (!self || m_disposed || m_state.messageId != request.messageId || m_player != player)
            co_return;
    }
    // Registered only now, so a request superseded while loading does not take the entry. The
    // playing flag is not set here: it follows from the player's own state signal.
    registerActive();
    try {
        auto playing = player->tocar();
        co_await playing;
    } catch (const std::exception& error) {
        if (!self || m_disposed)
            co_return;
        appLog().w(QStringLiteral("[AudioPlaybackService] falha ao reproduzir"), error);
        leaveRegistry();
        update({.tocando = false, .erro = true});
    }
}

QCoro::Task<> AudioPlaybackService::pausar()
{
    if (m_disposed)
        co_return;
    leaveRegistry();
    // Published before the await, so listeners see the pause at once, even if the player is slow
    // or fails.
    update({.tocando = false});
    if (const std::shared_ptr<PlayerDeAudio> player = m_player) {
        auto pausing = player->pausar();
        co_await pausing;
    }
}

QCoro::Task<> AudioPlaybackService::retomar()
{
    // Idle has id 0 and nothing to resume; a failed message needs tocar, which loads it again.
    if (m_disposed || m_state.messageId <= 0 || m_state.erro || !m_player)
        co_return;
    QPointer<AudioPlaybackService> self(this);
    const std::shared_ptr<PlayerDeAudio> player = m_player;
    registerActive();
    try {
        auto playing = player->tocar();
        co_await playing;
    } catch (const std::exception& error) {
        if (!self || m_disposed)
            co_return;
        appLog().w(QStringLiteral("[AudioPlaybackService] falha ao retomar"), error);
        leaveRegistry();
        update({.tocando = false, .erro = true});
    }
}

QCoro::Task<> AudioPlaybackService::parar()
{
    if (m_disposed)
        co_return;
    leaveRegistry();
    // Going idle before the await sets the id to 0, which makes a request still loading end at its
    // check.
    publish(AudioPlaybackState::idle());
    if (const std::shared_ptr<PlayerDeAudio> player = m_player) {
        auto pausing = player->pausar();
        co_await pausing;
    }
}

QCoro::Task<> AudioPlaybackService::irPara(std::chrono::milliseconds position)
{
    if (m_disposed || m_state.messageId <= 0)
        co_return;
    // The new position shows at once; the player's report of the same position is then ignored as
    // no change.
    update({.posicao = position});
    if (const std::shared_ptr<PlayerDeAudio> player = m_player) {
        auto seeking = player->irPara(position);
        co_await seeking;
    }
}

QCoro::Task<> AudioPlaybackService::definirVelocidade(double factor)
{
    if (m_disposed)
        co_return;
    // Kept even without a player, but the next request that replaces the message brings its own
    // speed.
    update({.velocidade = factor});
    const std::shared_ptr<PlayerDeAudio> player = m_player;
    if (!player)
        co_return;
    try {
        auto setting = player->definirVelocidade(factor);
        co_await setting;
    } catch (const std::exception& error) {
        appLog().w(QStringLiteral("[AudioPlaybackService] setSpeed falhou"), error);
    }
}

QCoro::Task<> AudioPlaybackService::descartarFaixa(int messageId)
{
    // Another message's player is left alone.
    if (m_disposed || messageId != m_state.messageId)
        co_return;
    leaveRegistry();
    publish(AudioPlaybackState::idle());
    auto discarding = disposePlayer();
    co_await discarding;
}

std::shared_ptr<PlayerDeAudio> AudioPlaybackService::takePlayer()
{
    std::shared_ptr<PlayerDeAudio> old = std::move(m_player);
    m_player.reset();
    m_loadedPath.reset();
    // Unhooked before release, so late signals of the old player cannot change the state of the
    // next message.
    for (QMetaObject::Connection& subscription : m_subscriptions) {
        disconnect(subscription);
        subscription = {};
    }
    return old;
}

QCoro::Task<> AudioPlaybackService::disposePlayer()
{
    // m_player is already empty during this await, so a play requested meanwhile makes a new
    // player.
    const std::shared_ptr<PlayerDeAudio> old = takePlayer();
    if (old) {
        auto releasing = old->descartar();
        co_await releasing;
    }
}

void AudioPlaybackService::dispose()
{
    if (m_disposed)
        return;
    leaveRegistry();
    m_disposed = true;
    // Taking the player also makes loads in progress fail their check, along with the disposed
    // flag.
    const std::shared_ptr<PlayerDeAudio> old = takePlayer();
    if (old)
        detached(old->descartar(), QStringLiteral("[AudioPlaybackService] descartar player"));
}

void AudioPlaybackService::handlePlayerPosition(std::chrono::milliseconds position)
{
    // The player stays connected after a stop, so its late reports are ignored while idle;
    // otherwise they would move the idle state's position.
    if (m_disposed || m_state.messageId == 0 || position == m_state.posicao)
        return;
    update({.posicao = position});
}

void AudioPlaybackService::handlePlayerDuration(std::chrono::milliseconds duration)
{
    if (m_disposed || m_state.messageId == 0 || duration < std::chrono::milliseconds::zero())
        return;
    update({.duracaoDoPlayer = duration});
}

void AudioPlaybackService::handlePlayerState(bool playing, bool ended)
{
    if (m_disposed || m_state.messageId == 0)
        return;
    if (ended) {
        // Saved because publishing idle resets the id to 0.
        const int finished = m_state.messageId;
        leaveRegistry();
        publish(AudioPlaybackState::idle());
        if (const std::shared_ptr<PlayerDeAudio> player = m_player) {
            // The file stays loaded, so a replay skips the load and would otherwise start at the
            // end.
            detached(player->irPara(std::chrono::milliseconds::zero()), QStringLiteral("[AudioPlaybackService] rebobinar"));
            detached(player->pausar(), QStringLiteral("[AudioPlaybackService] pausar no fim"));
        }
        // Emitted last, when the state is idle, so a listener can request the next message from
        // its slot.
        emit completed(finished);
        return;
    }
    if (playing != m_state.tocando)
        update({.tocando = playing});
}

void AudioPlaybackService::handlePlayerFailure(const QString&)
{
    if (m_disposed || m_state.messageId == 0)
        return;
    leaveRegistry();
    update({.tocando = false, .carregando = false, .erro = true});
}
