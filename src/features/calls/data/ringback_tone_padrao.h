#pragma once

#include "features/calls/data/ringback_tone.h"

#include <QUrl>

#include <memory>

class QAudioOutput;
class QMediaPlayer;

/// The ringback tone: the bundled "assets/audio/ringback_br.wav" (425 Hz, 1 s on, 4 s off)
/// looped at volume 0.35 on the default audio output.
class RingbackTonePadrao final : public RingbackTone {
public:
    static QUrl defaultSource();

    explicit RingbackTonePadrao(QUrl source = defaultSource());
    ~RingbackTonePadrao() override;

    QCoro::Task<> carregar() override;
    QCoro::Task<> tocar() override;
    QCoro::Task<> parar() override;
    QCoro::Task<> descartar() override;

private:
    QUrl m_source;
    std::unique_ptr<QMediaPlayer> _player;
    std::unique_ptr<QAudioOutput> m_output;
    bool _carregado = false;
};
