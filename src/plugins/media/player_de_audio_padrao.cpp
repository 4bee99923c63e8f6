/*
 * Plays an audio file through a QMediaPlayer and passes its signals on in the terms of the base
 * class. carregar() sets the source and waits for it to settle, tocar() starts it, and
 * publishState() reduces playback state and media status to one pair, playing and finished.
 * descartar() lets the engine go; from then on carregar() and tocar() throw, and the pause, speed
 * and position calls do nothing.
 */
#include "plugins/media/player_de_audio_padrao.h"

#include "core/logger/app_logger.h"
#include "plugins/media/media_load_wait.h"

#include <QAudioOutput>
#include <QFileInfo>
#include <QMediaPlayer>
#include <QUrl>

#include <stdexcept>

namespace {

std::runtime_error playerFailure(const QString& text)
{
    return std::runtime_error(text.toStdString());
}

} // namespace

PlayerDeAudioPadrao::PlayerDeAudioPadrao(QObject* parent)
    : PlayerDeAudio(parent)
    , m_player(new QMediaPlayer(this))
    , m_output(new QAudioOutput(this))
{
    m_player->setAudioOutput(m_output);
    connect(m_player, &QMediaPlayer::positionChanged, this,
            [this](qint64 ms) { emit posicao(std::chrono::milliseconds(ms)); });
    // A duration of zero or less is sent as -1 ms, so listeners can tell an unknown length from a
    // real one; 2500 stays 2500.
    connect(m_player, &QMediaPlayer::durationChanged, this,
            [this](qint64 ms) { emit duracao(std::chrono::milliseconds(ms > 0 ? ms : -1)); });
    connect(m_player, &QMediaPlayer::playbackStateChanged, this, &PlayerDeAudioPadrao::publishState);
    connect(m_player, &QMediaPlayer::mediaStatusChanged, this, &PlayerDeAudioPadrao::publishState);
    connect(m_player, &QMediaPlayer::errorOccurred, this, [this](QMediaPlayer::Error, const QString& text) {
        appLog().w(QStringLiteral("[PlayerDeAudioPadrao] erro de playback: ") + text);
        if (!m_closed)
            emit erros(text);
    });
}

// The player and the output are children of this object, so QObject deletes those that still
// exist.
PlayerDeAudioPadrao::~PlayerDeAudioPadrao() = default;

// Two signals lead here, and comparing with the last pair drops repeats. If EndOfMedia arrives
// during playback, (false, true) is emitted; a StoppedState after it gives the same pair and stays
// silent.
void PlayerDeAudioPadrao::publishState()
{
    if (!m_player)
        return;
    const bool concluido = m_player->mediaStatus() == QMediaPlayer::EndOfMedia;
    const bool tocando = !concluido && m_player->playbackState() == QMediaPlayer::PlayingState;
    if (tocando == m_lastTocando && concluido == m_lastConcluido)
        return;
    m_lastTocando = tocando;
    m_lastConcluido = concluido;
    emit estado(tocando, concluido);
}

QCoro::Task<> PlayerDeAudioPadrao::tocar()
{
    if (!m_player)
        throw playerFailure(QStringLiteral("player descartado"));
    if (m_player->mediaStatus() == QMediaPlayer::InvalidMedia || m_player->error() != QMediaPlayer::NoError)
        throw playerFailure(m_player->errorString());
    m_player->play();
    co_return;
}

QCoro::Task<> PlayerDeAudioPadrao::pausar()
{
    if (m_player)
        m_player->pause();
    co_return;
}

QCoro::Task<> PlayerDeAudioPadrao::definirVelocidade(double factor)
{
    if (m_player)
        m_player->setPlaybackRate(factor);
    co_return;
}

QCoro::Task<> PlayerDeAudioPadrao::carregar(QString path, PedidoDeAudio)
{
    if (!m_player)
        throw playerFailure(QStringLiteral("player descartado"));
    const QFileInfo file(path);
    if (!file.isFile() || file.size() <= 0)
        throw playerFailure(QStringLiteral("arquivo ausente ou vazio: ") + path);

    QPointer<QMediaPlayer> player = m_player;
    // The remembered pair is reset before the source changes, so the idle pair (false, false) seen
    // during the new load matches it and is not emitted.
    m_lastTocando = false;
    m_lastConcluido = false;
    player->setSource(QUrl::fromLocalFile(file.absoluteFilePath()));
    // An unreadable file ends as InvalidMedia with an error.
    auto settling = waitUntilMediaSettled(player, kLoadLimit, QStringLiteral("tempo esgotado ao carregar ") + path);
    co_await settling;
    // The exception needs a readable text even when the engine marks the media invalid without
    // giving one.
    if (player->mediaStatus() == QMediaPlayer::InvalidMedia || player->error() != QMediaPlayer::NoError)
        throw playerFailure(player->errorString().isEmpty() ? QStringLiteral("arquivo de áudio inválido") : player->errorString());
}

QCoro::Task<> PlayerDeAudioPadrao::irPara(std::chrono::milliseconds position)
{
    if (m_player)
        m_player->setPosition(position.count());
    co_return;
}

// Later calls see a null m_player at once, but the object itself lives until the event loop
// handles deleteLater(). A carregar() still waiting holds its own guarded pointer, which turns
// null when that deletion runs.
QCoro::Task<> PlayerDeAudioPadrao::descartar()
{
    m_closed = true;
    if (QMediaPlayer* player = m_player.data()) {
        disconnect(player, nullptr, this, nullptr);
        player->stop();
        player->setSource(QUrl());
        m_player = nullptr;
        player->deleteLater();
    }
    co_return;
}
