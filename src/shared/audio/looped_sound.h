#pragma once

#include <QUrl>

/// A short sound played over and over on the default audio output (the ringback tone).
class LoopedSound {
public:
    virtual ~LoopedSound() = default;

    /// Takes `source` (a file or a resource) at `volume` (0 to 1), looped without end.
    /// Throws when the source is refused.
    virtual void load(const QUrl& source, float volume) = 0;
    /// Plays from the beginning.
    virtual void playFromStart() = 0;
    virtual void stop() = 0;
};
