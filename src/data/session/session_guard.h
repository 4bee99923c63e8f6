#pragma once

#include "data/http/cancel_token.h"

#include <QtGlobal>

#include <memory>

class SessionGeneration;

// Whether work begun in a session may still write. A guard belongs to the session of the
// moment it is made: it stays current until `end` is called or another session begins (the
// session generation moves on), whichever comes first.
//
// The signed-in user's SessionScope makes one when it opens, hands it to every writer it
// builds and ends it when it closes; sessionGuardProvider holds one per generation for
// the session's HTTP client and ends it when the next begins; a writer outside the scope
// makes one per operation.
// Either way the writer asks `isCurrent` after each wait that precedes a write, so a reply
// that arrives once the session is over (perhaps with the next user's cache open) writes
// nothing. Ending the guard also cancels `requests`, the token the session's requests
// carry, so what is still on its way to the server is given up.
class SessionGuard {
public:
    /// Without a generation the guard ends only when told to.
    explicit SessionGuard(std::shared_ptr<const SessionGeneration> generation = nullptr);

    SessionGuard(const SessionGuard&) = delete;
    SessionGuard& operator=(const SessionGuard&) = delete;

    bool isCurrent() const;
    /// Ends the guard for good and cancels the session's requests.
    void end();

    const std::shared_ptr<CancelToken>& requests() const { return m_requests; }

private:
    std::shared_ptr<const SessionGeneration> m_generation;
    quint64 m_began = 0;
    bool m_ended = false;
    std::shared_ptr<CancelToken> m_requests = std::make_shared<CancelToken>();
};
