#pragma once

#include "shared/audio/player_de_audio.h"

#include <QCoro/QCoroSignal>

#include <QList>
#include <QPointer>
#include <QString>
#include <QStringList>

#include <functional>
#include <stdexcept>

// A scripted PlayerDeAudio: it records every call in `calls` ("carregar <path>", "tocar",
// "pausar", "velocidade 1.5", "irPara 300", "descartar"), fails where a test says so, and
// a test plays the platform's part by emitting its signals (`move`, `finish`, ...).
// A load may be held (`holdLoads`) until the test releases it, to race other operations.
class FakePlayerDeAudio final : public PlayerDeAudio {
    Q_OBJECT
public:
    struct Script {
        bool failLoad = false;
        bool failPlay = false;
        bool failSpeed = false;
        bool holdLoads = false;
    };

    explicit FakePlayerDeAudio(Script* script, QObject* parent = nullptr)
        : PlayerDeAudio(parent)
        , m_script(script)
    {
    }

    QStringList calls;
    bool playing = false;

    QCoro::Task<> tocar() override
    {
        calls << QStringLiteral("tocar");
        if (m_script->failPlay)
            throw std::runtime_error("cannot play");
        playing = true;
        emit estado(true, false);
        co_return;
    }
    QCoro::Task<> pausar() override
    {
        calls << QStringLiteral("pausar");
        if (playing) {
            playing = false;
            emit estado(false, false);
        }
        co_return;
    }
    QCoro::Task<> definirVelocidade(double factor) override
    {
        calls << QStringLiteral("velocidade %1").arg(factor);
        if (m_script->failSpeed)
            throw std::runtime_error("cannot set speed");
        co_return;
    }
    QCoro::Task<> carregar(QString path, PedidoDeAudio) override
    {
        calls << QStringLiteral("carregar ") + path;
        if (m_script->holdLoads) {
            QPointer<FakePlayerDeAudio> self(this);
            m_held = true;
            while (self && m_held)
                co_await qCoro(this, &FakePlayerDeAudio::released);
        }
        if (m_script->failLoad)
            throw std::runtime_error("cannot load");
    }
    QCoro::Task<> irPara(std::chrono::milliseconds position) override
    {
        calls << QStringLiteral("irPara %1").arg(position.count());
        co_return;
    }
    QCoro::Task<> descartar() override
    {
        calls << QStringLiteral("descartar");
        co_return;
    }

    // The platform's side.
    void move(int ms) { emit posicao(std::chrono::milliseconds(ms)); }
    void know(int ms) { emit duracao(std::chrono::milliseconds(ms)); }
    void finish()
    {
        playing = false;
        emit estado(false, true);
    }
    void fail(const QString& text) { emit erros(text); }
    void releaseLoad()
    {
        m_held = false;
        emit released();
    }

signals:
    void released();

private:
    Script* m_script;
    bool m_held = false;
};
