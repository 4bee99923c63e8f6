#pragma once

#include "shared/video/player_de_video.h"

#include <QPointer>

#include <chrono>

class QAudioOutput;
class QMediaPlayer;

/// PlayerDeVideo over Qt Multimedia's QMediaPlayer (GStreamer on Linux) with the default
/// audio output. Made only when a video opens, so Qt Multimedia does not start with the
/// program.
class DefaultVideoPlayer final : public PlayerDeVideo {
    Q_OBJECT
public:
    explicit DefaultVideoPlayer(QObject* parent = nullptr);
    ~DefaultVideoPlayer() override;

    void definirSaida(QObject* output) override;
    QCoro::Task<> inicializar(QString path) override;
    QCoro::Task<> tocar() override;
    QCoro::Task<> pausar() override;
    QCoro::Task<> irPara(qint64 posicaoMs) override;
    void descartar() override;
    ValorDoPlayerDeVideo valor() const override { return m_valor; }

    /// How long opening a file may take before it counts as failed.
    static constexpr std::chrono::seconds kLoadLimit{20};

private:
    void publish();

    QPointer<QMediaPlayer> m_player;
    QAudioOutput* m_output = nullptr;
    ValorDoPlayerDeVideo m_valor;
};
