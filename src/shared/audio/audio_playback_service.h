#pragma once

#include "shared/audio/audio_playback_state.h"
#include "shared/audio/pedido_de_audio.h"

#include <QMetaObject>
#include <QObject>

#include <QCoro/QCoroTask>

#include <array>
#include <chrono>
#include <functional>
#include <memory>
#include <optional>

class PlayerDeAudio;

/// The application's one voice-message player: at most one voice message sounds at a time.
/// It plays local files only, through a PlayerDeAudio made on first use (and again after
/// a discarded track), and publishes what it does as one AudioPlaybackState.
///
/// While it plays it is the owner registered in ActiveAudio, so another sound source can
/// pause it. Operations interleave at their awaits: a stop, a discard or a request for
/// another message during a load wins, and the earlier request ends silently. After
/// `dispose` every operation does nothing.
class AudioPlaybackService : public QObject {
    Q_OBJECT
public:
    using PlayerFactory = std::function<std::unique_ptr<PlayerDeAudio>()>;

    /// Without a factory nothing can play (every play ends in the error state).
    explicit AudioPlaybackService(PlayerFactory makePlayer = {}, QObject* parent = nullptr);
    ~AudioPlaybackService() override;

    virtual AudioPlaybackState state() const { return m_state; }
    bool isDisposed() const { return m_disposed; }
    /// Whether a platform player exists (it is made by the first `tocar`).
    bool hasPlayer() const { return m_player != nullptr; }

    /// Plays the request's file, loading it first when it is not the loaded one or the last
    /// attempt failed. Failures end in the error state and are only logged.
    QCoro::Task<> tocar(PedidoDeAudio request);
    /// Pauses; a failure of the player reaches the caller.
    QCoro::Task<> pausar();
    /// Continues the loaded message (not in the error state). Failures end in the error state.
    QCoro::Task<> retomar();
    /// Goes idle and pauses the player; the file stays loaded. A failure reaches the caller.
    virtual QCoro::Task<> parar();
    /// Moves the loaded message to `position`; a failure reaches the caller.
    QCoro::Task<> irPara(std::chrono::milliseconds position);
    /// Sets the speed factor; a failure of the player is only logged.
    QCoro::Task<> definirVelocidade(double factor);
    /// Drops the player when `messageId` is the loaded message (before its file is fetched again).
    QCoro::Task<> descartarFaixa(int messageId);
    /// Ends the service.
    virtual void dispose();

signals:
    /// Emitted synchronously on every change of `state()`.
    void stateChanged();
    /// The message played to its end (`concluidos`).
    void completed(int messageId);

private:
    std::shared_ptr<PlayerDeAudio> obterPlayer();
    /// Lets go of the player (unsubscribed, nothing loaded) and hands it over for release.
    std::shared_ptr<PlayerDeAudio> takePlayer();
    QCoro::Task<> disposePlayer();
    void registerActive();
    void leaveRegistry();
    void publish(const AudioPlaybackState& state);
    void update(const AudioPlaybackState::Changes& changes) { publish(m_state.copyWith(changes)); }

    void handlePlayerPosition(std::chrono::milliseconds position);
    void handlePlayerDuration(std::chrono::milliseconds duration);
    void handlePlayerState(bool playing, bool ended);
    void handlePlayerFailure(const QString& error);

    PlayerFactory m_makePlayer;
    std::shared_ptr<PlayerDeAudio> m_player;
    std::array<QMetaObject::Connection, 4> m_subscriptions;
    std::optional<QString> m_loadedPath;
    AudioPlaybackState m_state;
    bool m_disposed = false;
};
