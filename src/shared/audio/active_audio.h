#pragma once

#include <QCoro/QCoroTask>

#include <functional>
#include <optional>

/// The process-wide registry of the one sound that is playing, so that another sound source
/// (a voice recording about to start, the video player) can pause it first.
///
/// The registered owner is any object, compared by address; its pause callback is
/// asynchronous. `emReproducao` is the message id that is playing, none when nothing is.
class ActiveAudio {
public:
    using PauseCallback = std::function<QCoro::Task<>()>;

    ActiveAudio() = delete;

    /// Makes `owner` the registered one (replacing any other without calling it).
    static void registrar(const void* owner, PauseCallback pause, int messageId);
    /// Clears the registry, only when `owner` is the registered one.
    static void desregistrar(const void* owner);
    /// With a callback registered: clears the registry first, then calls the callback and
    /// awaits it, ignoring its failure. Otherwise does nothing.
    static QCoro::Task<> pause();

    static std::optional<int> emReproducao();
    static bool isRegistered(const void* owner);
};
