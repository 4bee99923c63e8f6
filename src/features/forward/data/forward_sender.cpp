/*
 * Sends one request per message and awaits it before starting the next. A refusal or an exception
 * is tallied and logged inside the loop, so one failed message does not hold back those after it.
 * The tallies and the first reason travel in ForwardOutcome, whose summary words them for the
 * user.
 */
#include "features/forward/data/forward_sender.h"

#include "core/errors/http_error.h"
#include "core/json/ordered_json.h"
#include "core/logger/app_logger.h"
#include "data/http/api_client.h"
#include "features/forward/domain/forward_texts.h"

namespace {

// A reply body as it may appear in the log: one line, at most 300 characters.
QString forwardLoggedBody(const HttpResponse& reply)
{
    // Blanks and line breaks are folded before the cut, so they do not use up the length allowed.
    QString text = reply.text().simplified();
    if (text.size() > 300)
        text = text.left(300) + QStringLiteral("…");
    return text;
}

} // namespace

QString ForwardOutcome::summary() const
{
    return forwardResultMessage(failures, reason, forwarded);
}

// The parameters are taken by value because the coroutine outlives the call: references could
// dangle once it suspends.
QCoro::Task<ForwardOutcome> forwardMessages(std::shared_ptr<ApiClient> client, QList<qint64> messageIds,
                                            ForwardTargets targets)
{
    ForwardOutcome outcome;
    const QString path = QStringLiteral("/api/forward.php");
    for (const qint64 id : messageIds) {
        try {
            QCoro::Task<HttpResponse> sending =
                client->post(path, orderedJsonObject(targets.toRequestBody(id)), QByteArrayLiteral("application/json"));
            const HttpResponse reply = co_await std::move(sending);
            const QJsonValue success = reply.json.toObject().value(QStringLiteral("success"));
            // The status alone does not make a success: a 200 reply with "success" as 1 or "true"
            // is a failure, because the value must be a JSON boolean.
            if (reply.json.isObject() && success.isBool() && success.toBool()) {
                ++outcome.forwarded;
                continue;
            }
            ++outcome.failures;
            // Later failures leave the reason alone: a 403 followed by a 500, neither with an
            // error text, keeps the permission message.
            if (!outcome.reason)
                outcome.reason = forwardFailureReason(reply.statusCode, reply.json);
            appLog().w(QStringLiteral("[forward] recusado msg=%1 status=%2 body=%3")
                           .arg(id)
                           .arg(reply.statusCode)
                           .arg(forwardLoggedBody(reply)));
        } catch (const std::exception& error) {
            ++outcome.failures;
            // An exception leaves no reply to read a reason from, so a fixed text stands in unless
            // an earlier failure gave one.
            if (!outcome.reason)
                outcome.reason = QStringLiteral("Falha de conexão.");
            appLog().w(QStringLiteral("[forward] excecao msg=%1").arg(id), error);
        }
    }
    co_return outcome;
}
