#pragma once

#include "shared/audio/audio_playback_state.h"

#include <QObject>

#include <QCoro/QCoroTask>

/// The application's one voice-message player, as the rest of the client sees it.
/// At most one voice message sounds at a time; sign-out stops it with `parar`.
class AudioPlaybackService : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;

    virtual AudioPlaybackState state() const = 0;

    /// Stops playback: leaves the active-audio registry, publishes the idle state and
    /// pauses the player when one exists (the loaded file stays loaded). A failure of the
    /// player reaches the caller. Does nothing once the service is disposed.
    virtual QCoro::Task<> parar() = 0;

    /// Ends the service; every later operation does nothing.
    virtual void dispose() = 0;

signals:
    /// Emitted synchronously on every change of `state()`.
    void stateChanged();
};
