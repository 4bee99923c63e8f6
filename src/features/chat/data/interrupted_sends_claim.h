#pragma once

#include <QString>

/// Sends that an earlier run of the program left half-done are recovered once per start,
/// by the first messages engine built for a signed-in user (the one the session restore or
/// the sign-in leads to). An engine built while nobody is signed in, or a later one (a
/// rebuilt engine, another user after a sign-out), leaves those rows alone.
class InterruptedSendsClaim {
public:
    /// True for the first signed-in user that asks; false for "" and ever after.
    bool claim(const QString& user)
    {
        if (user.isEmpty() || m_claimed)
            return false;
        m_claimed = true;
        return true;
    }

    bool isClaimed() const { return m_claimed; }

private:
    bool m_claimed = false;
};
