#include "features/chat/data/message_event_intake.h"

#include "core/conversation/dm_conversation_id.h"
#include "core/json/json_read.h"
#include "core/logger/app_logger.h"
#include "core/time/local_time_zone.h"
#include "data/local/app_database.h"
#include "features/chat/data/dm_peer_directory.h"
#include "features/chat/data/message_cache_map.h"
#include "features/chat/data/message_event_writer.h"
#include "features/chat/data/message_rules.h"
#include "features/chat/data/receipt_status_writer.h"
#include "features/chat/data/stored_message_effects.h"

#include <coroutine>
#include <utility>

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

bool isMessageEvent(const QString& name)
{
    return name == QLatin1String("message:new") || name == QLatin1String("message") || name == QLatin1String("msg:new");
}

// The message of an event: its "data" map, or for "message" the event itself.
QJsonObject messageOf(const QJsonObject& event)
{
    const QJsonValue data = event.value(QLatin1StringView("data"));
    return data.isObject() ? data.toObject() : event;
}

// A hash of the fields that tell one message event from another (a cheap look-up key;
// equal events are still compared whole).
size_t identityHash(const QString& name, const QJsonObject& event)
{
    const QJsonObject message = messageOf(event);
    size_t hash = qHash(name);
    for (const char* k : {"id", "conversation_id", "conversationId", "client_nonce", "clientNonce", "sender", "ts"})
        hash = hash * 31 + qHash(message.value(QLatin1StringView(k)));
    return hash;
}

} // namespace

struct MessageEventIntake::Incoming {
    Message message;
    MessageWrite record;
    MessageEventWriter::Columns carried;
    QString nonce;
    std::optional<qint64> ownId; // the id the event itself carries
    QString sender;
};

struct MessageEventIntake::Running {
    EventKey key;
    bool done = false;
    std::exception_ptr failure;
    QList<std::coroutine_handle<>> waiting;
    QStringList logOnFailure; // tags of the callers that do not wait for the outcome
};

// Awaits one running write's outcome.
class MessageEventIntake::Outcome {
public:
    explicit Outcome(std::shared_ptr<Running> running)
        : m_running(std::move(running))
    {
    }
    bool await_ready() const noexcept { return m_running->done; }
    void await_suspend(std::coroutine_handle<> awaiting) { m_running->waiting.append(awaiting); }
    void await_resume() const
    {
        if (m_running->failure)
            std::rethrow_exception(m_running->failure);
    }

private:
    std::shared_ptr<Running> m_running;
};

MessageEventIntake::MessageEventIntake(Parts parts, SignedInUser user)
    : m_parts(std::move(parts))
    , m_user(std::move(user))
    , m_writer(std::make_unique<MessageEventWriter>(m_parts.db, m_parts.rowForNonce, m_parts.receipts))
{
}

MessageEventIntake::~MessageEventIntake() = default;

QCoro::Task<> MessageEventIntake::persistirEventoWs(QJsonObject event, std::shared_ptr<void> owner)
{
    const std::shared_ptr<Running> running = start(std::move(event), std::move(owner));
    if (!running)
        co_return;
    Outcome outcome(running);
    co_await outcome;
}

void MessageEventIntake::take(QJsonObject event, std::shared_ptr<void> owner, const QString& failureTag)
{
    const std::shared_ptr<Running> running = start(std::move(event), std::move(owner));
    if (!running)
        return;
    if (!running->done)
        running->logOnFailure.append(failureTag);
    else if (running->failure)
        appLog().w(failureTag + QStringLiteral(" failed"), running->failure);
}

std::shared_ptr<MessageEventIntake::Running> MessageEventIntake::start(QJsonObject event, std::shared_ptr<void> owner)
{
    const QString name = eventNameOf(event);
    if (!isMessageEvent(name))
        return nullptr;
    // One write per event: a second call for the same event joins the first.
    EventKey key{identityHash(name, event), std::move(event)};
    if (const auto running = m_eventWrites.constFind(key); running != m_eventWrites.cend())
        return *running;
    auto running = std::make_shared<Running>();
    std::optional<Incoming> incoming;
    try {
        incoming = read(name, key.event);
    } catch (...) {
        finish(running, std::current_exception());
        return running;
    }
    if (!incoming) {
        finish(running, nullptr);
        return running;
    }
    running->key = std::move(key);
    m_eventWrites.insert(running->key, running);
    // Runs until its write is queued (in arrival order), then on by itself.
    [[maybe_unused]] QCoro::Task<> storing = store(running, std::move(*incoming), std::move(owner));
    return running;
}

std::optional<MessageEventIntake::Incoming> MessageEventIntake::read(const QString& name, const QJsonObject& event)
{
    using JsonRead::firstPresent;
    const auto key = [](const char* k) { return QLatin1StringView(k); };
    QJsonObject payload;
    if (const QJsonValue data = event.value(key("data")); data.isObject()) {
        payload = data.toObject();
    } else if (name == QLatin1String("message")) {
        payload = event;
        payload.remove(key("type"));
    } else {
        return std::nullopt;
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
            return std::nullopt;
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
    // Only the time's epoch value is stored, so it is made in the zone read once
    // (LocalTimeZone) rather than as a Qt::LocalTime, whose every conversion asks the C
    // library to look for a changed zone file: an epoch number (what live events carry)
    // is read here, anything else by the message's own reader, with the server's now
    // when the event has no time.
    const std::initializer_list<QLatin1StringView> timeKeys{key("ts"), key("ts_unix"), key("timestamp")};
    QDateTime time;
    if (const std::optional<qint64> ms = Message::parseEpochTimestamp(firstPresent(payload, timeKeys))) {
        time = LocalTimeZone::fromMSecsSinceEpoch(*ms);
        for (QLatin1StringView timeKey : timeKeys)
            copy.remove(timeKey);
    } else {
        time = LocalTimeZone::fromMSecsSinceEpoch(m_parts.serverClock->serverNowMicros() / 1000);
    }

    Incoming incoming;
    incoming.message = MessageRules::_rawToDomain(copy, conversationId, time);
    incoming.message.status = MessageStatus::sent;
    incoming.record = eventRecord(incoming.message, payload);
    incoming.carried = eventCarriedColumns(payload);
    incoming.nonce = nonce;
    incoming.ownId = JsonRead::integer(payload.value(key("id")));
    incoming.sender = JsonRead::textOrEmpty(payload.value(key("sender")));
    return incoming;
}

// `owner` is only held: the coroutine's frame keeps what this intake belongs to alive until
// the write ends.
QCoro::Task<> MessageEventIntake::store(std::shared_ptr<Running> running, Incoming incoming,
                                        [[maybe_unused]] std::shared_ptr<void> owner)
{
    std::exception_ptr failure;
    try {
        // A receipt that came before the message lands with it, in the same savepoint; one
        // that started waiting while the write was under way (its lookup went out before the
        // write) lands now.
        MessageEventWriter::Writing writing = m_writer->write(std::move(incoming.record), incoming.carried, incoming.nonce);
        const std::optional<qint64> storedId = co_await writing;
        if (storedId && m_parts.receipts->hasPending(*storedId)) {
            auto applying = m_parts.receipts->applyPending(*storedId);
            co_await applying;
        }
        // The session may have ended during the write: what follows a stored message is
        // then nobody's to do.
        if (!m_parts.stopped || !m_parts.stopped()) {
            m_parts.effects->scheduleMediaDownload(incoming.message);
            if (incoming.ownId && *incoming.ownId > 0 && !incoming.sender.isEmpty() && !m_user.isMe(incoming.sender))
                m_parts.effects->acknowledge(*incoming.ownId);
        }
    } catch (...) {
        failure = std::current_exception();
    }
    m_eventWrites.remove(running->key);
    finish(running, failure);
}

void MessageEventIntake::finish(const std::shared_ptr<Running>& running, std::exception_ptr failure)
{
    running->done = true;
    running->failure = failure;
    if (failure)
        for (const QString& tag : std::as_const(running->logOnFailure))
            appLog().w(tag + QStringLiteral(" failed"), failure);
    const QList<std::coroutine_handle<>> waiting = std::exchange(running->waiting, {});
    for (const std::coroutine_handle<> awaiting : waiting)
        awaiting.resume();
}
