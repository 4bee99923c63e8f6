#pragma once

#include <QString>

#include <memory>
#include <optional>

class Clock;
class ProviderContainer;
class WsMessageSink;

/// What the event router's family handlers share: the container their collaborators are
/// read from (at each use, so a collaborator rebuilt for a new session is the one used
/// next), the clock, the conversation the chat screen shows and whether the router was
/// disposed.
class WsRouteContext {
public:
    explicit WsRouteContext(ProviderContainer& container);

    ProviderContainer& container;
    const std::shared_ptr<Clock> clock;
    /// The conversation the chat screen shows; 0 or below: none.
    qint64 activeConversationId = -1;
    /// Set once by the router's dispose: nothing is published afterwards.
    bool disposed = false;

    /// The messages engine.
    std::shared_ptr<WsMessageSink> sink() const;
    /// The signed-in user name; "" when none is known.
    QString currentUsername() const;
    /// The session generation of this moment (it changes whenever a session begins or ends).
    quint64 sessionGeneration() const;
    /// Records the event's sequence number for the next connect (a hint: one lost is harmless).
    void storeSequence(std::optional<qint64> sequence) const;
};
