/*
 * Decides from a path and the session state alone whether a navigation must go elsewhere.
 */
#include "app/router/compute_redirect.h"

bool isSignInLocation(const QString& location)
{
    return location == QLatin1String("/login") || location == QLatin1String("/register")
        || location == QLatin1String("/forgot");
}

std::optional<QString> computeRedirect(const QString& location, RouterSessionState session)
{
    // Testing this first keeps redirects from looping: an anonymous "/chat/12" goes to "/login",
    // and "/login" itself then gives none, so the chain settles.
    const bool signIn = isSignInLocation(location);
    switch (session) {
    case RouterSessionState::Unknown:
        return std::nullopt;
    case RouterSessionState::Anonymous:
    case RouterSessionState::Expired:
        if (signIn)
            return std::nullopt;
        return QStringLiteral("/login");
    case RouterSessionState::Authenticated:
        if (signIn)
            return QStringLiteral("/");
        return std::nullopt;
    }
    return std::nullopt;
}
