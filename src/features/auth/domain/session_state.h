#pragma once

#include "core/user/user.h"

#include <QString>

#include <variant>

// Who is signed in, as the whole client sees it. A closed family of four states with
// value equality; two authenticated states are equal when their users are.

/// Before the first restore has finished; the initial state.
struct SessionUnknown {
    bool operator==(const SessionUnknown&) const = default;
    QString toString() const { return QStringLiteral("SessionUnknown()"); }
};

/// Nobody is signed in.
struct SessionAnonymous {
    bool operator==(const SessionAnonymous&) const = default;
    QString toString() const { return QStringLiteral("SessionAnonymous()"); }
};

/// Signed in as `user`.
struct SessionAuthenticated {
    User user;
    bool operator==(const SessionAuthenticated&) const = default;
    QString toString() const { return QStringLiteral("SessionAuthenticated(") + user.toString() + QLatin1Char(')'); }
};

/// The server refused the session (an HTTP 401 was seen).
struct SessionExpired {
    bool operator==(const SessionExpired&) const = default;
    QString toString() const { return QStringLiteral("SessionExpired()"); }
};

class SessionState {
public:
    using Variant = std::variant<SessionUnknown, SessionAnonymous, SessionAuthenticated, SessionExpired>;

    SessionState() = default;
    SessionState(SessionUnknown s)
        : m_value(s)
    {
    }
    SessionState(SessionAnonymous s)
        : m_value(s)
    {
    }
    SessionState(SessionAuthenticated s)
        : m_value(std::move(s))
    {
    }
    SessionState(SessionExpired s)
        : m_value(s)
    {
    }

    template <typename V>
    bool is() const
    {
        return std::holds_alternative<V>(m_value);
    }
    template <typename V>
    const V* as() const
    {
        return std::get_if<V>(&m_value);
    }
    const Variant& variant() const { return m_value; }

    /// The signed-in user; nullptr unless the state is SessionAuthenticated.
    const User* user() const
    {
        const auto* authenticated = as<SessionAuthenticated>();
        return authenticated ? &authenticated->user : nullptr;
    }

    /// The variant's text form, for example "SessionAnonymous()".
    QString toString() const
    {
        return std::visit([](const auto& s) { return s.toString(); }, m_value);
    }

    bool operator==(const SessionState&) const = default;

private:
    Variant m_value;
};
