#include "features/conversations/domain/conversation.h"

#include "core/json/json_read.h"
#include "features/conversations/domain/conversation_preview.h"

#include <QHashFunctions>

namespace {

// The range of representable times: 100,000,000 days either side of the epoch.
constexpr qint64 kMaxEpochMs = 8'640'000'000'000'000LL;

QLatin1StringView key(const char* k)
{
    return QLatin1StringView(k);
}

template<typename T>
size_t hashOptional(const std::optional<T>& v, size_t seed)
{
    return v ? qHashMulti(seed, true, *v) : qHash(false, seed);
}

} // namespace

QString Conversation::targetKey() const
{
    if (type == ConversationType::dm)
        return QStringLiteral("dm:") + peer.value_or(QString());
    return QStringLiteral("group:") + QString::number(id);
}

Conversation Conversation::fromJson(const QJsonObject& row, const std::optional<QString>& peer)
{
    Conversation c;
    c.id = JsonRead::integer(row.value(key("id"))).value_or(0);
    c.type = conversationTypeFromText(JsonRead::textOrEmpty(row.value(key("type"))));
    c.title = JsonRead::textOrEmpty(row.value(key("title")));
    if (c.type == ConversationType::dm)
        c.peer = peer;
    c.avatarUrl = JsonRead::text(row.value(key("avatar_url")));
    c.lastMessageAt = lastMessageTimeFromMs(JsonRead::integer(row.value(key("last_msg_ts"))));
    c.lastMsgSender = JsonRead::text(row.value(key("last_msg_sender")));
    c.lastPreview = conversationPreview(JsonRead::text(row.value(key("last_preview"))));
    c.unreadCount = JsonRead::integer(row.value(key("unread_count"))).value_or(0);
    c.isPinned = JsonRead::lenientBool(row.value(key("is_pinned")));
    c.isArchived = JsonRead::lenientBool(row.value(key("is_archived")));
    c.isFavorite = JsonRead::lenientBool(row.value(key("is_favorite")));
    c.manualUnread = JsonRead::lenientBool(row.value(key("manual_unread")));
    c.isMuted = JsonRead::lenientBool(row.value(key("is_muted")));
    return c;
}

bool operator==(const Conversation& a, const Conversation& b)
{
    return a.id == b.id && a.type == b.type && a.title == b.title && a.peer == b.peer && a.avatarUrl == b.avatarUrl
        && a.lastMessageAt == b.lastMessageAt && a.lastMsgSender == b.lastMsgSender && a.lastPreview == b.lastPreview
        && a.unreadCount == b.unreadCount;
}

size_t qHash(const Conversation& c, size_t seed)
{
    seed = qHashMulti(seed, c.id, int(c.type), c.title);
    seed = hashOptional(c.peer, seed);
    seed = hashOptional(c.avatarUrl, seed);
    seed = hashOptional(c.lastMessageAt, seed);
    seed = hashOptional(c.lastMsgSender, seed);
    seed = hashOptional(c.lastPreview, seed);
    return qHash(c.unreadCount, seed);
}

std::optional<QDateTime> lastMessageTimeFromMs(std::optional<qint64> epochMs)
{
    if (!epochMs || *epochMs < -kMaxEpochMs || *epochMs > kMaxEpochMs)
        return std::nullopt;
    return QDateTime::fromMSecsSinceEpoch(*epochMs, Qt::UTC);
}
