/*
 * Words the outcome of a forward for the user: forwardFailureReason explains one failed request,
 * and forwardResultMessage combines the first such reason with the two tallies.
 */
#include "features/forward/domain/forward_texts.h"

#include "core/text/ecma_text.h"

#include <QJsonObject>

QString forwardResultMessage(int failures, const std::optional<QString>& firstReason, int successes)
{
    if (failures <= 0) {
        const bool one = successes == 1;
        // Only 1 takes the singular, so an empty forward reads "0 mensagens encaminhadas".
        return QString::number(successes) + QStringLiteral(" mensage") + (one ? QStringLiteral("m") : QStringLiteral("ns")) +
               QStringLiteral(" encaminhada") + (one ? QString() : QStringLiteral("s"));
    }
    if (successes <= 0)
        return firstReason.value_or(QStringLiteral("Não foi possível encaminhar."));
    // Three successes and two failures give "Encaminhadas: 3 · Falhas: 2", with the reason after a
    // dash when there is one.
    QString text = QStringLiteral("Encaminhadas: ") + QString::number(successes) + QStringLiteral(" · Falhas: ") +
                   QString::number(failures);
    if (firstReason)
        text += QStringLiteral(" — ") + *firstReason;
    return text;
}

QString forwardFailureReason(std::optional<int> status, const QJsonValue& body)
{
    // toObject() on anything but an object is empty, so such a body falls through to the status. A
    // usable error text wins over the status, even for a 404.
    const QJsonValue error = body.toObject().value(QStringLiteral("error"));
    if (body.isObject() && error.isString() && !EcmaText::isBlank(error.toString()))
        return EcmaText::trim(error.toString());
    if (!status)
        return QStringLiteral("Falha de conexão.");
    if (*status == 401 || *status == 403)
        return QStringLiteral("Sem permissão para encaminhar.");
    if (*status == 404)
        return QStringLiteral("Mensagem não encontrada.");
    // This also takes in statuses that are not errors: a 200 whose body does not confirm success
    // reads "(erro 200)".
    if (*status < 500)
        return QStringLiteral("Não foi possível encaminhar (erro %1).").arg(*status);
    return QStringLiteral("Erro no servidor.");
}
