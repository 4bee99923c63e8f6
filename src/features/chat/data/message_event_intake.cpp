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
#include <QJsonDocument>
#include <QPromise>

namespace {

QString eventNameOf(const QJsonObject& event)
{
    return JsonRead::textOrEmpty(JsonRead::firstPresent(event, {QLatin1StringView("event"), QLatin1StringView("type")}));
}

} // namespace

MessageEventIntake::MessageEventIntake(Parts parts, SignedInUser user)
    : m_parts(std::move(parts))
    , m_user(std::move(user))
    , m_writer(std::make_unique<MessageEventWriter>(m_parts.db, m_parts.rowForNonce))
{
}

MessageEventIntake::~MessageEventIntake() = default;

QCoro::Task<> MessageEventIntake::persistirEventoWs(QJsonObject event)
{
    const QString name = eventNameOf(event);
    if (name != QLatin1String("message:new") && name != QLatin1String("message") && name != QLatin1String("msg:new"))
        co_return;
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

QCoro::Task<> MessageEventIntake::_storeMessageEvent(QJsonObject event)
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

    auto writing = m_writer->write(payload, map, nonce);
    const std::optional<qint64> storedId = co_await writing;
    // A receipt that came before the message lands now.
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
