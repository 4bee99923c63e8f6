/*
 * Words the end of a share: 3 delivered and 1 failed give "Enviado para 3 conversas · Falhas: 1",
 * and the failure count is left out when nothing was delivered.
 */
#include "features/share/domain/share_send_result.h"

QString shareResultMessage(int delivered, int failed, const std::optional<QString>& message)
{
    if (delivered == 0)
        return message ? *message : QStringLiteral("Não foi possível compartilhar.");
    QString text = delivered == 1 ? QStringLiteral("Enviado para 1 conversa")
                                  : QStringLiteral("Enviado para %1 conversas").arg(delivered);
    if (failed != 0)
        text += QStringLiteral(" · Falhas: %1").arg(failed);
    if (message)
        text += QStringLiteral(" — ") + *message;
    return text;
}
