/*
 * Sends shared items to several targets while handing the content over once. send() picks a first
 * conversation, placeInFirst creates the messages there, and their ids are then forwarded to the
 * remaining targets, one request per message. Without an id there is nothing to forward, so the
 * share ends there. The result combines the first delivery with the lowest count reported by the
 * forwards, and summaryMessage words what went wrong.
 */
#include "features/share/data/share_send_service.h"

#include "core/conversation/dm_conversation_id.h"
#include "core/errors/http_error.h"
#include "core/json/ordered_json.h"
#include "core/logger/app_logger.h"
#include "data/http/api_client.h"
#include "features/chat/data/messages_api.h"
#include "features/chat/data/messages_repository.h"
#include "features/forward/domain/forward_texts.h"

#include <QFileInfo>
#include <QJsonObject>

#include <algorithm>

namespace {

QString shareFileName(const SharedItem& item)
{
    return item.name.isEmpty() ? QFileInfo(item.path).fileName() : item.name;
}

// An image the server would refuse: missing, empty or above the upload limit.
bool shareRefusedForSize(const SharedItem& item)
{
    const QFileInfo file(item.path);
    return !file.isFile() || file.size() <= 0 || file.size() > MessagesApi::kMaxImageOrAudioBytes;
}

} // namespace

ShareSendService::ShareSendService(std::shared_ptr<MessagesRepository> messages, std::shared_ptr<ApiClient> api)
    : m_messages(std::move(messages))
    , m_api(std::move(api))
{
}

std::optional<QString> ShareSendService::summaryMessage(int failures, int successes, int ids,
                                                        const std::optional<QString>& reason)
{
    QStringList parts;
    // The counted sentence needs both outcomes: 1 failure and 2 successes over 3 ids start with "1
    // de 3 arquivos". When all forwards fail, the reason stands alone.
    if (failures > 0 && successes > 0)
        parts << QStringLiteral("%1 de %2 %3 não chegou aos demais destinos.")
                     .arg(failures)
                     .arg(ids)
                     .arg(ids > 1 ? QStringLiteral("arquivos") : QStringLiteral("arquivo"));
    if (reason)
        parts << *reason;
    if (parts.isEmpty())
        return std::nullopt;
    return parts.join(QLatin1Char(' '));
}

// Returns the ids of the messages created in the first conversation, in item order. The item list
// must not be empty, which send() checks before calling. An exception from the repository is not
// caught here and ends the whole share.
QCoro::Task<QList<qint64>> ShareSendService::placeInFirst(qint64 conversationId, std::optional<QString> receiver,
                                                          QList<SharedItem> items, QString caption)
{
    // This copy lives in the coroutine frame, so the repository outlasts the suspensions below
    // without going through the service again.
    const std::shared_ptr<MessagesRepository> messages = m_messages;
    QList<qint64> ids;
    QList<SharedItem> media;
    for (const SharedItem& item : items)
        if (item.kind != SharedKind::text)
            media << item;
    // Texts are sent only when there is no media, and then just the first one: an image with a
    // text sends the image, and two texts send the first.
    if (media.isEmpty()) {
        const auto text = std::find_if(items.cbegin(), items.cend(),
                                       [](const SharedItem& item) { return item.kind == SharedKind::text; });
        const SharedItem& first = text != items.cend() ? *text : items.first();
        QString body = first.text;
        // A caption follows the text after an empty line. With a blank text it becomes the whole
        // body, so the message does not start with empty lines.
        if (!caption.trimmed().isEmpty())
            body = body.trimmed().isEmpty() ? caption : body + QStringLiteral("\n\n") + caption;
        std::optional<qint64> id;
        // A user is addressed by name and a group by conversation id; the name wins when both are
        // given.
        if (receiver) {
            auto sending = messages->sendTextToPeer(*receiver, body);
            id = co_await sending;
        } else {
            auto sending = messages->_sendInternal(conversationId, body);
            id = co_await sending;
        }
        if (id)
            ids << *id;
        co_return ids;
    }
    // The same trimmed caption goes with each media item; a blank one is passed as none.
    const std::optional<QString> withCaption =
        caption.trimmed().isEmpty() ? std::nullopt : std::optional<QString>(caption.trimmed());
    for (const SharedItem& item : media) {
        // Only images are checked for size here. A refused one is logged and skipped, so the other
        // items still go out; if no item yields an id, send() reports the share as failed.
        if (item.kind == SharedKind::image && shareRefusedForSize(item)) {
            appLog().w(QStringLiteral("share: imagem recusada pelo tamanho (") + shareFileName(item) + QStringLiteral(")"));
            continue;
        }
        const QString mime = item.mime.isEmpty() ? QStringLiteral("application/octet-stream") : item.mime;
        std::optional<qint64> id;
        if (item.kind == SharedKind::image) {
            auto sending = messages->sendImage(conversationId, shareFileName(item), item.path, mime, receiver, std::nullopt,
                                               withCaption);
            id = co_await sending;
        } else if (item.kind == SharedKind::video) {
            auto sending = messages->sendVideo(conversationId, shareFileName(item), item.path, mime, receiver, std::nullopt,
                                               withCaption);
            id = co_await sending;
        } else {
            auto sending = messages->sendFile(conversationId, shareFileName(item), item.path, mime, receiver, std::nullopt,
                                              withCaption);
            id = co_await sending;
        }
        // An item sent without an id in return cannot be forwarded, so it is left out of the list.
        if (id)
            ids << *id;
    }
    co_return ids;
}

QCoro::Task<ShareSendResult> ShareSendService::send(ForwardTargets targets, QList<SharedItem> items, QString caption)
{
    if (targets.isEmpty())
        co_return ShareSendResult{0, 0, QStringLiteral("Selecione pelo menos um destino."), std::nullopt, false};

    qint64 firstConversation = 0;
    std::optional<QString> firstReceiver;
    ForwardTargets rest;
    // The target used here is taken out of the rest, otherwise the forwards would deliver to it a
    // second time. Users come before groups: users A and B with group 7 put the items in A's
    // conversation and leave B and 7 for forwarding.
    if (!targets.receivers.isEmpty()) {
        firstReceiver = targets.receivers.first();
        firstConversation = dmConversationId(*firstReceiver);
        rest.receivers = targets.receivers.mid(1);
        rest.conversationIds = targets.conversationIds;
    } else {
        firstConversation = targets.conversationIds.first();
        rest.conversationIds = targets.conversationIds.mid(1);
    }
    const int remaining = int(rest.receivers.size() + rest.conversationIds.size());
    // The first conversation is not part of the remaining count, hence the 1. Results that end
    // early report this total as failed.
    const int allTargets = remaining + 1;

    if (items.isEmpty())
        co_return ShareSendResult{0, allTargets, QStringLiteral("Nada para enviar."), std::nullopt, false};

    auto placing = placeInFirst(firstConversation, firstReceiver, items, caption);
    const QList<qint64> ids = co_await placing;
    if (ids.isEmpty())
        co_return ShareSendResult{0, allTargets, QStringLiteral("Não foi possível compartilhar."), std::nullopt, false};

    int successes = 0;
    int failures = 0;
    std::optional<int> lowest;
    std::optional<QString> reason;
    if (remaining > 0) {
        // Read after the first await, so the service must still exist here;
        // ShareTargetViewModel::runSend holds a shared pointer to it for that time. The copy then
        // keeps the client alive during the loop.
        const std::shared_ptr<ApiClient> api = m_api;
        for (qint64 id : ids) {
            // One request carries all the remaining targets for a single message, so the number of
            // requests follows the ids, not the targets.
            OrderedJsonMembers body = rest.toRequestBody(id);
            body.append({QStringLiteral("suppress_forwarded_from"), true});
            try {
                const QString path = QStringLiteral("/api/forward.php");
                auto posting = api->post(path, orderedJsonObject(body), QByteArrayLiteral("application/json"));
                const HttpResponse reply = co_await posting;
                const QJsonObject answer = reply.json.toObject();
                // Only a JSON boolean true counts as success; a text "true" or a number 1 takes
                // the failure branch.
                if (reply.json.isObject() && answer.value(QStringLiteral("success")).toBool(false)
                    && answer.value(QStringLiteral("success")).isBool()) {
                    ++successes;
                    const QJsonValue countValue = answer.value(QStringLiteral("count"));
                    // A missing or fractional count is read as full delivery. With 3 targets
                    // remaining, a count of 2 stays 2, while 2.5 or no count becomes 3.
                    const double number = countValue.toDouble(-1);
                    const bool whole = countValue.isDouble() && number == double(qint64(number));
                    const int count = whole ? int(number) : remaining;
                    // The lowest count stands for the whole share: if one message reached 3
                    // targets and another 2, the result claims 2.
                    lowest = lowest ? std::min(*lowest, count) : count;
                    if (count < remaining && !reason)
                        reason = QStringLiteral("Alguns destinos não receberam o encaminhamento.");
                } else {
                    ++failures;
                    // The first reason found is kept, so later problems do not replace it in the
                    // message.
                    if (!reason)
                        reason = forwardFailureReason(reply.statusCode, reply.json);
                    appLog().w(QStringLiteral("share: forward da mensagem %1 recusado (%2)").arg(id).arg(reply.statusCode));
                }
            } catch (const HttpError& error) {
                // Caught inside the loop so that the next message is still forwarded. An error
                // without a response passes no status and a default JSON value. Other exception
                // types leave send() and reach its caller.
                ++failures;
                if (!reason)
                    reason = forwardFailureReason(error.response() ? std::optional<int>(error.response()->statusCode)
                                                                   : std::nullopt,
                                                  error.response() ? error.response()->json : QJsonValue());
                appLog().e(QStringLiteral("share: forward da mensagem %1 falhou").arg(id), std::current_exception());
            }
        }
    }

    // The clamp keeps a reported count within the targets asked for, so delivered and failed add
    // up to all targets. With 3 remaining and a lowest count of 2, delivered is 3 and failed is 1;
    // without remaining targets they are 1 and 0.
    const int reached = successes > 0 && lowest ? std::clamp(*lowest, 0, remaining) : 0;
    ShareSendResult result;
    result.delivered = reached + 1;
    result.failed = remaining - reached;
    result.openConversationId = firstConversation;
    result.message = summaryMessage(failures, successes, int(ids.size()), reason);
    co_return result;
}
