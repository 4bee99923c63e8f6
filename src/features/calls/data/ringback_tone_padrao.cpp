/*
 * Loops a sound on a player that is created by a replaceable factory on the first load. Until
 * carregar has run, tocar and parar do nothing, and descartar returns the object to that state.
 */
#include "features/calls/data/ringback_tone_padrao.h"

#include "shared/audio/looped_sound.h"
#include "shared/media/media_playback_engine.h"

namespace {

constexpr float kRingbackVolume = 0.35f;

} // namespace

QUrl RingbackTonePadrao::defaultSource()
{
    return QUrl(QStringLiteral("qrc:/qt/qml/Kova/assets/audio/ringback_br.wav"));
}

std::unique_ptr<LoopedSound> RingbackTonePadrao::pluginSound()
{
    return mediaPlaybackEngine().makeLoopedSound();
}

RingbackTonePadrao::RingbackTonePadrao(QUrl source, MakeSound makeSound)
    : m_source(std::move(source))
    , m_makeSound(std::move(makeSound))
{
}

RingbackTonePadrao::~RingbackTonePadrao() = default;

QCoro::Task<> RingbackTonePadrao::carregar()
{
    if (_carregado)
        co_return;
    if (!_player)
        _player = m_makeSound();
    _player->load(m_source, kRingbackVolume);
    // Set only after the load returns: if it throws, the next call tries again with the same
    // player.
    _carregado = true;
}

QCoro::Task<> RingbackTonePadrao::tocar()
{
    if (_player)
        _player->playFromStart();
    co_return;
}

QCoro::Task<> RingbackTonePadrao::parar()
{
    if (_player)
        _player->stop();
    co_return;
}

QCoro::Task<> RingbackTonePadrao::descartar()
{
    // Moving the player out empties the member before stop runs; the player is destroyed when this
    // coroutine ends.
    std::unique_ptr<LoopedSound> player = std::move(_player);
    _carregado = false;
    if (player)
        player->stop();
    co_return;
}
