#pragma once

#include <QtGlobal>

// Numbers the sessions of this run. A new generation begins whenever a session begins or
// ends (a sign-in, the restore settling, the start of a sign-out, an expiry). Work stamped
// with an earlier generation (a request sent, a notification shown) belongs to a session
// that is over: its answer must not act on the current one.
class SessionGeneration {
public:
    quint64 current() const { return m_current; }
    /// Begins the next generation.
    void advance() { ++m_current; }

private:
    quint64 m_current = 0;
};
