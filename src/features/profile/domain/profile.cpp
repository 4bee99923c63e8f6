/*
 * Turns a decoded profile reply into a value that can be copied, compared and hashed. fromJson
 * reads the texts strictly and leaves cover, time and flags to ProfileRules, which accept several
 * kinds of value. Changes go through copyWith, which works on a copy and returns it, and the hash
 * covers the same nine fields as the defaulted equality.
 */
#include "features/profile/domain/profile.h"

#include "core/json/json_strict.h"
#include "core/text/ecma_text.h"
#include "core/user/avatar_address.h"
#include "features/profile/domain/profile_rules.h"

#include <QHashFunctions>

QString Profile::effectiveName() const
{
    const QString trimmed = displayName ? EcmaText::trim(*displayName) : QString();
    return trimmed.isEmpty() ? name : trimmed;
}

Profile Profile::copyWith(std::optional<QString> newDisplayName, std::optional<QString> newAbout,
                          std::optional<QString> newAvatarUrl, std::optional<QString> newCoverUrl) const
{
    Profile copy = *this;
    if (newDisplayName)
        copy.displayName = std::move(newDisplayName);
    if (newAbout)
        copy.about = std::move(newAbout);
    if (newAvatarUrl)
        copy.avatarUrl = std::move(newAvatarUrl);
    if (newCoverUrl)
        copy.coverUrl = std::move(newCoverUrl);
    return copy;
}

Profile Profile::fromJson(const QJsonObject& json, const QString& serverBase)
{
    Profile profile;
    profile.name = JsonStrict::text(json, QStringLiteral("name")).value_or(QStringLiteral(""));
    profile.displayName = JsonStrict::text(json, QStringLiteral("display_name"));
    profile.about = JsonStrict::text(json, QStringLiteral("about"));
    profile.notes = JsonStrict::text(json, QStringLiteral("notes"));
    // Needs the name read above: the address is built from it, not from a member of the reply.
    profile.avatarUrl = avatarAddress(serverBase, profile.name);
    profile.coverUrl = ProfileRules::absoluteCover(json.value(QStringLiteral("profile_cover")), serverBase);
    profile.lastSeen = ProfileRules::parseTs(json.value(QStringLiteral("last_seen")));
    profile.painel = ProfileRules::parseBool(json.value(QStringLiteral("painel")));
    profile.viewOnly = ProfileRules::parseBool(json.value(QStringLiteral("view_only")));
    return profile;
}

QString Profile::toString() const
{
    return QStringLiteral("Profile(%1)").arg(name);
}

size_t qHash(const Profile& p, size_t seed)
{
    // An absent text adds 0, a present one its mixed hash. The time below goes in as milliseconds
    // since the epoch because QDateTime equality compares instants, so equal profiles hash alike
    // even when their times are held in different zones.
    const auto text = [](const std::optional<QString>& t) { return t ? qHash(*t) ^ 0x9e37u : 0u; };
    return qHashMulti(seed, p.name, text(p.displayName), text(p.about), text(p.avatarUrl), text(p.coverUrl),
                      p.lastSeen ? p.lastSeen->toMSecsSinceEpoch() : qint64(-1), p.painel, p.viewOnly, text(p.notes));
}
