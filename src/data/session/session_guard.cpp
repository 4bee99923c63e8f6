/*
 * Compares the generation number captured at construction with the current one, beside a one-way
 * ended flag.
 */
#include "data/session/session_guard.h"

#include "data/session/session_generation.h"

SessionGuard::SessionGuard(std::shared_ptr<const SessionGeneration> generation)
    : m_generation(std::move(generation))
    , m_began(m_generation ? m_generation->current() : 0)
{
}

bool SessionGuard::isCurrent() const
{
    return !m_ended && (!m_generation || m_generation->current() == m_began);
}

void SessionGuard::end()
{
    // Set before cancelling, so code reacting to the cancellation already finds the guard over.
    m_ended = true;
    m_requests->cancel();
}
