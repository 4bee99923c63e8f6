#pragma once

#include <QString>
#include <QtGlobal>

#include <chrono>
#include <optional>

/// The duration a voice message shows: the message's own whole seconds when it has them
/// (above 0), else the player's duration when it lies strictly between zero and 24 hours,
/// else zero.
std::chrono::milliseconds duracaoEfetivaDeAudio(std::optional<std::chrono::milliseconds> duracaoDoPlayer,
                                                std::optional<int> knownSeconds);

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

    /// The changes copyWith may make; an empty member keeps the current value, so an
    /// optional field can be set this way but never cleared.
    struct Changes {
        std::optional<bool> tocando;
        std::optional<bool> carregando;
        std::optional<bool> erro;
        std::optional<std::chrono::milliseconds> posicao;
        std::optional<std::chrono::milliseconds> duracaoDoPlayer;
        std::optional<double> velocidade;
    };
    AudioPlaybackState copyWith(const Changes& changes) const;

    std::chrono::milliseconds duracaoEfetiva() const { return duracaoEfetivaDeAudio(duracaoDoPlayer, audioDuration); }

    friend bool operator==(const AudioPlaybackState&, const AudioPlaybackState&) = default;
};

size_t qHash(const AudioPlaybackState& state, size_t seed = 0);
