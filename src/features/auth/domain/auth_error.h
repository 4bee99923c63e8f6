#pragma once

#include <QString>

/// The kind of a sign-in or password-reset failure, carried as the cause of some Err
/// results so that a screen can react to it (offer a reset, explain a block).
enum class AuthError {
    invalidCredentials,
    blocked,
    awaitingApproval,
    mustResetPassword,
    unknownUser,
    generic,
};

/// The value's name, for example "blocked".
QString authErrorName(AuthError error);

/// "AuthError." followed by the name.
QString textForm(AuthError error);
