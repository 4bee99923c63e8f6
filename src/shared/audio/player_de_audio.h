#pragma once

#include "shared/audio/pedido_de_audio.h"

#include <QObject>
#include <QString>

#include <QCoro/QCoroTask>

#include <chrono>

/// The platform audio player as the voice-message service needs it. Its events arrive on
/// the thread it lives on.
class PlayerDeAudio : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;

    /// Starts or continues playback; a failure reaches the caller.
    virtual QCoro::Task<> tocar() = 0;
    virtual QCoro::Task<> pausar() = 0;
    virtual QCoro::Task<> definirVelocidade(double factor) = 0;
    /// Loads the local file at `path` as the only source; completes once it can play and
    /// throws when it cannot (missing, empty or unreadable file). `request` is for
    /// information only.
    virtual QCoro::Task<> carregar(QString path, PedidoDeAudio request) = 0;
    virtual QCoro::Task<> irPara(std::chrono::milliseconds position) = 0;
    /// Releases everything; the player is not used again.
    virtual QCoro::Task<> descartar() = 0;

signals:
    /// The playback position moved.
    void posicao(std::chrono::milliseconds position);
    /// The duration of the loaded source; a negative value when it is not known.
    void duracao(std::chrono::milliseconds duration);
    /// `tocando`: plays and has not completed; `concluido`: reached the end of the source
    /// (never both).
    void estado(bool tocando, bool concluido);
    /// A playback error.
    void erros(const QString& error);
};
