/*
 * Converts loosely typed reply values into the cover address, flags and last-seen time that
 * Profile::fromJson stores. A blank cover or a time that is not text ends as none, and a flag of
 * an unexpected kind as false. The bot-name test works on the user name alone.
 */
#include "features/profile/domain/profile_rules.h"

#include "core/json/json_read.h"
#include "core/text/ecma_text.h"
#include "core/time/iso_date_time.h"

#include <QUrl>

namespace ProfileRules {

QString baseWithoutSlash(const QString& base)
{
    return base.endsWith(QLatin1Char('/')) ? base.chopped(1) : base;
}

std::optional<QString> absoluteCover(const QJsonValue& value, const QString& base)
{
    const std::optional<QString> textForm = JsonRead::text(value);
    if (!textForm)
        return std::nullopt;
    QString cover = EcmaText::trim(*textForm);
    if (cover.isEmpty())
        return std::nullopt;
    if (cover.startsWith(QLatin1String("http://")) || cover.startsWith(QLatin1String("https://")))
        return cover;
    const QString root = baseWithoutSlash(base);
    // The leading slash goes first, so both spellings meet the same test: "/uploads/a.jpg" gives
    // "<base>/uploads/a.jpg", while "a.jpg" gives "<base>/uploads/profile_covers/a.jpg".
    if (cover.startsWith(QLatin1Char('/')))
        cover.remove(0, 1);
    if (cover.startsWith(QLatin1String("uploads/")))
        return root + QLatin1Char('/') + cover;
    return root + QStringLiteral("/uploads/profile_covers/") + cover;
}

bool parseBool(const QJsonValue& value)
{
    if (value.isBool())
        return value.toBool();
    if (value.isDouble())
        return value.toDouble() != 0;
    if (value.isString()) {
        const QString text = value.toString();
        return text == QLatin1String("1") || text.toLower() == QLatin1String("true");
    }
    return false;
}

std::optional<QDateTime> parseTs(const QJsonValue& value)
{
    if (!value.isString())
        return std::nullopt;
    QString text = value.toString();
    if (text.isEmpty())
        return std::nullopt;
    if (!text.contains(QLatin1Char('T'))) {
        // Just the first blank is replaced; a later one, such as one before a zone, reaches the
        // parser unchanged.
        const qsizetype blank = text.indexOf(QLatin1Char(' '));
        if (blank >= 0)
            text[blank] = QLatin1Char('T');
    }
    return parseIsoDateTime(text);
}

} // namespace ProfileRules

#include <QRegularExpression>

bool ProfileRules::isBotAccount(const QString& username)
{
    // Compiled on the first call and then reused. "qb12_x" matches; "qb_x" does not, as at least
    // one digit is needed.
    static const QRegularExpression botNamePattern(QStringLiteral("^qb\\d+_"));
    return botNamePattern.match(username).hasMatch();
}
