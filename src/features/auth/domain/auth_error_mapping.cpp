/*
 * Sorts a server message into an AuthError by looking for fixed word fragments and returning at
 * the first hit, so a text with both "senha incorret" and "bloqueado" gives invalidCredentials.
 */
#include "features/auth/domain/auth_error_mapping.h"

AuthError AuthErrorMapping::fromBackend(const QString& message)
{
    // Full Unicode lower-casing: "LIBERAÇÃO" must read as "liberação".
    const QString m = message.toLower();
    if (m.contains(QStringLiteral("senha incorret")))
        return AuthError::invalidCredentials;
    if (m.contains(QStringLiteral("bloqueado")))
        return AuthError::blocked;
    if (m.contains(QStringLiteral("aguardando")) || m.contains(QStringLiteral("liberação")))
        return AuthError::awaitingApproval;
    // Lower-casing keeps accents, so "Mudanca de senha" would miss the accented fragment; the
    // plain spelling needs its own test.
    if (m.contains(QStringLiteral("mudança de senha")) || m.contains(QStringLiteral("mudanca de senha")))
        return AuthError::mustResetPassword;
    if (m.contains(QStringLiteral("não cadastrado")) || m.contains(QStringLiteral("nao cadastrado")))
        return AuthError::unknownUser;
    return AuthError::generic;
}
