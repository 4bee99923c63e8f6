#pragma once

#include <QString>

#include <memory>
#include <optional>

class Clock;
class OpenSession;
class ProviderContainer;
class WsMessageSink;
struct SessionObjects;

/// What the event router's family handlers share: the container the application's shared
/// services are read from, the objects of the open session scope (handed in when it opens,
/// none between a close and the next open), the messages engine as the router reaches it,
/// the clock, the conversation the chat screen shows and whether the router was disposed.
class WsRouteContext {
public:
    explicit WsRouteContext(ProviderContainer& container);

    ProviderContainer& container;
    const std::shared_ptr<Clock> clock;
    /// The conversation the chat screen shows; 0 or below: none.
    qint64 activeConversationId = -1;
    /// Set once by the router's dispose: nothing is published afterwards.
    bool disposed = false;

    /// The objects of the open session scope; none while no scope is open. A handler takes
    /// them once per event, so all it does reaches one session's objects.
    std::shared_ptr<const SessionObjects> session() const;
    /// The messages engine of the open session scope (a request while none is open does nothing).
    const std::shared_ptr<WsMessageSink>& sink() const { return m_sink; }
    /// The signed-in user name of the open session scope; "" when none is open.
    QString currentUsername() const;
    /// The session generation of this moment (it changes whenever a session begins or ends).
    quint64 sessionGeneration() const;
    /// Records the event's sequence number for the next connect (a hint: one lost is harmless).
    void storeSequence(std::optional<qint64> sequence) const;

private:
    const std::shared_ptr<OpenSession> m_session;
    const std::shared_ptr<WsMessageSink> m_sink;
};
