/*
 * Gives AuthError values their text forms, with textForm building on authErrorName, so blocked
 * becomes "AuthError.blocked".
 */
#include "features/auth/domain/auth_error.h"

QString authErrorName(AuthError error)
{
    switch (error) {
    case AuthError::invalidCredentials: return QStringLiteral("invalidCredentials");
    case AuthError::blocked: return QStringLiteral("blocked");
    case AuthError::awaitingApproval: return QStringLiteral("awaitingApproval");
    case AuthError::mustResetPassword: return QStringLiteral("mustResetPassword");
    case AuthError::unknownUser: return QStringLiteral("unknownUser");
    case AuthError::generic: return QStringLiteral("generic");
    }
    // Reached only by a value outside the enumerators, such as one made by a cast; with no default
    // label, a compiler can warn when a new enumerator lacks its case.
    return QStringLiteral("generic");
}

QString textForm(AuthError error)
{
    return QStringLiteral("AuthError.") + authErrorName(error);
}
