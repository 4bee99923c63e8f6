/*
 * Picks the duration to show, derives changed copies of the playback state and hashes it
 * consistently with its equality.
 */
#include "shared/audio/audio_playback_state.h"

#include <QHashFunctions>

std::chrono::milliseconds duracaoEfetivaDeAudio(std::optional<std::chrono::milliseconds> duracaoDoPlayer,
                                                std::optional<int> knownSeconds)
{
    using namespace std::chrono;
    // A known 7 s wins over a player's 7400 ms and gives 7000 ms; 0 or less counts as unknown.
    if (knownSeconds && *knownSeconds > 0)
        return seconds(*knownSeconds);
    // Exactly 24 hours is already refused, and the result is then zero, which callers read as no
    // duration.
    if (duracaoDoPlayer && *duracaoDoPlayer > milliseconds::zero() && *duracaoDoPlayer < hours(24))
        return *duracaoDoPlayer;
    return milliseconds::zero();
}

AudioPlaybackState AudioPlaybackState::copyWith(const Changes& changes) const
{
    AudioPlaybackState next = *this;
    if (changes.tocando)
        next.tocando = *changes.tocando;
    if (changes.carregando)
        next.carregando = *changes.carregando;
    if (changes.erro)
        next.erro = *changes.erro;
    if (changes.posicao)
        next.posicao = *changes.posicao;
    if (changes.duracaoDoPlayer)
        next.duracaoDoPlayer = changes.duracaoDoPlayer;
    if (changes.velocidade)
        next.velocidade = *changes.velocidade;
    return next;
}

size_t qHash(const AudioPlaybackState& state, size_t seed)
{
    // Title and message duration add whether they are present, so a missing title and an empty one
    // feed different values. A field added to the state can be added here too; equal states must
    // keep equal hashes.
    return qHashMulti(seed, state.messageId, state.conversationId, state.label, state.title.value_or(QString()),
                      state.title.has_value(), state.tocando, state.carregando, state.erro, qint64(state.posicao.count()),
                      qint64(state.duracaoDoPlayer ? state.duracaoDoPlayer->count() : -1), state.audioDuration.value_or(-1),
                      state.audioDuration.has_value(), state.velocidade);
}
