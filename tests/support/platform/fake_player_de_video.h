/*
 * Keeps one value, `m_valor`, that both the player's operations and the test's engine calls
 * change, announcing each change with `valorMudou`. Failures and opening values come from a
 * `Script` that several players may share, and the factory lists there every player it makes, so a
 * test can reach players created deep inside the code under test.
 */
#pragma once

#include "shared/video/player_de_video.h"

#include <QList>
#include <QPointer>
#include <QStringList>

#include <memory>
#include <stdexcept>

// A scripted PlayerDeVideo: it records every call in `calls` ("inicializar <path>",
// "tocar", "pausar", "irPara 300", "descartar"), fails where its script says so, and a test
// plays the engine's part with `move`, `finish` and `fail`. A file opens with the script's
// duration.
class FakePlayerDeVideo final : public PlayerDeVideo {
    Q_OBJECT
public:
    // Held by plain pointer in the players and the factory, so it must outlive them.
    struct Script {
        bool failMake = false;
        bool failOpen = false;
        QString openError = QStringLiteral("formato não suportado");
        qint64 duration = 12'000;
        qint64 startPosition = 0;
        // Counts successes only: a scripted `failMake` throws before this rises.
        int made = 0;
        // The players made so far (null once deleted).
        QList<QPointer<PlayerDeVideo>> players;
        // Defined after the class, because its cast needs the complete player type.
        class FakePlayerDeVideo* last() const;
    };

    explicit FakePlayerDeVideo(Script* script, QObject* parent = nullptr)
        : PlayerDeVideo(parent)
        , m_script(script)
    {
    }

    QStringList calls;
    QObject* output = nullptr;
    bool released = false;

    void definirSaida(QObject* target) override { output = target; }
    QCoro::Task<> inicializar(QString path) override
    {
        calls << QStringLiteral("inicializar ") + path;
        // A failed opening leaves the value untouched and sends no signal; the attempt is still in
        // `calls`.
        if (m_script->failOpen)
            throw std::runtime_error(m_script->openError.toStdString());
        m_valor.duracaoMs = m_script->duration;
        m_valor.posicaoMs = m_script->startPosition;
        emit valorMudou();
        co_return;
    }
    QCoro::Task<> tocar() override
    {
        calls << QStringLiteral("tocar");
        // Playing after a discard fails, though the call is recorded first.
        if (released)
            throw std::runtime_error("player descartado");
        m_valor.tocando = true;
        // Playing again after the end clears the finished mark but keeps the position; going back
        // to the start takes an `irPara`.
        m_valor.concluido = false;
        emit valorMudou();
        co_return;
    }
    QCoro::Task<> pausar() override
    {
        calls << QStringLiteral("pausar");
        m_valor.tocando = false;
        emit valorMudou();
        co_return;
    }
    QCoro::Task<> irPara(qint64 position) override
    {
        calls << QStringLiteral("irPara %1").arg(position);
        m_valor.posicaoMs = position;
        // A seek leaves the finished state without starting playback: `tocando` stays as it was.
        m_valor.concluido = false;
        emit valorMudou();
        co_return;
    }
    void descartar() override
    {
        // A repeated discard is ignored, so "descartar" appears at most once in `calls`.
        if (released)
            return;
        released = true;
        calls << QStringLiteral("descartar");
    }
    ValorDoPlayerDeVideo valor() const override { return m_valor; }

    // The engine's part.
    void move(qint64 position)
    {
        m_valor.posicaoMs = position;
        emit valorMudou();
    }
    void finish()
    {
        // The end is placed at the opened duration: with the script's default, the position
        // becomes 12,000.
        m_valor.posicaoMs = m_valor.duracaoMs;
        m_valor.tocando = false;
        m_valor.concluido = true;
        emit valorMudou();
    }
    void fail(const QString& error)
    {
        // The error stays in the value from here on; no later operation clears it.
        m_valor.erro = error;
        m_valor.tocando = false;
        emit valorMudou();
    }

    // A factory for VideoPlayerModel / playerDeVideoFactoryProvider over `script`.
    static auto factoryFor(Script* script)
    {
        return [script]() -> std::unique_ptr<PlayerDeVideo> {
            if (script->failMake)
                throw std::runtime_error("sem decodificador");
            ++script->made;
            auto player = std::make_unique<FakePlayerDeVideo>(script);
            // The list only watches the player; ownership goes to the caller with the return.
            script->players.append(player.get());
            return player;
        };
    }

private:
    Script* m_script;
    ValorDoPlayerDeVideo m_valor;
};

inline FakePlayerDeVideo* FakePlayerDeVideo::Script::last() const
{
    // Null when no player was made, and also when the newest one has been deleted; it does not
    // fall back to an earlier one.
    return players.isEmpty() ? nullptr : qobject_cast<FakePlayerDeVideo*>(players.last().data());
}
