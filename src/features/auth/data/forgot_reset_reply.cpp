/*
 * Turns a password-reset reply into a Result, with a fixed Portuguese text as the last resort.
 */
#include "features/auth/data/forgot_reset_reply.h"

Result<void> forgotResetOutcome(const QJsonObject& reply)
{
    // Only JSON true passes; 1, "true" or a missing key reads as false.
    if (reply.value(QStringLiteral("success")).toBool(false))
        return Ok();
    const QJsonValue error = reply.value(QStringLiteral("error"));
    if (error.isString() && !error.toString().trimmed().isEmpty())
        return Err(error.toString());
    return Err(QStringLiteral("Não foi possível redefinir a senha."));
}
