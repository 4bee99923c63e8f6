#pragma once

#include "features/auth/domain/auth_error.h"

#include <QString>

// Reads the kind of a failure from the server's Portuguese message. The server sends no
// code, so the words are the contract; the first rule that matches wins.
class AuthErrorMapping {
public:
    /// Lower-cases the message and looks, in this order, for "senha incorret"
    /// (invalidCredentials), "bloqueado" (blocked), "aguardando" or "liberação"
    /// (awaitingApproval), "mudança de senha" or "mudanca de senha" (mustResetPassword),
    /// "não cadastrado" or "nao cadastrado" (unknownUser); anything else is generic.
    static AuthError fromBackend(const QString& message);
};
