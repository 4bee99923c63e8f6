#pragma once

#include <QJsonValue>
#include <QString>

#include <optional>

/// The summary shown after a forward: "1 mensagem encaminhada" / "<n> mensagens
/// encaminhadas" when nothing failed; the first failure's reason (or "Não foi possível
/// encaminhar.") when nothing succeeded; else "Encaminhadas: <s> · Falhas: <f>", followed
/// by " — <reason>" when there is one.
QString forwardResultMessage(int failures, const std::optional<QString>& firstReason, int successes);

/// Why one forward request failed: the reply's "error" text (trimmed, when not blank);
/// else by status: none "Falha de conexão.", 401 or 403 "Sem permissão para encaminhar.",
/// 404 "Mensagem não encontrada.", below 500 "Não foi possível encaminhar (erro <status>).",
/// 500 or more "Erro no servidor.".
QString forwardFailureReason(std::optional<int> status, const QJsonValue& body);
