/*
 * Sends text, media and resends through one path: send() stores the row, updates the sidebar, asks
 * the server with retries and replaces the row with the confirmed one. The text and media entry
 * points only fill an Outgoing with functions that describe the message, make the request and read
 * the reply, so order and failure handling stay in one place. The nonce ties row, request and echo
 * together, and m_nonceToId holds the row it stands for now. The session can end during a wait, so
 * send() checks isStopped() again at each stage.
 */
#include "features/chat/data/message_sender.h"

#include "core/errors/app_exception.h"
#include "core/json/json_read.h"
#include "core/logger/app_logger.h"
#include "core/text/ecma_text.h"
#include "core/time/server_clock.h"
#include "data/local/app_database.h"
#include "data/local/database_failure.h"
#include "data/net/network_monitor.h"
#include "features/chat/data/client_nonce.h"
#include "features/chat/data/dm_peer_directory.h"
#include "features/chat/data/message_cache_map.h"
#include "features/chat/data/message_not_stored_exception.h"
#include "features/chat/data/message_send_exception.h"
#include "features/chat/data/messages_api.h"
#include "features/chat/data/receipt_status_writer.h"
#include "features/chat/data/send_retry_policy.h"
#include "features/chat/data/temp_id_for_nonce.h"
#include "features/chat/data/upload_media_request.h"
#include "features/chat/domain/previa_da_citacao.h"

#include <QCoro/QCoroFuture>
#include <QFileInfo>

namespace {

// The id the server gave a sent message; a reply without one is a failed send, with the
// server's error text when it has one.
qint64 confirmedServerId(const QJsonObject& reply)
{
    // Ids below 1 are refused too, since this code keeps them for temporary rows. The exception
    // lands in the catch of send(), which settles the row like any other failed send.
    const std::optional<qint64> id = JsonRead::integer(reply.value(QStringLiteral("id")));
    if (!id || *id < 1) {
        const std::optional<QString> error = JsonRead::text(reply.value(QStringLiteral("error")));
        throw MessageSendException(error.value_or(QStringLiteral("Servidor não confirmou o envio.")));
    }
    return *id;
}

// The first write of a new message failed: nothing was shown nor sent, and the caller
// hears why in words the user can read.
[[noreturn]] void throwMessageNotStored(const std::exception_ptr& failure)
{
    appLog().w(QStringLiteral("[chat] a mensagem nova não pôde ser gravada no cache; não foi enviada"), failure);
    try {
        // Rethrown to learn its type. A DatabaseException becomes a MessageNotStoredException with
        // a text for the user; anything else passes through unchanged, so the function never
        // returns.
        std::rethrow_exception(failure);
    } catch (const DatabaseException& e) {
        throw MessageNotStoredException(DatabaseFailure::isCacheFull(e) ? MessageNotStoredException::diskFullText()
                                                        : MessageNotStoredException::notStoredText(),
                                        e.message());
    }
}

// The cache failed (the disk is full, for one), not the server.
bool isCacheFailure(const std::exception_ptr& failure)
{
    try {
        // The content of an exception_ptr can only be looked at by throwing it again.
        std::rethrow_exception(failure);
    } catch (const DatabaseException&) {
        return true;
    } catch (...) {
        return false;
    }
}

} // namespace

MessageSender::MessageSender(Parts parts, SignedInUser user)
    : m_parts(std::move(parts))
    , m_user(std::move(user))
{
}

std::optional<qint64> MessageSender::rowForNonce(const QString& nonce) const
{
    // The id found is the temporary one until the server's reply has been read, and the server's
    // after that. An unknown nonce gives nothing.
    const auto it = m_nonceToId.constFind(nonce);
    return it == m_nonceToId.cend() ? std::nullopt : std::optional<qint64>(*it);
}

// ---------------------------------------------------------------------------------------
// Stamps and the sidebar

QDateTime MessageSender::_carimboDeRascunho()
{
    qint64 ms = m_parts.serverClock->agora().toMSecsSinceEpoch();
    // Drafts get strictly rising stamps even when the clock stands still or steps back: after
    // 1000, a clock reading of 1000 or 990 gives 1001. Two messages written in the same
    // millisecond keep their order.
    if (m_lastStampMs && ms <= *m_lastStampMs)
        ms = *m_lastStampMs + 1;
    m_lastStampMs = ms;
    return QDateTime::fromMSecsSinceEpoch(ms, Qt::LocalTime);
}

QCoro::Task<QDateTime> MessageSender::_carimboPara(std::optional<qint64> existingTempId)
{
    if (!existingTempId)
        co_return _carimboDeRascunho();
    auto reading = m_parts.db->messageById(*existingTempId);
    const std::optional<MessageCacheRow> row = co_await reading;
    // The row can be gone by the time of the resend; the message is then stamped like a new one.
    if (!row)
        co_return _carimboDeRascunho();
    // A resend keeps the message's first stamp, and so its place in the conversation.
    co_return QDateTime::fromMSecsSinceEpoch(row->timestamp, Qt::LocalTime);
}

QCoro::Task<> MessageSender::_refletirNaSidebar(Message message)
{
    // The message row is already stored at this point, so a failure to update the list is only
    // logged and the send goes on.
    try {
        const std::optional<qint64> lastId =
            message.id && *message.id >= 1 ? message.id : std::nullopt; // never a temporary id
        auto updating = m_parts.db->applyIncomingMessage(message.conversationId, false, lastId, previaDaCitacao(message),
                                                         m_user.name(), message.timestamp.toMSecsSinceEpoch());
        co_await updating;
    } catch (...) {
        appLog().w(QStringLiteral("[chat] nao consegui atualizar a previa da lista"), std::current_exception());
    }
}

// ---------------------------------------------------------------------------------------
// The steps every send shares

QCoro::Task<QJsonObject> MessageSender::_withSendRetries(std::function<QCoro::Task<QJsonObject>()> attempt)
{
    // The policy lives in this coroutine's frame. Awaiting run() here, instead of returning its
    // task, keeps the policy alive until the last try has ended.
    const SendRetryPolicy policy(m_parts.clock, m_parts.stopped);
    auto running = policy.run(std::move(attempt));
    co_return co_await running;
}

QCoro::Task<> MessageSender::confirmSend(qint64 temporaryId, MessageWrite confirmed)
{
    // One transaction: the bubble never shows twice, and never disappears, whichever
    // statement fails.
    // The status is raised, not written: a receipt may already have marked the confirmed
    // row delivered or read.
    const qint64 serverId = confirmed.id.value_or(0);
    confirmed.status = {};
    // The lambda copies the record, so the status has to be cleared before this line.
    auto replace = [temporaryId, serverId, confirmed](CacheOperations& ops) {
        // With equal ids there is only one row, and removing it would lose what the insert does
        // not carry, such as a status raised by a receipt.
        if (serverId != temporaryId)
            ops.messages().remove(temporaryId);
        ops.messages().insert(confirmed);
        // Comes after the insert because the row must exist under the server's id before its
        // status can be raised.
        ops.messages().bumpStatus(serverId, QStringLiteral("sent"));
    };
    auto replacing = m_parts.db->transaction(replace);
    co_await replacing;
}

QCoro::Task<> MessageSender::markSendOutcome(qint64 id, QString status)
{
    // Only a row that still exists: a message discarded while it was being sent stays gone.
    auto marking = m_parts.db->setMessageStatus(id, status);
    co_await marking;
}

// Sorts a failed send into two outcomes. A cache or transport failure leaves the row "queued" and
// completes normally, so the caller of send() gets no id and no exception. Any other failure marks
// the row "failed" and is raised again.
QCoro::Task<> MessageSender::settleFailure(qint64 id, std::exception_ptr failure, QString offlineText, QString failedText)
{
    if (isCacheFailure(failure)) {
        // The server may hold the message already while the cache could not record its
        // answer: the row waits in the outbox, and its next send (under the same nonce,
        // which the server recognises) confirms it.
        appLog().w(QStringLiteral("[chat] o cache não gravou a confirmação do envio; a mensagem fica na fila"), failure);
        auto queueing = markSendOutcome(id, QStringLiteral("queued"));
        co_await queueing;
        co_return;
    }
    if (SendRetryPolicy::_falhaDeTransporte(failure)) {
        appLog().w(offlineText, failure);
        auto queueing = markSendOutcome(id, QStringLiteral("queued"));
        co_await queueing;
        co_return;
    }
    appLog().w(failedText, failure);
    // The row is marked before the exception leaves, so it shows the failure whatever the caller
    // does with it.
    auto failing = markSendOutcome(id, QStringLiteral("failed"));
    co_await failing;
    std::rethrow_exception(failure);
}

// ---------------------------------------------------------------------------------------
// Text and media

bool MessageSender::isStopped() const
{
    // An empty function counts as not stopped.
    return m_parts.stopped && m_parts.stopped();
}

QCoro::Task<std::optional<qint64>> MessageSender::send(Outgoing outgoing)
{
    // The sweep ends before this send reads or writes any row.
    QFuture<void> sweep = m_parts.recoverySweep();
    co_await sweep;

    std::optional<QString> receiver = outgoing.receiver;
    // An empty receiver counts as none, and the directory is then asked. Finding nobody is not an
    // error: the send goes on without a receiver.
    if (!receiver || receiver->isEmpty()) {
        auto resolving = m_parts.peers->resolve(outgoing.conversationId);
        receiver = co_await resolving;
    }
    if (receiver && !receiver->isEmpty())
        m_parts.peers->remember(outgoing.conversationId, *receiver);
    // A resend brings its own nonce, which lets the server recognise a message it already holds.
    // Only a missing or empty one is replaced.
    const QString nonce = outgoing.nonce && !outgoing.nonce->isEmpty() ? *outgoing.nonce : newClientNonce();
    // A new message's temporary id is derived from its nonce, while a resend keeps writing to the
    // row it came from.
    const qint64 id = outgoing.existingTempId ? *outgoing.existingTempId : tempIdForNonce(nonce);
    // Read once and used twice, for the stored status and for the return before the request. A row
    // stored as "queued" is therefore not also sent by this call if the network comes back
    // meanwhile.
    const bool offline = !m_parts.networkMonitor->isOnline();
    auto stamping = _carimboPara(outgoing.existingTempId);
    const QDateTime stamp = co_await stamping;

    Message message;
    message.id = id;
    message.conversationId = outgoing.conversationId;
    message.sender = m_user.name();
    message.timestamp = stamp;
    message.clientNonce = nonce;
    message.status = offline ? MessageStatus::queued : MessageStatus::sending;
    message.replyToId = outgoing.replyToId;
    // Runs after the shared fields are set and before the insert, so the stored row and the
    // request carry the same content.
    outgoing.describe(message);

    // The sweep, the peer lookup and the stamp may each have waited. Nothing is stored yet, so
    // leaving here leaves no row behind.
    if (isStopped()) {
        appLog().i(QStringLiteral("[chat] a sessão terminou antes de a mensagem ser gravada; nada foi enviado"));
        co_return std::nullopt;
    }
    std::exception_ptr notStored;
    try {
        auto writing = m_parts.db->insertMessage(MessageCacheMap::outgoingWrite(message, receiver, outgoing.localPath));
        co_await writing;
    } catch (...) {
        // Keeps the failure for the code below, which treats a resend and a new message
        // differently.
        notStored = std::current_exception();
    }
    if (notStored) {
        if (outgoing.existingTempId)
            std::rethrow_exception(notStored); // a resend: the row stays as it was
        throwMessageNotStored(notStored);
    }
    if (isStopped())
        co_return std::nullopt; // the row is the session end's to keep or clear
    auto reflecting = _refletirNaSidebar(message);
    co_await reflecting;
    // Registered before the request goes out, so an echo that overtakes the reply finds the
    // temporary row instead of adding a second one.
    m_nonceToId.insert(nonce, id);
    // An offline message ends here as a "queued" row. An empty result means that no server id is
    // known yet, not that the message was lost.
    if (offline || isStopped())
        co_return std::nullopt;

    // A resend gives the server the message's first stamp.
    const std::optional<QDateTime> clientTs = outgoing.existingTempId ? std::optional(stamp) : std::nullopt;
    std::exception_ptr failure;
    try {
        // Every try sends a copy of the same message, nonce included, so a repeat after a lost
        // answer can be recognised by the server.
        auto attempt = [once = outgoing.attempt, message, receiver, clientTs] { return once(message, receiver, clientTs); };
        auto sending = _withSendRetries(attempt);
        const QJsonObject reply = co_await sending;
        // The row stays under its temporary id, and its nonce still points there.
        if (isStopped()) {
            appLog().i(QStringLiteral("[chat] a confirmação de um envio chegou depois do fim da sessão; nada foi gravado"));
            co_return std::nullopt;
        }
        const qint64 serverId = confirmedServerId(reply);
        // From here an echo of the message lands on the confirmed row.
        m_nonceToId.insert(nonce, serverId);
        MessageChanges changes;
        changes.id = serverId;
        changes.status = MessageStatus::sent;
        // The server's time replaces the local stamp; a reply without a readable time keeps the
        // stamp.
        changes.timestamp = MessageCacheMap::_parseTs(reply.value(QStringLiteral("ts"))).value_or(stamp);
        // Adds what only this kind of message takes from the reply: the link preview of a text or
        // the stored file name of a media message.
        outgoing.readReply(changes, reply);
        const Message confirmed = message.copyWith(changes);
        auto confirming = confirmSend(id, MessageCacheMap::outgoingWrite(confirmed, receiver, outgoing.localPath));
        co_await confirming;
        // Has to follow confirmSend, which creates the row under the server's id that a waiting
        // receipt is applied to.
        auto applying = m_parts.receipts->applyPending(serverId);
        co_await applying;
        co_return serverId;
    } catch (...) {
        // Settling the row needs co_await, which a catch handler does not allow, so the failure is
        // carried out of it.
        failure = std::current_exception();
    }

    // After the end of the session a failure is only logged: the row is not marked and the caller
    // gets no exception.
    if (isStopped()) {
        appLog().d(QStringLiteral("[chat] um envio terminou depois do fim da sessão; nada foi gravado"), failure);
        co_return std::nullopt;
    }
    // Comes back only when the row was queued; a definite failure is raised from here to the
    // caller.
    auto settling = settleFailure(id, failure, outgoing.offlineLog, outgoing.failedLog);
    co_await settling;
    co_return std::nullopt;
}

QCoro::Task<std::optional<qint64>> MessageSender::_sendInternal(qint64 conversationId, QString text,
                                                                 std::optional<qint64> replyToId,
                                                                 std::optional<QString> linkPreviewUrl, SendOptions options)
{
    // "  oi  " is sent as "oi". Text that is blank after trimming stops here, before any row is
    // written.
    const QString body = EcmaText::trim(text);
    if (body.isEmpty())
        co_return std::nullopt;
    Outgoing outgoing;
    outgoing.conversationId = conversationId;
    outgoing.receiver = std::move(options.receiver);
    outgoing.replyToId = replyToId;
    outgoing.existingTempId = options.existingTempId;
    outgoing.nonce = std::move(options.nonce);
    // The preview starts with its address alone; the rest is read from the server's reply by
    // readReply below.
    outgoing.describe = [body, linkPreviewUrl](Message& message) {
        message.body = body;
        message.type = MessageType::text;
        if (linkPreviewUrl && !linkPreviewUrl->isEmpty())
            message.linkPreview = LinkPreview{*linkPreviewUrl};
    };
    // Holds the API pointer itself and not `this`, so a try depends on nothing else in the sender.
    outgoing.attempt = [api = m_parts.api, linkPreviewUrl](Message message, std::optional<QString> receiver,
                                                           std::optional<QDateTime> clientTs) {
        return api->send(std::move(message), clientTs, linkPreviewUrl, std::move(receiver));
    };
    outgoing.readReply = [](MessageChanges& changes, const QJsonObject& reply) {
        changes.linkPreview = Message::parseLinkPreview(reply.value(QStringLiteral("link_preview")));
    };
    outgoing.offlineLog = QStringLiteral("Sem rede no envio — mensagem foi para a fila offline");
    outgoing.failedLog = QStringLiteral("Falha no envio de mensagem");
    auto sending = send(std::move(outgoing));
    co_return co_await sending;
}

QCoro::Task<std::optional<qint64>> MessageSender::_sendMediaInternal(qint64 conversationId, QString fileName,
                                                                      QString localPath, QString kind, QString mime,
                                                                      MessageType type, std::optional<QString> receiver,
                                                                      std::optional<qint64> replyToId,
                                                                      MediaOptions options)
{
    const QString caption = options.caption ? EcmaText::trim(*options.caption) : QString();
    std::optional<qint64> fileSize;
    // A path that is not a regular file leaves the size unset and does not stop the send here.
    if (const QFileInfo info(localPath); info.isFile())
        fileSize = info.size();
    Outgoing outgoing;
    outgoing.conversationId = conversationId;
    outgoing.receiver = std::move(receiver);
    outgoing.replyToId = replyToId;
    outgoing.existingTempId = options.existingTempId;
    outgoing.nonce = std::move(options.nonce);
    outgoing.localPath = localPath;
    // The caption is stored as the body too. A blank one gives an empty body and leaves the
    // caption unset.
    outgoing.describe = [caption, type, fileName, mime, fileSize, audioDuration = options.audioDuration](Message& message) {
        message.body = caption;
        message.type = type;
        message.fileName = fileName;
        message.fileMime = mime;
        message.fileSize = fileSize;
        message.audioDuration = audioDuration;
        if (!caption.isEmpty())
            message.caption = caption;
    };
    // Name, type, caption and nonce come from the message, so each try uploads what the row shows.
    // The path and kind are not part of the message and are captured instead.
    outgoing.attempt = [api = m_parts.api, localPath, kind](
                           Message message, std::optional<QString> receiver, std::optional<QDateTime> clientTs) {
        UploadMediaRequest request;
        request.filePath = localPath;
        request.kind = kind;
        request.fileName = message.fileName.value_or(QString());
        request.mime = message.fileMime.value_or(QString());
        request.clientNonce = message.clientNonce;
        request.conversationId = message.conversationId;
        request.receiver = std::move(receiver);
        request.caption = message.caption;
        request.audioDuration = message.audioDuration;
        request.replyToId = message.replyToId;
        request.clientTs = clientTs;
        return api->uploadMedia(std::move(request));
    };
    // The server may store the file under another name, which then replaces the local one. A
    // missing or empty name changes nothing.
    outgoing.readReply = [](MessageChanges& changes, const QJsonObject& reply) {
        if (const std::optional<QString> name = JsonRead::text(reply.value(QStringLiteral("file_name")));
            name && !name->isEmpty())
            changes.fileName = *name;
    };
    outgoing.offlineLog = QStringLiteral("Sem rede no upload — mídia foi para a fila offline");
    outgoing.failedLog = QStringLiteral("Falha no envio de mídia");
    auto sending = send(std::move(outgoing));
    co_return co_await sending;
}

// ---------------------------------------------------------------------------------------
// Resends

QCoro::Task<> MessageSender::_reenviarLinha(MessageCacheRow row)
{
    const std::shared_ptr<AppDatabase> db = m_parts.db;
    const QString failed = QStringLiteral("failed");
    if (!row.clientNonce || row.clientNonce->isEmpty()) {
        // Without its nonce the server could not tell a resend from a new message; such a
        // row is failed for good instead of holding up every later one in the outbox.
        if (row.status != failed) {
            auto failing = db->setMessageStatus(row.id, failed);
            co_await failing;
        }
        co_return;
    }
    // An empty stored receiver is turned into none, and send() then looks the peer up again.
    const std::optional<QString> receiver =
        row.receiver && !row.receiver->isEmpty() ? row.receiver : std::optional<QString>();

    // Every type other than "text" is resent from its local file, so that file must still exist.
    if (row.msgType != QLatin1String("text")) {
        const QString localPath = row.localPath.value_or(QString());
        if (!localPath.isEmpty() && QFileInfo::exists(localPath)) {
            const MessageType type = messageTypeFromName(row.msgType);
            // Only images and audio keep their own type. A row of any other type is uploaded, and
            // stored again, as a plain file.
            const MessageType sentAs = type == MessageType::image || type == MessageType::audio ? type : MessageType::file;
            const QString kind = sentAs == MessageType::image   ? QStringLiteral("image")
                                 : sentAs == MessageType::audio ? QStringLiteral("audio")
                                                                : QStringLiteral("file");
            MediaOptions options;
            options.audioDuration = row.audioDuration;
            options.caption = row.caption;
            // With the row's id and nonce the resend updates this same row and keeps its first
            // stamp.
            options.existingTempId = row.id;
            options.nonce = row.clientNonce;
            QCoro::Task<std::optional<qint64>> sending =
                _sendMediaInternal(row.conversationId, row.fileName.value_or(QStringLiteral("arquivo")), localPath, kind,
                                   row.fileMime.value_or(QStringLiteral("application/octet-stream")), sentAs, receiver,
                                   row.replyToId, options);
            co_await sending;
            co_return;
        }
        // Without the file no later try can succeed, so the row leaves the queue as "failed" and
        // the exception gives the reason. A row already failed is not written again.
        if (row.status != failed) {
            auto failing = db->setMessageStatus(row.id, failed);
            co_await failing;
        }
        throw AppException(QStringLiteral("Arquivo local indisponível para reenvio."));
    }

    std::optional<QString> previewUrl;
    // Only the address is taken from the stored preview; one that cannot be parsed is dropped and
    // the text goes without it.
    if (row.linkPreview)
        if (const std::optional<LinkPreview> preview = Message::parseLinkPreview(QJsonValue(*row.linkPreview)))
            previewUrl = preview->url;
    SendOptions options;
    options.existingTempId = row.id;
    options.nonce = row.clientNonce;
    options.receiver = receiver;
    QCoro::Task<std::optional<qint64>> sending =
        _sendInternal(row.conversationId, row.body.value_or(QString()), row.replyToId, previewUrl, options);
    co_await sending;
}

QCoro::Task<> MessageSender::retry(qint64 messageId)
{
    auto reading = m_parts.db->messageById(messageId);
    const std::optional<MessageCacheRow> row = co_await reading;
    // Only the user's own "failed" or "queued" rows are resent. One still "sending" is left alone,
    // so asking again during a send does not start a second one.
    if (!row || (row->status != QLatin1String("failed") && row->status != QLatin1String("queued")) ||
        !m_user.isMe(row->sender))
        co_return;
    auto resending = _reenviarLinha(*row);
    co_await resending;
}
