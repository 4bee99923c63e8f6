#include "features/chat/data/message_event_intake.h"

#include "core/conversation/dm_conversation_id.h"
#include "core/json/json_read.h"
#include "data/local/app_database.h"
#include "features/chat/data/dm_peer_directory.h"
#include "features/chat/data/message_cache_map.h"
#include "features/chat/data/message_event_writer.h"
#include "features/chat/data/message_rules.h"
#include "features/chat/data/receipt_status_writer.h"
#include "features/chat/data/stored_message_effects.h"

#include <QCoro/QCoroFuture>
#include <QPromise>

namespace {

QString eventNameOf(const QJsonObject& event)
{
    return JsonRead::textOrEmpty(JsonRead::firstPresent(event, {QLatin1StringView("event"), QLatin1StringView("type")}));
}

bool eventCarriesAny(const QJsonObject& payload, std::initializer_list<const char*> keys)
{
    for (const char* k : keys)
        if (payload.contains(QLatin1StringView(k)))
            return true;
    return false;
}

// The columns the event's message has, of those a stored row keeps when an event lacks them.
MessageEventWriter::Columns eventCarriedColumns(const QJsonObject& payload)
{
    using C = MessageEventWriter::Column;
    MessageEventWriter::Columns carried;
    const auto carry = [&](C column, std::initializer_list<const char*> keys) {
        if (eventCarriesAny(payload, keys))
            carried |= column;
    };
    carry(C::MsgType, {"msg_type", "msgType"});
    carry(C::Body, {"message", "text"});
    carry(C::FileName, {"file_name", "fileName"});
    carry(C::FileMime, {"file_mime", "fileMime"});
    carry(C::FileSize, {"file_size", "fileSize"});
    carry(C::AudioDuration, {"audio_duration", "audioDuration"});
    carry(C::Timestamp, {"ts", "ts_unix", "timestamp"});
    carry(C::Sender, {"sender"});
    carry(C::IsRead, {"is_read", "isRead"});
    carry(C::ClientNonce, {"client_nonce", "clientNonce"});
    carry(C::IntegrationPayload, {"integration_payload", "integrationPayload"});
    carry(C::EditedFromId, {"edited_from_id", "editedFromId"});
    carry(C::MyReaction, {"my_reaction", "myReaction"});
    carry(C::Reactions, {"reactions"});
    return carried;
}

// The record an event writes: the message's columns, less those an event never sets (the
// local favourite and played flags) and the reply, forward, caption and preview columns
// its message does not carry, which every row keeps.
MessageWrite eventRecord(const Message& message, const QJsonObject& payload)
{
    MessageWrite record = MessageCacheMap::messageWrite(message);
    record.isFavorite.reset();
    record.audioPlayed.reset();
    if (!eventCarriesAny(payload, {"reply_to_id", "replyToId"}))
        record.replyToId = Value<qint64>::absent();
    if (!eventCarriesAny(payload, {"reply_missing"}))
        record.replyMissing.reset();
    if (!eventCarriesAny(payload, {"reply_source_conversation_id"}))
        record.replySourceConversationId = Value<qint64>::absent();
    if (!eventCarriesAny(payload, {"forwarded_from", "forwardedFrom"}))
        record.forwardedFrom = Value<QString>::absent();
    if (!eventCarriesAny(payload, {"forwarded_from_display_name", "forwardedFromDisplayName"}))
        record.forwardedFromDisplayName = Value<QString>::absent();
    if (!eventCarriesAny(payload, {"caption"}))
        record.caption = Value<QString>::absent();
    if (!eventCarriesAny(payload, {"link_preview", "linkPreview"}))
        record.linkPreview = Value<QString>::absent();
    return record;
}

} // namespace

MessageEventIntake::MessageEventIntake(Parts parts, SignedInUser user)
    : m_parts(std::move(parts))
    , m_user(std::move(user))
    , m_writer(std::make_unique<MessageEventWriter>(m_parts.db, m_parts.rowForNonce, m_parts.receipts))
{
}

MessageEventIntake::~MessageEventIntake() = default;

QCoro::Task<> MessageEventIntake::persistirEventoWs(QJsonObject event)
{
    const QString name = eventNameOf(event);
    if (name != QLatin1String("message:new") && name != QLatin1String("message") && name != QLatin1String("msg:new"))
        co_return;
    // One write per event: a second call for the same event joins the first.
    const QJsonObject eventKey = event;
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
        auto storing = storeMessageEvent(std::move(event));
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

QCoro::Task<> MessageEventIntake::storeMessageEvent(QJsonObject event)
{
    using JsonRead::firstPresent;
    const auto key = [](const char* k) { return QLatin1StringView(k); };
    const QString name = eventNameOf(event);
    QJsonObject payload;
    if (const QJsonValue data = event.value(key("data")); data.isObject()) {
        payload = data.toObject();
    } else if (name == QLatin1String("message")) {
        payload = event;
        payload.remove(key("type"));
    } else {
        co_return;
    }

    qint64 conversationId = JsonRead::integer(payload.value(key("conversation_id")))
                                .value_or(JsonRead::integer(payload.value(key("conversationId"))).value_or(0));
    const QString nonce = JsonRead::textOrEmpty(firstPresent(payload, {key("client_nonce"), key("clientNonce")})).trimmed();
    if (conversationId == 0) {
        QString peer = JsonRead::textOrEmpty(firstPresent(payload, {key("peer"), key("receiver")}));
        if (peer.isEmpty() || m_user.isMe(peer)) {
            peer = JsonRead::textOrEmpty(payload.value(key("sender")));
            if (m_user.isMe(peer))
                peer.clear();
        }
        if (peer.isEmpty())
            co_return;
        conversationId = dmConversationId(peer);
        m_parts.peers->remember(conversationId, peer);
    }
    std::optional<qint64> knownId;
    if (!nonce.isEmpty())
        knownId = m_parts.rowForNonce(nonce);

    QJsonObject copy = payload;
    copy.insert(QStringLiteral("conversation_id"), conversationId);
    if (!nonce.isEmpty())
        copy.insert(QStringLiteral("client_nonce"), nonce);
    if (knownId)
        copy.insert(QStringLiteral("id"), *knownId);

    Message message = MessageRules::_rawToDomain(copy, conversationId, m_parts.serverClock->agora());
    message.status = MessageStatus::sent;
    // A receipt that came before the message lands with it, in the same savepoint; one
    // that started waiting while the write was under way (its lookup went out before the
    // write) lands now.
    auto writing = m_writer->write(eventRecord(message, payload), eventCarriedColumns(payload), nonce);
    const std::optional<qint64> storedId = co_await writing;
    if (storedId) {
        auto applying = m_parts.receipts->applyPending(*storedId);
        co_await applying;
    }
    m_parts.effects->scheduleMediaDownload(message);

    const std::optional<qint64> ownId = JsonRead::integer(payload.value(key("id")));
    const QString sender = JsonRead::textOrEmpty(payload.value(key("sender")));
    if (ownId && *ownId > 0 && !sender.isEmpty() && !m_user.isMe(sender))
        m_parts.effects->acknowledge(*ownId);
}
