#pragma once

#include "shared/audio/player_de_audio.h"

#include <QPointer>

class QAudioOutput;
class QMediaPlayer;

/// PlayerDeAudio over Qt Multimedia's QMediaPlayer (GStreamer on Linux) and the default
/// audio output. Created only when a voice message is first played, so Qt Multimedia does
/// not start with the program.
class PlayerDeAudioPadrao final : public PlayerDeAudio {
    Q_OBJECT
public:
    explicit PlayerDeAudioPadrao(QObject* parent = nullptr);
    ~PlayerDeAudioPadrao() override;

    QCoro::Task<> tocar() override;
    QCoro::Task<> pausar() override;
    QCoro::Task<> definirVelocidade(double factor) override;
    QCoro::Task<> carregar(QString path, PedidoDeAudio request) override;
    QCoro::Task<> irPara(std::chrono::milliseconds position) override;
    QCoro::Task<> descartar() override;

    /// How long a load may take before it counts as failed.
    static constexpr std::chrono::seconds kLoadLimit{20};

private:
    void publishState();

    QPointer<QMediaPlayer> m_player;
    QAudioOutput* m_output = nullptr;
    bool m_closed = false;
    bool m_lastTocando = false;
    bool m_lastConcluido = false;
};
