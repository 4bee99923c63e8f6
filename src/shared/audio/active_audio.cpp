/*
 * Holds one process-wide slot of owner address, pause callback and message id, which are filled
 * together and emptied together. A source registers when it is about to sound and lets go by its
 * own address, while another source awaits pause() first.
 */
#include "shared/audio/active_audio.h"

#include "core/logger/app_logger.h"

namespace {

struct ActiveAudioRegistry {
    const void* owner = nullptr;
    ActiveAudio::PauseCallback pause;
    std::optional<int> playing;
};

ActiveAudioRegistry& activeAudioRegistry()
{
    static ActiveAudioRegistry registry;
    return registry;
}

} // namespace

void ActiveAudio::registrar(const void* owner, PauseCallback pause, int messageId)
{
    ActiveAudioRegistry& registry = activeAudioRegistry();
    registry.owner = owner;
    registry.pause = std::move(pause);
    registry.playing = messageId;
}

void ActiveAudio::desregistrar(const void* owner)
{
    ActiveAudioRegistry& registry = activeAudioRegistry();
    // A source that was already replaced may still let go late, and must not clear the newer
    // owner's entry.
    if (!owner || registry.owner != owner)
        return;
    registry.owner = nullptr;
    registry.pause = nullptr;
    registry.playing.reset();
}

QCoro::Task<> ActiveAudio::pause()
{
    ActiveAudioRegistry& registry = activeAudioRegistry();
    if (!registry.pause)
        co_return;
    // The slot is emptied before the call because a new source may register during the await;
    // clearing afterwards would wipe its entry.
    const PauseCallback callback = std::move(registry.pause);
    registry.pause = nullptr;
    registry.owner = nullptr;
    registry.playing.reset();
    try {
        auto pausing = callback();
        co_await pausing;
    } catch (const std::exception& error) {
        // The sound that asked to be paused goes on; the new one starts anyway.
        appLog().d(QStringLiteral("[ActiveAudio] pausa falhou"), error);
    }
}

std::optional<int> ActiveAudio::emReproducao()
{
    return activeAudioRegistry().playing;
}

bool ActiveAudio::isRegistered(const void* owner)
{
    return owner && activeAudioRegistry().owner == owner;
}
