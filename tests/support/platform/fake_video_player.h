/*
 * Lets a test drive code that needs a VideoPlayer without decoding anything. The test owns a
 * `Script` and hands it to `factoryFor`; the players made from it read their failures, duration
 * and start position there. Commands and the engine's part both change `m_state` first and then
 * emit `stateChanged`, so a listener finds the new values in `state()`. The script is held by
 * plain pointer and must outlive the factory's use and the opening of its players.
 */
#pragma once

#include "shared/video/video_player.h"

#include <QList>
#include <QPointer>
#include <QStringList>

#include <memory>
#include <stdexcept>

// A scripted VideoPlayer: it records every call in `calls` ("open <path>",
// "play", "pause", "seek 300", "release"), fails where its script says so, and a test
// plays the engine's part with `move`, `finish` and `fail`. A file opens with the script's
// duration.
class FakeVideoPlayer final : public VideoPlayer {
    Q_OBJECT
public:
    // Read at the moment a player is made or opened, so a field changed between two opens counts
    // for the second.
    struct Script {
        bool failMake = false;
        bool failOpen = false;
        QString openError = QStringLiteral("formato não suportado");
        qint64 duration = 12'000;
        qint64 startPosition = 0;
        int made = 0;
        // The players made so far (null once deleted).
        QList<QPointer<VideoPlayer>> players;
        class FakeVideoPlayer* last() const;
    };

    explicit FakeVideoPlayer(Script* script, QObject* parent = nullptr)
        : VideoPlayer(parent)
        , m_script(script)
    {
    }

    QStringList calls;
    QObject* output = nullptr;
    bool released = false;

    void setOutput(QObject* target) override { output = target; }
    QCoro::Task<> open(QString path) override
    {
        calls << QStringLiteral("open ") + path;
        // The call is already in `calls`, while the state keeps its earlier duration and position.
        if (m_script->failOpen)
            throw std::runtime_error(m_script->openError.toStdString());
        m_state.durationMs = m_script->duration;
        m_state.positionMs = m_script->startPosition;
        emit stateChanged();
        co_return;
    }
    QCoro::Task<> play() override
    {
        calls << QStringLiteral("play");
        if (released)
            throw std::runtime_error("player descartado");
        // Clears the end mark that `finish` sets but leaves the position alone, so a replay from
        // the start needs a `seek` too.
        m_state.playing = true;
        m_state.completed = false;
        emit stateChanged();
        co_return;
    }
    QCoro::Task<> pause() override
    {
        calls << QStringLiteral("pause");
        m_state.playing = false;
        emit stateChanged();
        co_return;
    }
    QCoro::Task<> seek(qint64 position) override
    {
        calls << QStringLiteral("seek %1").arg(position);
        m_state.positionMs = position;
        m_state.completed = false;
        emit stateChanged();
        co_return;
    }
    void release() override
    {
        // A repeated release is not recorded again.
        if (released)
            return;
        released = true;
        calls << QStringLiteral("release");
    }
    VideoPlayerState state() const override { return m_state; }

    // The engine's part.
    void move(qint64 position)
    {
        m_state.positionMs = position;
        emit stateChanged();
    }
    void finish()
    {
        // After an open with the default script this puts the position at 12000.
        m_state.positionMs = m_state.durationMs;
        m_state.playing = false;
        m_state.completed = true;
        emit stateChanged();
    }
    void fail(const QString& error)
    {
        m_state.error = error;
        m_state.playing = false;
        emit stateChanged();
    }

    // A factory for VideoPlayerModel / videoPlayerFactoryProvider over `script`.
    static auto factoryFor(Script* script)
    {
        return [script]() -> std::unique_ptr<VideoPlayer> {
            if (script->failMake)
                throw std::runtime_error("sem decodificador");
            ++script->made;
            auto player = std::make_unique<FakeVideoPlayer>(script);
            // The script only watches the player; the caller owns it through the returned pointer.
            script->players.append(player.get());
            return player;
        };
    }

private:
    Script* m_script;
    VideoPlayerState m_state;
};

// Defined after the class because the cast needs the complete type. Null when no player was made
// or the latest is deleted, even if an earlier one still lives.
inline FakeVideoPlayer* FakeVideoPlayer::Script::last() const
{
    return players.isEmpty() ? nullptr : qobject_cast<FakeVideoPlayer*>(players.last().data());
}
