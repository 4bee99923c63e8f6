/*
 * Normalises the session before comparing it, so a repeated update emits nothing.
 */
#include "data/session/session_watch.h"

void SessionWatch::set(SessionPhase phase, const QString& username)
{
    // A name given with Expired, say, is dropped.
    const QString name = phase == SessionPhase::Authenticated ? username : QString();
    if (phase == m_phase && name == m_username)
        return;
    m_phase = phase;
    m_username = name;
    emit changed();
}
