#include "features/conversations/data/conversation_row_normalizer.h"

#include "core/conversation/dm_conversation_id.h"
#include "core/json/json_read.h"
#include "core/text/ecma_text.h"
#include "core/user/avatar_address.h"

#include <QJsonArray>
#include <QStringList>

#include <cmath>

namespace {

QLatin1StringView sidebarRowKey(const char* k)
{
    return QLatin1StringView(k);
}

/// The plain text form of a server value (maps as "{key: value, ...}", lists as
/// "[a, b]"), kept in the cache for reference only.
QString plainTextOfServerValue(const QJsonValue& value)
{
    if (value.isObject()) {
        const QJsonObject object = value.toObject();
        QStringList parts;
        for (auto it = object.begin(); it != object.end(); ++it)
            parts << it.key() + QStringLiteral(": ") + plainTextOfServerValue(it.value());
        return QLatin1Char('{') + parts.join(QStringLiteral(", ")) + QLatin1Char('}');
    }
    if (value.isArray()) {
        QStringList parts;
        for (const QJsonValue& element : value.toArray())
            parts << plainTextOfServerValue(element);
        return QLatin1Char('[') + parts.join(QStringLiteral(", ")) + QLatin1Char(']');
    }
    if (value.isNull())
        return QStringLiteral("null");
    return JsonRead::textOrEmpty(value);
}

/// A group's conversation id: a whole JSON number as it is, anything else through its
/// text as a decimal integer; 0 when that fails.
qint64 groupConversationIdOfRow(const QJsonValue& value)
{
    if (value.isDouble()) {
        const double d = value.toDouble();
        if (std::trunc(d) == d && std::fabs(d) < 9.2e18)
            return value.toInteger(qint64(d));
    }
    return JsonRead::parseDecimal(JsonRead::textOrEmpty(value)).value_or(0);
}

} // namespace

ConversationRowNormalizer::ConversationRowNormalizer(const QUrl& base)
    : m_base(base.toString(QUrl::FullyEncoded))
{
    while (m_base.endsWith(QLatin1Char('/')))
        m_base.chop(1);
}

ConvMeta ConversationRowNormalizer::flagsOf(const QJsonObject& row)
{
    ConvMeta meta;
    meta.isPinned = JsonRead::lenientBool(row.value(sidebarRowKey("is_pinned")));
    meta.isArchived = JsonRead::lenientBool(row.value(sidebarRowKey("is_archived")));
    meta.isFavorite = JsonRead::lenientBool(row.value(sidebarRowKey("is_favorite")));
    meta.manualUnread = JsonRead::lenientBool(row.value(sidebarRowKey("manual_unread")));
    meta.isMuted = JsonRead::lenientBool(row.value(sidebarRowKey("is_muted")));
    return meta;
}

QVariantMap ConversationRowNormalizer::normalizeForCache(const QJsonObject& row) const
{
    const std::optional<QString> typeText = JsonRead::text(row.value(sidebarRowKey("type")));
    const QString type = typeText.value_or(QStringLiteral("dm"));
    const bool isGroup = type == u"group";
    const QString peer = JsonRead::textOrEmpty(row.value(sidebarRowKey("peer")));

    const auto optionalText = [](const std::optional<QString>& text) { return text ? QVariant(*text) : QVariant(); };
    const auto given = [&row](const char* k) {
        const QJsonValue v = row.value(sidebarRowKey(k));
        return v.isUndefined() ? QVariant() : v.toVariant();
    };

    QVariantMap m;
    m.insert(QStringLiteral("id"), isGroup ? groupConversationIdOfRow(row.value(sidebarRowKey("conversation_id")))
                                           : (peer.isEmpty() ? qint64(0) : dmConversationId(peer)));
    m.insert(QStringLiteral("type"), type);
    m.insert(QStringLiteral("title"), row.contains(sidebarRowKey("title")) ? given("title") : QVariant(QString()));
    m.insert(QStringLiteral("avatar"),
             optionalText(isGroup ? absoluteUrl(row.value(sidebarRowKey("avatar")), QStringLiteral("group_avatars"), m_base)
                                  : avatarUrl(peer, m_base)));
    m.insert(QStringLiteral("cover"),
             optionalText(absoluteUrl(row.value(sidebarRowKey("cover")), QStringLiteral("profile_covers"), m_base)));
    for (const char* k : {"last_msg_id", "last_msg_ts", "last_msg_sender", "last_preview"})
        if (row.contains(sidebarRowKey(k)))
            m.insert(QString::fromLatin1(k), given(k));
    m.insert(QStringLiteral("unread_count"),
             row.contains(sidebarRowKey("unread_count")) ? given("unread_count") : QVariant(0));

    const QJsonValue permissions = row.value(sidebarRowKey("permissions"));
    if (JsonRead::isPresent(permissions))
        m.insert(QStringLiteral("permissions"), plainTextOfServerValue(permissions));

    const ConvMeta flags = flagsOf(row);
    m.insert(QStringLiteral("is_pinned"), flags.isPinned);
    m.insert(QStringLiteral("is_archived"), flags.isArchived);
    m.insert(QStringLiteral("is_favorite"), flags.isFavorite);
    m.insert(QStringLiteral("manual_unread"), flags.manualUnread);
    m.insert(QStringLiteral("is_muted"), flags.isMuted);
    return m;
}

std::optional<QString> ConversationRowNormalizer::absoluteUrl(const QJsonValue& value, const QString& folder,
                                                              const QString& base)
{
    const std::optional<QString> text = JsonRead::text(value);
    if (!text)
        return std::nullopt;
    const QString trimmed = EcmaText::trim(*text);
    if (trimmed.isEmpty())
        return std::nullopt;
    if (trimmed.startsWith(QLatin1String("http://")) || trimmed.startsWith(QLatin1String("https://")))
        return trimmed;
    const QString path = trimmed.startsWith(QLatin1Char('/')) ? trimmed.mid(1) : trimmed;
    if (path.startsWith(QLatin1String("uploads/")))
        return base + QLatin1Char('/') + path;
    return base + QStringLiteral("/uploads/") + folder + QLatin1Char('/') + path;
}

std::optional<QString> ConversationRowNormalizer::avatarUrl(const std::optional<QString>& peer, const QString& base)
{
    if (!peer || peer->isEmpty())
        return std::nullopt;
    return avatarAddress(base, *peer);
}
