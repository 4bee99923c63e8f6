#include "features/calls/data/ringback_tone_padrao.h"

#include <QAudioOutput>
#include <QMediaPlayer>

#include <stdexcept>

QUrl RingbackTonePadrao::defaultSource()
{
    return QUrl(QStringLiteral("qrc:/qt/qml/Kova/assets/audio/ringback_br.wav"));
}

RingbackTonePadrao::RingbackTonePadrao(QUrl source)
    : m_source(std::move(source))
{
}

RingbackTonePadrao::~RingbackTonePadrao() = default;

QCoro::Task<> RingbackTonePadrao::carregar()
{
    if (_carregado)
        co_return;
    if (!_player) {
        _player = std::make_unique<QMediaPlayer>();
        m_output = std::make_unique<QAudioOutput>();
        _player->setAudioOutput(m_output.get());
    }
    _player->setSource(m_source);
    if (_player->error() != QMediaPlayer::NoError)
        throw std::runtime_error(_player->errorString().toStdString());
    _player->setLoops(QMediaPlayer::Infinite);
    m_output->setVolume(0.35f);
    _carregado = true;
}

QCoro::Task<> RingbackTonePadrao::tocar()
{
    if (!_player)
        co_return;
    _player->setPosition(0);
    _player->play();
}

QCoro::Task<> RingbackTonePadrao::parar()
{
    if (_player)
        _player->stop();
    co_return;
}

QCoro::Task<> RingbackTonePadrao::descartar()
{
    std::unique_ptr<QMediaPlayer> player = std::move(_player);
    std::unique_ptr<QAudioOutput> output = std::move(m_output);
    _carregado = false;
    if (player)
        player->stop();
    co_return;
}
