#include "features/chat/data/messages_repository.h"

#include "core/conversation/dm_conversation_id.h"
#include "core/errors/app_exception.h"
#include "core/json/json_read.h"
#include "core/logger/app_logger.h"
#include "core/text/ecma_text.h"
#include "core/time/server_clock.h"
#include "data/local/app_database.h"
#include "data/local/cache_watch_link.h"
#include "data/media/media_downloader.h"
#include "data/net/always_online_network_monitor.h"
#include "data/net/network_monitor.h"
#include "data/ws/ws_client_presence.h"
#include "features/chat/data/client_nonce.h"
#include "features/chat/data/delivered_receipt_batcher.h"
#include "features/chat/data/message_cache_map.h"
#include "features/chat/data/message_event_writer.h"
#include "features/chat/data/message_send_exception.h"
#include "features/chat/data/messages_api.h"
#include "features/chat/data/messages_feed.h"
#include "features/chat/data/outbox_drain.h"
#include "features/chat/data/send_retry_policy.h"
#include "features/chat/data/temp_id_for_nonce.h"
#include "features/chat/data/upload_media_request.h"
#include "features/chat/domain/previa_da_citacao.h"

#include <QCoro/QCoroFuture>
#include <QFileInfo>
#include <QJsonDocument>
#include <QPromise>
#include <QRegularExpression>

namespace {

using JsonRead::firstPresent;

QLatin1StringView key(const char* k)
{
    return QLatin1StringView(k);
}

AppLogger& logger()
{
    return AppLogger::instance();
}

const QString kSent = QStringLiteral("sent");
const QString kQueued = QStringLiteral("queued");
const QString kFailed = QStringLiteral("failed");

// Strength of a receipt that waits for its row.
int receiptStrength(const QString& status)
{
    if (status == QLatin1String("read"))
        return 2;
    if (status == QLatin1String("delivered"))
        return 1;
    return 0;
}

// True when every message of the page is cached with exactly these values.
bool pageAlreadyCached(CacheOperations& ops, const QList<MessageWrite>& writes)
{
    QList<qint64> ids;
    ids.reserve(writes.size());
    for (const MessageWrite& write : writes) {
        if (!write.id || *write.id < 1)
            return false;
        ids.append(*write.id);
    }
    const QHash<qint64, MessageCacheRow> rows = ops.messages().byIds(ids);
    for (const MessageWrite& write : writes) {
        const auto row = rows.constFind(*write.id);
        if (row == rows.cend())
            return false;
        if (!write.changesNothingOver(MessageCacheMap::_messageWrite(MessageCacheMap::_rowToDomain(*row))))
            return false;
    }
    return true;
}

} // namespace

// ---------------------------------------------------------------------------------------
// Construction and lifecycle

std::shared_ptr<MessagesRepository> MessagesRepository::create(std::shared_ptr<MessagesApi> api, QString me,
                                                               std::shared_ptr<AppDatabase> db,
                                                               std::shared_ptr<WsClientPresence> events, Options options)
{
    std::shared_ptr<MessagesRepository> repository(
        new MessagesRepository(std::move(api), std::move(me), std::move(db), std::move(events), std::move(options)));
    repository->start();
    return repository;
}

MessagesRepository::MessagesRepository(std::shared_ptr<MessagesApi> api, QString me, std::shared_ptr<AppDatabase> db,
                                       std::shared_ptr<WsClientPresence> events, Options options)
    : m_api(std::move(api))
    , m_me(std::move(me))
    , m_meLower(EcmaText::toLowerCase(m_me))
    , m_db(std::move(db))
    , m_events(std::move(events))
    , m_options(std::move(options))
    , m_sweepDone(std::make_shared<QPromise<void>>())
{
    if (!m_options.clock)
        m_options.clock = std::make_shared<SystemClock>();
    if (!m_options.serverClock)
        m_options.serverClock = std::make_shared<ServerClock>(m_options.clock);
    if (!m_options.networkMonitor)
        m_options.networkMonitor = std::make_shared<AlwaysOnlineNetworkMonitor>();

    m_acks = std::make_unique<DeliveredReceiptBatcher>(m_options.clock, [messagesApi = m_api](QList<qint64> ids) {
        return messagesApi->markDelivered(std::move(ids));
    });

    OutboxDrain::Steps steps;
    // The drain runs inside flushOutbox, which keeps this repository alive meanwhile.
    steps.queued = [this] { return m_db->queuedMessages(); };
    steps.owned = [this](const MessageCacheRow& row) { return isMine(row.sender); };
    steps.resend = [this](MessageCacheRow row) { return _reenviarLinha(std::move(row)); };
    steps.reread = [this](qint64 id) { return m_db->messageById(id); };
    steps.stopped = [this] { return m_disposed; };
    m_drain = std::make_unique<OutboxDrain>(std::move(steps));

    m_eventWriter = std::make_unique<MessageEventWriter>(m_db, [this](const QString& nonce) -> std::optional<qint64> {
        const auto it = m_nonceToId.constFind(nonce);
        return it == m_nonceToId.cend() ? std::nullopt : std::optional<qint64>(*it);
    });

    m_sweepDone->start();
    m_recoverySweep = m_sweepDone->future();
}

MessagesRepository::~MessagesRepository()
{
    if (m_sweepDone && !m_recoverySweep.isFinished())
        m_sweepDone->finish();
}

void MessagesRepository::start()
{
    if (m_events)
        m_wsSub = connect(m_events.get(), &WsClientPresence::events, this, &MessagesRepository::_onWsEvent);
    NetworkMonitor* monitor = m_options.networkMonitor.get();
    m_netSub = connect(monitor, &NetworkMonitor::statusChange, this, [this](bool online) {
        if (!online || m_disposed)
            return;
        logger().i(QStringLiteral("[chat] rede voltou — drenando a fila offline"));
        flushOutbox(); // runs on
    });
    _runRecoverySweep(); // runs on; every send waits for it
}

void MessagesRepository::dispose()
{
    if (m_disposed)
        return;
    m_disposed = true;
    m_acks->dispose();
    m_pendingReceipts.clear();
    m_playedReported.clear();
    disconnect(m_wsSub);
    disconnect(m_netSub);
    m_nonceToId.clear();
    m_dmPeers.clear();
    emit disposed();
}

bool MessagesRepository::isMine(const QString& sender) const
{
    return EcmaText::toLowerCase(sender) == m_meLower;
}

// ---------------------------------------------------------------------------------------
// Stamps, peers, sidebar

QDateTime MessagesRepository::_carimboDeRascunho()
{
    qint64 ms = m_options.serverClock->agora().toMSecsSinceEpoch();
    if (m_lastStampMs && ms <= *m_lastStampMs)
        ms = *m_lastStampMs + 1;
    m_lastStampMs = ms;
    return QDateTime::fromMSecsSinceEpoch(ms, Qt::LocalTime);
}

QCoro::Task<QDateTime> MessagesRepository::_carimboPara(std::optional<qint64> existingTempId)
{
    if (!existingTempId)
        co_return _carimboDeRascunho();
    auto self = shared_from_this();
    auto reading = m_db->messageById(*existingTempId);
    const std::optional<MessageCacheRow> row = co_await reading;
    if (!row)
        co_return _carimboDeRascunho();
    // A resend keeps the message's first stamp, and so its place in the conversation.
    co_return QDateTime::fromMSecsSinceEpoch(row->timestamp, Qt::LocalTime);
}

QCoro::Task<std::optional<QString>> MessagesRepository::_resolveDmPeer(qint64 conversationId)
{
    if (conversationId < 1)
        co_return std::nullopt;
    if (const QString known = m_dmPeers.value(conversationId); !known.isEmpty())
        co_return known;
    auto self = shared_from_this();
    std::shared_ptr<AppDatabase> db = m_db;
    auto readingSidebar = db->conversationById(conversationId);
    const std::optional<ConversationCacheRow> sidebar = co_await readingSidebar;
    if (sidebar && sidebar->type != QLatin1String("dm"))
        co_return std::nullopt;
    auto askingCache = db->dmPeerForConversation(conversationId, m_me, sidebar.has_value());
    std::optional<QString> peer = co_await askingCache;
    if (!peer || peer->isEmpty()) {
        peer.reset();
        auto readingContacts = db->contactNames();
        const QStringList names = co_await readingContacts;
        for (const QString& name : names) {
            if (dmConversationId(name) == conversationId) {
                peer = name;
                break;
            }
        }
    }
    if (!peer)
        co_return std::nullopt;
    if (!m_disposed)
        m_dmPeers.insert(conversationId, *peer);
    co_return peer;
}

QCoro::Task<> MessagesRepository::_refletirNaSidebar(Message message)
{
    auto self = shared_from_this();
    try {
        const std::optional<qint64> lastId =
            message.id && *message.id >= 1 ? message.id : std::nullopt; // never a temporary id
        auto updating = m_db->applyIncomingMessage(message.conversationId, false, lastId, previaDaCitacao(message), m_me,
                                                   message.timestamp.toMSecsSinceEpoch());
        co_await updating;
    } catch (...) {
        logger().w(QStringLiteral("[chat] nao consegui atualizar a previa da lista"), std::current_exception());
    }
}

// ---------------------------------------------------------------------------------------
// Sending

QCoro::Task<QJsonObject> MessagesRepository::_withSendRetries(std::function<QCoro::Task<QJsonObject>()> attempt)
{
    auto self = shared_from_this();
    const SendRetryPolicy policy(m_options.clock, [this] { return m_disposed; });
    auto running = policy.run(std::move(attempt));
    co_return co_await running;
}

QCoro::Task<> MessagesRepository::confirmSend(qint64 temporaryId, MessageWrite confirmed)
{
    // One transaction: the bubble never shows twice, and never disappears, whichever
    // statement fails.
    // The status is raised, not written: a receipt may already have marked the confirmed
    // row delivered or read.
    const qint64 serverId = confirmed.id.value_or(0);
    confirmed.status = {};
    auto replace = [temporaryId, serverId, confirmed](CacheOperations& ops) {
        if (serverId != temporaryId)
            ops.messages().remove(temporaryId);
        ops.messages().insert(confirmed);
        ops.messages().bumpStatus(serverId, kSent);
    };
    auto replacing = m_db->transaction(replace);
    co_await replacing;
}

QCoro::Task<> MessagesRepository::markSendOutcome(qint64 id, QString status)
{
    // Only a row that still exists: a message discarded while it was being sent stays gone.
    auto marking = m_db->setMessageStatus(id, status);
    co_await marking;
}

QCoro::Task<std::optional<qint64>> MessagesRepository::_sendInternal(qint64 conversationId, QString text,
                                                                      std::optional<qint64> replyToId,
                                                                      std::optional<QString> linkPreviewUrl,
                                                                      SendOptions options)
{
    const QString body = EcmaText::trim(text);
    if (body.isEmpty())
        co_return std::nullopt;
    auto self = shared_from_this();
    co_await m_recoverySweep;

    std::optional<QString> receiver;
    if (options.receiver && !options.receiver->isEmpty()) {
        receiver = options.receiver;
    } else {
        auto resolving = _resolveDmPeer(conversationId);
        receiver = co_await resolving;
    }
    const QString nonce = options.nonce && !options.nonce->isEmpty() ? *options.nonce : newClientNonce();
    const qint64 id = options.existingTempId ? *options.existingTempId : tempIdForNonce(nonce);
    const bool offline = !m_options.networkMonitor->isOnline();
    auto stamping = _carimboPara(options.existingTempId);
    const QDateTime stamp = co_await stamping;

    Message message;
    message.id = id;
    message.conversationId = conversationId;
    message.sender = m_me;
    message.body = body;
    message.type = MessageType::text;
    message.timestamp = stamp;
    message.clientNonce = nonce;
    message.status = offline ? MessageStatus::queued : MessageStatus::sending;
    message.replyToId = replyToId;
    if (linkPreviewUrl && !linkPreviewUrl->isEmpty())
        message.linkPreview = LinkPreview{*linkPreviewUrl};

    auto writing = m_db->insertMessage(MessageCacheMap::_outgoingWrite(message, receiver));
    co_await writing;
    auto reflecting = _refletirNaSidebar(message);
    co_await reflecting;
    m_nonceToId.insert(nonce, id);
    if (offline)
        co_return std::nullopt;

    // A resend gives the server the message's first stamp.
    const std::optional<QDateTime> clientTs = options.existingTempId ? std::optional(stamp) : std::nullopt;
    std::exception_ptr failure;
    try {
        const std::shared_ptr<MessagesApi> api = m_api;
        auto attempt = [api, message, clientTs, linkPreviewUrl, receiver] {
            return api->send(message, clientTs, linkPreviewUrl, receiver);
        };
        auto sending = _withSendRetries(attempt);
        const QJsonObject reply = co_await sending;
        const std::optional<qint64> serverId = JsonRead::integer(reply.value(key("id")));
        if (!serverId || *serverId < 1) {
            const std::optional<QString> error = JsonRead::text(reply.value(key("error")));
            throw MessageSendException(error.value_or(QStringLiteral("Servidor não confirmou o envio.")));
        }
        // From here an echo of the message lands on the confirmed row.
        m_nonceToId.insert(nonce, *serverId);
        MessageChanges changes;
        changes.id = *serverId;
        changes.status = MessageStatus::sent;
        changes.timestamp = MessageCacheMap::_parseTs(reply.value(key("ts"))).value_or(stamp);
        changes.linkPreview = Message::parseLinkPreview(reply.value(key("link_preview")));
        const Message confirmed = message.copyWith(changes);
        auto confirming = confirmSend(id, MessageCacheMap::_outgoingWrite(confirmed, receiver));
        co_await confirming;
        auto applying = _applyPendingReceipt(*serverId);
        co_await applying;
        co_return serverId;
    } catch (...) {
        failure = std::current_exception();
    }

    if (SendRetryPolicy::_falhaDeTransporte(failure)) {
        logger().w(QStringLiteral("Sem rede no envio — mensagem foi para a fila offline"), failure);
        auto queueing = markSendOutcome(id, kQueued);
        co_await queueing;
        co_return std::nullopt;
    }
    logger().w(QStringLiteral("Falha no envio de mensagem"), failure);
    auto failing = markSendOutcome(id, kFailed);
    co_await failing;
    std::rethrow_exception(failure);
}

QCoro::Task<std::optional<qint64>> MessagesRepository::sendTextToPeer(QString peer, QString text,
                                                                       std::optional<QString> linkPreviewUrl,
                                                                       std::optional<qint64> replyToId)
{
    const qint64 conversationId = dmConversationId(peer);
    if (!m_disposed)
        m_dmPeers.insert(conversationId, peer);
    SendOptions options;
    options.receiver = peer;
    return _sendInternal(conversationId, std::move(text), replyToId, std::move(linkPreviewUrl), std::move(options));
}

QCoro::Task<std::optional<qint64>> MessagesRepository::sendImage(qint64 conversationId, QString fileName, QString localPath,
                                                                  QString mime, std::optional<QString> receiver,
                                                                  std::optional<qint64> replyToId,
                                                                  std::optional<QString> caption)
{
    MediaOptions options;
    options.caption = std::move(caption);
    return _sendMediaInternal(conversationId, std::move(fileName), std::move(localPath), QStringLiteral("image"),
                              std::move(mime), MessageType::image, std::move(receiver), replyToId, std::move(options));
}

QCoro::Task<std::optional<qint64>> MessagesRepository::sendFile(qint64 conversationId, QString fileName, QString localPath,
                                                                 QString mime, std::optional<QString> receiver,
                                                                 std::optional<qint64> replyToId,
                                                                 std::optional<QString> caption)
{
    MediaOptions options;
    options.caption = std::move(caption);
    return _sendMediaInternal(conversationId, std::move(fileName), std::move(localPath), QStringLiteral("file"),
                              std::move(mime), MessageType::file, std::move(receiver), replyToId, std::move(options));
}

QCoro::Task<std::optional<qint64>> MessagesRepository::sendVideo(qint64 conversationId, QString fileName, QString localPath,
                                                                  QString mime, std::optional<QString> receiver,
                                                                  std::optional<qint64> replyToId,
                                                                  std::optional<QString> caption)
{
    MediaOptions options;
    options.caption = std::move(caption);
    return _sendMediaInternal(conversationId, std::move(fileName), std::move(localPath), QStringLiteral("video"),
                              std::move(mime), MessageType::file, std::move(receiver), replyToId, std::move(options));
}

QCoro::Task<std::optional<qint64>> MessagesRepository::sendAudio(qint64 conversationId, qint64 durationSeconds,
                                                                  QString fileName, QString localPath,
                                                                  std::optional<QString> receiver,
                                                                  std::optional<qint64> replyToId)
{
    MediaOptions options;
    options.audioDuration = durationSeconds;
    return _sendMediaInternal(conversationId, std::move(fileName), std::move(localPath), QStringLiteral("audio"),
                              QStringLiteral("audio/mp4"), MessageType::audio, std::move(receiver), replyToId,
                              std::move(options));
}

QCoro::Task<std::optional<qint64>> MessagesRepository::_sendMediaInternal(qint64 conversationId, QString fileName,
                                                                           QString localPath, QString kind, QString mime,
                                                                           MessageType type,
                                                                           std::optional<QString> receiver,
                                                                           std::optional<qint64> replyToId,
                                                                           MediaOptions options)
{
    auto self = shared_from_this();
    co_await m_recoverySweep;

    if (!receiver || receiver->isEmpty()) {
        auto resolving = _resolveDmPeer(conversationId);
        receiver = co_await resolving;
    }
    if (receiver && !receiver->isEmpty() && !m_disposed)
        m_dmPeers.insert(conversationId, *receiver);
    const QString nonce = options.nonce && !options.nonce->isEmpty() ? *options.nonce : newClientNonce();
    const qint64 id = options.existingTempId ? *options.existingTempId : tempIdForNonce(nonce);
    const QString caption = options.caption ? EcmaText::trim(*options.caption) : QString();
    std::optional<qint64> fileSize;
    if (const QFileInfo info(localPath); info.isFile())
        fileSize = info.size();
    const bool offline = !m_options.networkMonitor->isOnline();
    auto stamping = _carimboPara(options.existingTempId);
    const QDateTime stamp = co_await stamping;

    Message message;
    message.id = id;
    message.conversationId = conversationId;
    message.sender = m_me;
    message.body = caption;
    message.type = type;
    message.fileName = fileName;
    message.fileMime = mime;
    message.fileSize = fileSize;
    message.audioDuration = options.audioDuration;
    message.replyToId = replyToId;
    if (!caption.isEmpty())
        message.caption = caption;
    message.timestamp = stamp;
    message.clientNonce = nonce;
    message.status = offline ? MessageStatus::queued : MessageStatus::sending;

    auto writing = m_db->insertMessage(MessageCacheMap::_outgoingWrite(message, receiver, localPath));
    co_await writing;
    auto reflecting = _refletirNaSidebar(message);
    co_await reflecting;
    m_nonceToId.insert(nonce, id);
    if (offline)
        co_return std::nullopt;

    UploadMediaRequest request;
    request.filePath = localPath;
    request.kind = kind;
    request.fileName = fileName;
    request.mime = mime;
    request.clientNonce = nonce;
    request.conversationId = conversationId;
    request.receiver = receiver;
    if (!caption.isEmpty())
        request.caption = caption;
    request.audioDuration = options.audioDuration;
    request.replyToId = replyToId;
    if (options.existingTempId)
        request.clientTs = stamp;

    std::exception_ptr failure;
    try {
        const std::shared_ptr<MessagesApi> api = m_api;
        auto attempt = [api, request] { return api->uploadMedia(request); };
        auto uploading = _withSendRetries(attempt);
        const QJsonObject reply = co_await uploading;
        const std::optional<qint64> serverId = JsonRead::integer(reply.value(key("id")));
        if (!serverId || *serverId < 1) {
            const std::optional<QString> error = JsonRead::text(reply.value(key("error")));
            throw MessageSendException(error.value_or(QStringLiteral("Servidor não confirmou o envio.")));
        }
        m_nonceToId.insert(nonce, *serverId);
        MessageChanges changes;
        changes.id = *serverId;
        changes.status = MessageStatus::sent;
        changes.timestamp = MessageCacheMap::_parseTs(reply.value(key("ts"))).value_or(stamp);
        if (const std::optional<QString> name = JsonRead::text(reply.value(key("file_name"))); name && !name->isEmpty())
            changes.fileName = *name;
        const Message confirmed = message.copyWith(changes);
        auto confirming = confirmSend(id, MessageCacheMap::_outgoingWrite(confirmed, receiver, localPath));
        co_await confirming;
        auto applying = _applyPendingReceipt(*serverId);
        co_await applying;
        co_return serverId;
    } catch (...) {
        failure = std::current_exception();
    }

    if (SendRetryPolicy::_falhaDeTransporte(failure)) {
        logger().w(QStringLiteral("Sem rede no upload — mídia foi para a fila offline"), failure);
        auto queueing = markSendOutcome(id, kQueued);
        co_await queueing;
        co_return std::nullopt;
    }
    logger().w(QStringLiteral("Falha no envio de mídia"), failure);
    auto failing = markSendOutcome(id, kFailed);
    co_await failing;
    std::rethrow_exception(failure);
}

QCoro::Task<> MessagesRepository::_applyPendingReceipt(qint64 id)
{
    const auto it = m_pendingReceipts.constFind(id);
    if (it == m_pendingReceipts.cend())
        co_return;
    const QString status = *it;
    m_pendingReceipts.erase(it);
    auto self = shared_from_this();
    try {
        auto raising = m_db->bumpMessageStatus(id, status);
        co_await raising;
    } catch (...) {
        logger().d(QStringLiteral("[chat] recibo pendente de %1 falhou").arg(id), std::current_exception());
    }
}

QCoro::Task<> MessagesRepository::_reenviarLinha(MessageCacheRow row)
{
    auto self = shared_from_this();
    if (!row.clientNonce || row.clientNonce->isEmpty()) {
        // Without its nonce the server could not tell a resend from a new message; such a
        // row is failed for good instead of holding up every later one in the outbox.
        if (row.status != kFailed) {
            auto failing = m_db->setMessageStatus(row.id, kFailed);
            co_await failing;
        }
        co_return;
    }
    const std::optional<QString> receiver =
        row.receiver && !row.receiver->isEmpty() ? row.receiver : std::optional<QString>();

    if (row.msgType != QLatin1String("text")) {
        const QString localPath = row.localPath.value_or(QString());
        if (!localPath.isEmpty() && QFileInfo::exists(localPath)) {
            const MessageType type = messageTypeFromName(row.msgType);
            const MessageType sentAs = type == MessageType::image || type == MessageType::audio ? type : MessageType::file;
            const QString kind = sentAs == MessageType::image   ? QStringLiteral("image")
                                 : sentAs == MessageType::audio ? QStringLiteral("audio")
                                                                : QStringLiteral("file");
            MediaOptions options;
            options.audioDuration = row.audioDuration;
            options.caption = row.caption;
            options.existingTempId = row.id;
            options.nonce = row.clientNonce;
            QCoro::Task<std::optional<qint64>> sending =
                _sendMediaInternal(row.conversationId, row.fileName.value_or(QStringLiteral("arquivo")), localPath, kind,
                                   row.fileMime.value_or(QStringLiteral("application/octet-stream")), sentAs, receiver,
                                   row.replyToId, options);
            co_await sending;
            co_return;
        }
        if (row.status != kFailed) {
            auto failing = m_db->setMessageStatus(row.id, kFailed);
            co_await failing;
        }
        throw AppException(QStringLiteral("Arquivo local indisponível para reenvio."));
    }

    std::optional<QString> previewUrl;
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

QCoro::Task<> MessagesRepository::retry(qint64 messageId)
{
    auto self = shared_from_this();
    auto reading = m_db->messageById(messageId);
    const std::optional<MessageCacheRow> row = co_await reading;
    if (!row || (row->status != kFailed && row->status != kQueued) || !isMine(row->sender))
        co_return;
    auto resending = _reenviarLinha(*row);
    co_await resending;
}

QCoro::Task<> MessagesRepository::discard(qint64 messageId)
{
    auto self = shared_from_this();
    auto deleting = m_db->deleteMessage(messageId);
    co_await deleting;
}

QCoro::Task<> MessagesRepository::flushOutbox()
{
    if (m_disposed || m_drain->isRunning())
        co_return;
    auto self = shared_from_this();
    auto draining = m_drain->run();
    co_await draining;
}

void MessagesRepository::onServerReachable()
{
    if (m_disposed)
        return;
    flushOutbox(); // runs on
}

QCoro::Task<> MessagesRepository::_runRecoverySweep()
{
    auto self = shared_from_this();
    QList<qint64> ids;
    try {
        auto sweeping = m_db->markStaleSendingAsFailed();
        ids = co_await sweeping;
    } catch (...) {
        ids.clear();
    }
    if (!ids.isEmpty())
        _autoResendRecovered(ids); // runs on
    _drenarAposArranque();         // runs on
    m_sweepDone->finish();
}

QCoro::Task<> MessagesRepository::_autoResendRecovered(QList<qint64> ids)
{
    auto self = shared_from_this();
    auto pause = m_options.clock->sleep(std::chrono::seconds(2));
    co_await pause;
    for (qint64 id : ids) {
        if (m_disposed)
            co_return;
        try {
            auto retrying = retry(id);
            co_await retrying;
        } catch (...) {
            logger().d(QStringLiteral("[chat] auto-reenvio de %1 falhou").arg(id), std::current_exception());
        }
    }
}

QCoro::Task<> MessagesRepository::_drenarAposArranque()
{
    auto self = shared_from_this();
    auto pause = m_options.clock->sleep(std::chrono::seconds(2));
    co_await pause;
    if (!m_disposed) {
        auto draining = flushOutbox();
        co_await draining;
    }
}

// ---------------------------------------------------------------------------------------
// Receiving

Message MessagesRepository::_rowToDomain(const MessageCacheRow& row)
{
    return MessageCacheMap::_rowToDomain(row);
}

Message MessagesRepository::_rawToDomain(const QJsonObject& raw, qint64 conversationId) const
{
    return Message::fromJson(raw, conversationId, m_options.serverClock->agora());
}

void MessagesRepository::_onWsEvent(const QJsonObject& event)
{
    // Not awaited; a failure to store an event is dropped (the next page or replay brings
    // the message again).
    [](std::shared_ptr<MessagesRepository> self, QJsonObject e) -> QCoro::Task<> {
        try {
            auto storing = self->persistirEventoWs(std::move(e));
            co_await storing;
        } catch (...) {
        }
    }(shared_from_this(), event);
}

QCoro::Task<> MessagesRepository::persistirEventoWs(QJsonObject event)
{
    const QString name = JsonRead::textOrEmpty(firstPresent(event, {key("event"), key("type")}));
    if (name != QLatin1String("message:new") && name != QLatin1String("message") && name != QLatin1String("msg:new"))
        co_return;
    auto self = shared_from_this();
    // One write per event: a second call for the same event joins the first.
    const QByteArray eventKey = QJsonDocument(event).toJson(QJsonDocument::Compact);
    if (const auto running = m_eventWrites.constFind(eventKey); running != m_eventWrites.cend()) {
        QFuture<std::exception_ptr> joined = *running;
        const std::exception_ptr failure = co_await joined;
        if (failure)
            std::rethrow_exception(failure);
        co_return;
    }
    auto done = std::make_shared<QPromise<std::exception_ptr>>();
    done->start();
    m_eventWrites.insert(eventKey, done->future());
    std::exception_ptr failure;
    try {
        auto storing = _storeMessageEvent(std::move(event));
        co_await storing;
    } catch (...) {
        failure = std::current_exception();
    }
    m_eventWrites.remove(eventKey);
    done->addResult(failure);
    done->finish();
    if (failure)
        std::rethrow_exception(failure);
}

QCoro::Task<> MessagesRepository::_storeMessageEvent(QJsonObject event)
{
    const QString name = JsonRead::textOrEmpty(firstPresent(event, {key("event"), key("type")}));
    QJsonObject payload;
    if (const QJsonValue data = event.value(key("data")); data.isObject()) {
        payload = data.toObject();
    } else if (name == QLatin1String("message")) {
        payload = event;
        payload.remove(key("type"));
    } else {
        co_return;
    }
    auto self = shared_from_this();

    qint64 conversationId = JsonRead::integer(payload.value(key("conversation_id")))
                                .value_or(JsonRead::integer(payload.value(key("conversationId"))).value_or(0));
    const QString nonce = JsonRead::textOrEmpty(firstPresent(payload, {key("client_nonce"), key("clientNonce")})).trimmed();
    if (conversationId == 0) {
        QString peer = JsonRead::textOrEmpty(firstPresent(payload, {key("peer"), key("receiver")}));
        if (peer.isEmpty() || isMine(peer)) {
            peer = JsonRead::textOrEmpty(payload.value(key("sender")));
            if (isMine(peer))
                peer.clear();
        }
        if (peer.isEmpty())
            co_return;
        conversationId = dmConversationId(peer);
        if (!m_disposed)
            m_dmPeers.insert(conversationId, peer);
    }
    std::optional<qint64> knownId;
    if (!nonce.isEmpty())
        if (const auto it = m_nonceToId.constFind(nonce); it != m_nonceToId.cend())
            knownId = *it;

    QJsonObject copy = payload;
    copy.insert(QStringLiteral("conversation_id"), conversationId);
    if (!nonce.isEmpty())
        copy.insert(QStringLiteral("client_nonce"), nonce);
    if (knownId)
        copy.insert(QStringLiteral("id"), *knownId);

    Message message = _rawToDomain(copy, conversationId);
    message.status = MessageStatus::sent;
    QVariantMap map = MessageCacheMap::_messageToCacheMap(message);
    map.remove(QStringLiteral("is_favorite"));
    map.remove(QStringLiteral("audio_played"));
    const std::pair<const char*, const char*> optionalKeys[] = {
        {"reply_to_id", "replyToId"},
        {"reply_missing", "reply_missing"},
        {"reply_source_conversation_id", "reply_source_conversation_id"},
        {"forwarded_from", "forwardedFrom"},
        {"forwarded_from_display_name", "forwardedFromDisplayName"},
        {"caption", "caption"},
        {"link_preview", "linkPreview"},
    };
    for (const auto& [snake, camel] : optionalKeys)
        if (!payload.contains(QLatin1StringView(snake)) && !payload.contains(QLatin1StringView(camel)))
            map.remove(QString::fromLatin1(snake));

    auto writing = m_eventWriter->write(payload, map, nonce);
    const std::optional<qint64> storedId = co_await writing;
    // A receipt that came before the message lands now.
    if (storedId) {
        auto applying = _applyPendingReceipt(*storedId);
        co_await applying;
    }
    _scheduleMediaDownload(message);

    const std::optional<qint64> ownId = JsonRead::integer(payload.value(key("id")));
    const QString sender = JsonRead::textOrEmpty(payload.value(key("sender")));
    if (ownId && *ownId > 0 && !sender.isEmpty() && !isMine(sender))
        _enqueueDeliveredAck(*ownId);
}

QCoro::Task<> MessagesRepository::applyReceiptStatus(qint64 messageId, QString status, bool played)
{
    auto self = shared_from_this();
    auto reading = m_db->messageById(messageId);
    const std::optional<MessageCacheRow> row = co_await reading;
    if (!row) {
        if (m_disposed)
            co_return;
        const auto it = m_pendingReceipts.constFind(messageId);
        if (it != m_pendingReceipts.cend() && receiptStrength(*it) >= receiptStrength(status))
            co_return;
        m_pendingReceipts.insert(messageId, status);
        co_return;
    }
    if (!isMine(row->sender))
        co_return;
    auto raising = m_db->bumpMessageStatus(messageId, status);
    co_await raising;
    if (played) {
        auto markingPlayed = m_db->markAudioPlayedLocal(messageId);
        co_await markingPlayed;
    }
}

void MessagesRepository::_enqueueDeliveredAck(qint64 id)
{
    m_acks->enqueue(id);
}

// ---------------------------------------------------------------------------------------
// History

QCoro::Task<> MessagesRepository::refresh(qint64 conversationId)
{
    auto self = shared_from_this();
    try {
        auto fetching = m_api->fetchMessages(conversationId, std::nullopt, std::nullopt, 50);
        const QList<QJsonObject> page = co_await fetching;
        auto storing = _insertAll(page, conversationId);
        co_await storing;
    } catch (...) {
        logger().w(QStringLiteral("Falha ao carregar mensagens"), std::current_exception());
        throw;
    }
}

QCoro::Task<> MessagesRepository::refreshByPeer(QString peer)
{
    auto self = shared_from_this();
    const qint64 conversationId = dmConversationId(peer);
    if (!m_disposed)
        m_dmPeers.insert(conversationId, peer);
    try {
        auto fetching = m_api->fetchMessages(conversationId, std::nullopt, peer, 50);
        const QList<QJsonObject> page = co_await fetching;
        auto storing = _insertAll(page, conversationId);
        co_await storing;
    } catch (...) {
        logger().w(QStringLiteral("Falha ao carregar mensagens (DM)"), std::current_exception());
        throw;
    }
}

QCoro::Task<> MessagesRepository::refreshActive(qint64 conversationId)
{
    auto self = shared_from_this();
    if (const QString peer = m_dmPeers.value(conversationId); !peer.isEmpty()) {
        auto refreshing = refreshByPeer(peer);
        co_await refreshing;
    } else {
        auto refreshing = refresh(conversationId);
        co_await refreshing;
    }
}

QCoro::Task<bool> MessagesRepository::loadOlder(qint64 conversationId, qint64 beforeId)
{
    if (beforeId < 1)
        co_return false;
    auto self = shared_from_this();
    const QString peer = m_dmPeers.value(conversationId);
    try {
        auto fetching = m_api->fetchMessages(conversationId, beforeId,
                                             peer.isEmpty() ? std::nullopt : std::optional<QString>(peer), 30);
        const QList<QJsonObject> page = co_await fetching;
        if (page.isEmpty())
            co_return false;
        auto storing = _insertAll(page, conversationId);
        co_await storing;
        co_return true;
    } catch (...) {
        logger().w(QStringLiteral("Falha ao carregar histórico"), std::current_exception());
    }
    co_return false;
}

QCoro::Task<> MessagesRepository::_insertAll(QList<QJsonObject> page, qint64 conversationId)
{
    if (page.isEmpty())
        co_return;
    auto self = shared_from_this();
    QList<Message> messages;
    QList<MessageWrite> writes;
    messages.reserve(page.size());
    writes.reserve(page.size());
    for (const QJsonObject& raw : page) {
        Message message = _rawToDomain(raw, conversationId);
        MessageWrite write = MessageCacheMap::_messageWrite(message);
        // Without these keys the row keeps its local status and played mark.
        if (!raw.contains(key("status")))
            write.status = {};
        if (!raw.contains(key("audio_played")))
            write.audioPlayed.reset();
        messages.append(std::move(message));
        writes.append(std::move(write));
    }
    // A page the cache already holds unchanged is not written: the chat list stays still.
    auto store = [writes](CacheOperations& ops) {
        if (pageAlreadyCached(ops, writes))
            return;
        for (const MessageWrite& write : writes)
            ops.messages().insert(write);
    };
    auto writing = m_db->transaction(store);
    co_await writing;
    _dispararEfeitosPosGravacao(messages);
}

void MessagesRepository::_dispararEfeitosPosGravacao(const QList<Message>& messages)
{
    for (const Message& message : messages) {
        _scheduleMediaDownload(message);
        if (message.id && *message.id > 0 && !message.sender.isEmpty() && !isMine(message.sender))
            _enqueueDeliveredAck(*message.id);
    }
}

QString MessagesRepository::_extFor(const Message& message, const QString& fallback)
{
    static const QRegularExpression extension(QStringLiteral("\\.([A-Za-z0-9]{1,8})$"));
    const QString source = EcmaText::trim(message.fileName && !EcmaText::isBlank(*message.fileName) ? *message.fileName
                                                                                                      : message.body);
    const QRegularExpressionMatch match = extension.match(source);
    return match.hasMatch() ? match.captured(1).toLower() : fallback;
}

void MessagesRepository::_scheduleMediaDownload(const Message& message)
{
    const std::shared_ptr<MediaDownloader> downloader = m_options.mediaDownloader;
    if (!downloader)
        return;
    using Fetch = std::function<QCoro::Task<std::optional<QString>>()>;
    Fetch fetch;
    QString failure;
    const qint64 id = message.id.value_or(0);
    if (message.type == MessageType::audio && id > 0) {
        fetch = [downloader, ext = _extFor(message, QStringLiteral("webm")), id] {
            return downloader->ensureLocalAudio(ext, id);
        };
        failure = QStringLiteral("[messages_repo] falha ao baixar áudio offline");
    } else if (message.type == MessageType::file && id > 0) {
        fetch = [downloader, ext = _extFor(message, QString()), id] {
            return downloader->ensureLocalFileById(ext, id, std::nullopt);
        };
        failure = QStringLiteral("[messages_repo] falha ao baixar anexo offline");
    } else if (message.type == MessageType::image && message.fileName && !EcmaText::isBlank(*message.fileName)) {
        fetch = [downloader, name = *message.fileName] {
            return downloader->ensureLocal(name, QStringLiteral("chat_images"));
        };
        failure = QStringLiteral("[messages_repo] falha ao baixar midia offline");
    } else {
        return;
    }
    // Not awaited: a download never delays storing.
    [](Fetch run, QString failureText) -> QCoro::Task<> {
        try {
            QCoro::Task<std::optional<QString>> fetching = run();
            co_await fetching;
        } catch (...) {
            AppLogger::instance().w(failureText, std::current_exception());
        }
    }(std::move(fetch), std::move(failure));
}

std::unique_ptr<MessagesWatch> MessagesRepository::watch(qint64 conversationId)
{
    // Read once; then each write re-reads only the rows it names (parsed on the worker).
    return MessagesFeed::watch(m_db, conversationId);
}

// ---------------------------------------------------------------------------------------
// Played marks, reactions, favourites

QCoro::Task<> MessagesRepository::markAudioPlayed(Message message)
{
    if (!message.id || *message.id <= 0 || message.type != MessageType::audio || isMine(message.sender) ||
        m_playedReported.contains(*message.id) || m_disposed)
        co_return;
    auto self = shared_from_this();
    const qint64 id = *message.id;
    bool direct = m_dmPeers.contains(message.conversationId);
    if (!direct) {
        try {
            auto readingSidebar = m_db->conversationById(message.conversationId);
            const std::optional<ConversationCacheRow> row = co_await readingSidebar;
            direct = row && row->type == QLatin1String("dm");
        } catch (...) {
            direct = false;
        }
    }
    // Voice messages of groups are never reported as played.
    if (!direct || m_playedReported.contains(id))
        co_return;
    m_playedReported.insert(id);
    try {
        auto markingPlayed = m_db->markAudioPlayedLocal(id);
        co_await markingPlayed;
        auto reporting = m_api->markPlayed(id);
        co_await reporting;
    } catch (...) {
        m_playedReported.remove(id);
        logger().d(QStringLiteral("[chat] markPlayed falhou"), std::current_exception());
    }
}

QCoro::Task<std::optional<Message>> MessagesRepository::_currentMessage(qint64 id)
{
    auto self = shared_from_this();
    try {
        auto reading = m_db->messageById(id);
        const std::optional<MessageCacheRow> row = co_await reading;
        co_return row ? std::optional<Message>(_rowToDomain(*row)) : std::nullopt;
    } catch (...) {
        logger().d(QStringLiteral("[chat] messageById(%1) falhou").arg(id), std::current_exception());
    }
    co_return std::nullopt;
}

QCoro::Task<> MessagesRepository::writeFlags(Message message)
{
    MessageWrite write = MessageCacheMap::_messageWrite(message);
    // A reaction or a favourite changes neither the delivery status (which a receipt may
    // have raised meanwhile) nor the message's exact time.
    write.status = {};
    write.timestamp = {};
    auto writing = m_db->insertMessage(write);
    co_await writing;
}

Message MessagesRepository::_applyReactionLocally(const Message& message, const QString& newReaction)
{
    QList<MessageReaction> counts = message.reactions;
    const QString old = message.myReaction.value_or(QString());
    if (!old.isEmpty()) {
        for (qsizetype i = 0; i < counts.size(); ++i) {
            if (counts[i].emoji != old)
                continue;
            counts[i].count -= 1;
            if (counts[i].count < 1)
                counts.removeAt(i);
            break;
        }
    }
    if (!newReaction.isEmpty()) {
        bool found = false;
        for (MessageReaction& r : counts) {
            if (r.emoji == newReaction) {
                r.count += 1;
                found = true;
                break;
            }
        }
        if (!found)
            counts.append(MessageReaction{newReaction, 1});
    }
    Message out = message;
    out.myReaction = newReaction;
    out.reactions = counts;
    return out;
}

QCoro::Task<> MessagesRepository::react(qint64 messageId, QString emoji)
{
    auto self = shared_from_this();
    auto reading = _currentMessage(messageId);
    const std::optional<Message> current = co_await reading;
    if (!current)
        co_return;
    const QString newReaction = emoji == current->myReaction.value_or(QString()) ? QString() : emoji;
    bool restore = true;
    std::exception_ptr failure;
    try {
        auto showing = writeFlags(_applyReactionLocally(*current, newReaction));
        co_await showing;
        auto asking = m_api->react(messageId, newReaction);
        const QJsonObject reply = co_await asking;
        if (reply.value(key("success")).toBool()) {
            Message confirmed = *current;
            confirmed.myReaction = JsonRead::textOrEmpty(reply.value(key("my_reaction")));
            confirmed.reactions = Message::parseReactions(reply.value(key("reactions")));
            auto confirming = writeFlags(confirmed);
            co_await confirming;
            restore = false;
        }
    } catch (...) {
        failure = std::current_exception();
    }
    if (failure)
        logger().w(QStringLiteral("Falha ao reagir"), failure);
    if (restore) {
        try {
            auto restoring = writeFlags(*current);
            co_await restoring;
        } catch (...) {
            logger().w(QStringLiteral("Falha ao reagir"), std::current_exception());
        }
    }
}

QCoro::Task<> MessagesRepository::setFavorite(qint64 messageId, bool favorite)
{
    auto self = shared_from_this();
    auto reading = _currentMessage(messageId);
    const std::optional<Message> current = co_await reading;
    if (!current)
        co_return;
    std::exception_ptr failure;
    bool restore = true;
    try {
        if (favorite != current->isFavorite) {
            Message wanted = *current;
            wanted.isFavorite = favorite;
            auto showing = writeFlags(wanted);
            co_await showing;
        }
        auto asking = m_api->favorite(messageId, favorite);
        const QJsonObject reply = co_await asking;
        if (reply.value(key("success")).toBool()) {
            const QJsonValue favorited = reply.value(key("favorited"));
            Message confirmed = *current;
            confirmed.isFavorite = (favorited.isBool() && favorited.toBool()) ||
                                   (favorited.isDouble() && favorited.toDouble() == 1) ||
                                   (favorited.isString() && favorited.toString() == QLatin1String("true"));
            auto confirming = writeFlags(confirmed);
            co_await confirming;
            restore = false;
        }
    } catch (...) {
        failure = std::current_exception();
    }
    if (failure)
        logger().w(QStringLiteral("Falha ao favoritar"), failure);
    if (restore) {
        auto restoring = writeFlags(*current);
        co_await restoring;
    }
    if (failure)
        std::rethrow_exception(failure);
}

QCoro::Task<QList<Message>> MessagesRepository::favorites(std::optional<qint64> conversationId, std::optional<QString> peer)
{
    auto self = shared_from_this();
    const bool byPeer = peer && !peer->isEmpty();
    auto fetching = m_api->favoriteList(conversationId, peer);
    const QList<QJsonObject> list = co_await fetching;
    const qint64 target = byPeer ? dmConversationId(*peer) : conversationId.value_or(0);
    QList<Message> out;
    out.reserve(list.size());
    for (const QJsonObject& raw : list) {
        Message message = _rawToDomain(raw, target);
        message.isFavorite = true;
        out.append(std::move(message));
    }
    co_return out;
}
