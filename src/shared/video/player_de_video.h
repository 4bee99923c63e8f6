#pragma once

#include <QObject>
#include <QString>

#include <QCoro/QCoroTask>

/// What the video player reports at a moment: where playback is, how long the video is,
/// whether it plays, whether it reached its end, and the engine's error, if any.
struct ValorDoPlayerDeVideo {
    qint64 posicaoMs = 0;
    /// 0 while the engine does not know it.
    qint64 duracaoMs = 0;
    bool tocando = false;
    bool concluido = false;
    /// Empty while there is no error.
    QString erro;
};

/// The video player component: one local file, played into a picture output. Its value
/// changes are announced on the thread it lives on.
class PlayerDeVideo : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;

    /// Where the picture goes: a QML VideoOutput item or a QVideoSink; null for nowhere.
    virtual void definirSaida(QObject* output) = 0;
    /// Opens the local file at `path`; completes once it can play and throws when it
    /// cannot (missing, empty, unreadable or undecodable file).
    virtual QCoro::Task<> inicializar(QString path) = 0;
    /// Starts or continues playback; a failure reaches the caller.
    virtual QCoro::Task<> tocar() = 0;
    virtual QCoro::Task<> pausar() = 0;
    virtual QCoro::Task<> irPara(qint64 posicaoMs) = 0;
    /// Stops and releases the engine; the player is not used again.
    virtual void descartar() = 0;

    virtual ValorDoPlayerDeVideo valor() const = 0;

signals:
    void valorMudou();
};
