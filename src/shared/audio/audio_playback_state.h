#pragma once

#include <QString>

#include <chrono>
#include <optional>

/// What the voice-message player publishes: the message that is loaded (0 when idle),
/// whether it plays, loads or failed, where it is and how fast it goes.
struct AudioPlaybackState {
    int messageId = 0;
    int conversationId = 0;
    QString label;
    std::optional<QString> title;
    bool tocando = false;
    bool carregando = false;
    bool erro = false;
    std::chrono::milliseconds posicao{0};
    std::optional<std::chrono::milliseconds> duracaoDoPlayer;
    std::optional<int> audioDuration;
    double velocidade = 1.0;

    /// Nothing loaded, at rest, normal speed.
    static AudioPlaybackState idle() { return {}; }

    friend bool operator==(const AudioPlaybackState&, const AudioPlaybackState&) = default;
};
