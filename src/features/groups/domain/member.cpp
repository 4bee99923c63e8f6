/*
 * Reads group members from server JSON and writes them back, lenient about names, roles and dates
 * but strict about the JSON types of the avatar and the pending flag. fromJson passes the join
 * date to a local helper that answers nothing for an unusable value, so such a date leaves the
 * rest of the member readable. The hash covers the same fields as equality.
 */
#include "features/groups/domain/member.h"

#include "core/json/json_read.h"
#include "core/json/json_strict.h"
#include "core/text/ecma_text.h"
#include "core/time/iso_date_time.h"

#include <QHash>

#include <cmath>

namespace {

std::optional<QDateTime> joinedAtOf(const QJsonValue& value)
{
    if (value.isString()) {
        QString text = value.toString();
        if (text.isEmpty())
            return std::nullopt;
        // A date written as "2024-05-01 10:20:30" becomes "2024-05-01T10:20:30" before parsing;
        // text that already has a T is left alone.
        if (!text.contains(u'T')) {
            const qsizetype blank = text.indexOf(u' ');
            if (blank >= 0)
                text[blank] = u'T';
        }
        const std::optional<QDateTime> parsed = parseIsoDateTime(text);
        return parsed && parsed->isValid() ? parsed : std::nullopt;
    }
    if (value.isDouble()) {
        const std::optional<qint64> seconds = JsonRead::integer(value);
        // The bound keeps the product below within 8.64e15 milliseconds either way, far inside 64
        // bits, so it can't overflow.
        if (!seconds || *seconds > 8640000000000LL || *seconds < -8640000000000LL)
            return std::nullopt;
        return QDateTime::fromMSecsSinceEpoch(*seconds * 1000).toLocalTime();
    }
    return std::nullopt;
}

} // namespace

Member Member::fromJson(const QJsonObject& json)
{
    Member m;
    m.userName = JsonRead::textOrEmpty(json.value(QStringLiteral("user_name")));
    const QString display = EcmaText::trim(JsonRead::textOrEmpty(json.value(QStringLiteral("display_name"))));
    m.displayName = display.isEmpty() ? m.userName : display;
    m.avatar = JsonStrict::text(json, QStringLiteral("avatar"));
    m.role = parseMemberRole(json.value(QStringLiteral("role")));
    m.joinedAt = joinedAtOf(json.value(QStringLiteral("joined_at")));
    // Just the number 1 means pending; 0, 2 or an absent flag gives false.
    m.isPending = JsonStrict::integer(json, QStringLiteral("is_pending")) == 1;
    return m;
}

QJsonObject Member::toJson() const
{
    return QJsonObject{{QStringLiteral("user_name"), userName},
                       {QStringLiteral("display_name"), displayName},
                       {QStringLiteral("avatar"), avatar ? QJsonValue(*avatar) : QJsonValue(QJsonValue::Null)},
                       {QStringLiteral("role"), memberRoleName(role)},
                       {QStringLiteral("joined_at"),
                        joinedAt ? QJsonValue(joinedAt->toString(Qt::ISODateWithMs)) : QJsonValue(QJsonValue::Null)},
                       {QStringLiteral("is_pending"), isPending}};
}

size_t qHash(const Member& m, size_t seed)
{
    // The has_value flags keep an absent avatar apart from an empty one and a missing date apart
    // from the epoch.
    return qHashMulti(seed, m.userName, m.displayName, m.avatar ? *m.avatar : QString(), m.avatar.has_value(), int(m.role),
                      m.joinedAt ? m.joinedAt->toMSecsSinceEpoch() : qint64(0), m.joinedAt.has_value(), m.isPending);
}
