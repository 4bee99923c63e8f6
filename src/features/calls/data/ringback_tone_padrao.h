#pragma once

#include "features/calls/data/ringback_tone.h"

#include <QUrl>

#include <functional>
#include <memory>

class LoopedSound;

/// The ringback tone: the bundled "assets/audio/ringback_br.wav" (425 Hz, 1 s on, 4 s off)
/// looped at volume 0.35 on the default audio output. Its player comes from the media
/// plugin at the first `carregar`.
class RingbackTonePadrao final : public RingbackTone {
public:
    using MakeSound = std::function<std::unique_ptr<LoopedSound>()>;

    static QUrl defaultSource();
    /// The media plugin's looped sound (loads the plugin).
    static std::unique_ptr<LoopedSound> pluginSound();

    explicit RingbackTonePadrao(QUrl source = defaultSource(), MakeSound makeSound = &RingbackTonePadrao::pluginSound);
    ~RingbackTonePadrao() override;

    QCoro::Task<> carregar() override;
    QCoro::Task<> tocar() override;
    QCoro::Task<> parar() override;
    QCoro::Task<> descartar() override;

private:
    QUrl m_source;
    MakeSound m_makeSound;
    std::unique_ptr<LoopedSound> _player;
    bool _carregado = false;
};
