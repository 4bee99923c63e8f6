/*
 * Small rules for the group screens: checking the title, choosing members, deciding who may do
 * what, and building texts and addresses. Each function works only from its arguments and changes
 * nothing, so they can be called in any order.
 */
#include "features/groups/domain/group_rules.h"

#include <QUrl>

namespace GroupRules {

bool titleAccepted(const QString& typed)
{
    // Spaces at the ends do not count towards the minimum, whereas `titleCounter` counts the text
    // as typed: " ab " is 2 here and 4 there.
    return typed.trimmed().size() >= kTitleMinLength;
}

QString titleCounter(const QString& typed)
{
    return QStringLiteral("%1/%2").arg(typed.size()).arg(kTitleMaxLength);
}

QStringList toggledSelection(const QStringList& selected, const QString& name, int cap)
{
    QStringList next = selected;
    // Removal comes before the cap, so a name can still be taken out of a full selection. With a
    // cap of 2 and [a, b], toggling "a" gives [b] and toggling "c" changes nothing.
    if (next.removeAll(name) > 0)
        return next;
    if (next.size() < cap)
        next << name;
    return next;
}

bool mayEditSettings(const Group& group)
{
    // An admin may edit whatever the flags say; the permission matters only for the other roles.
    return group.myRole == MemberRole::Admin || group.permissions.canEditGroupSettings;
}

bool mayAddMembers(const Group& group)
{
    return group.myRole == MemberRole::Admin || group.permissions.canAddMembers;
}

QString memberSummary(const Group& group)
{
    const qsizetype n = group.members.size();
    // Only exactly one member takes the singular; an empty list reads "0 membros".
    QString summary = n == 1 ? QStringLiteral("1 membro") : QStringLiteral("%1 membros").arg(n);
    const QString creator = group.createdBy.trimmed();
    if (!creator.isEmpty())
        summary += QStringLiteral(" · Criado por ") + creator;
    return summary;
}

QString baseWithoutSlash(const QString& base)
{
    // Takes off one slash at most, so that the paths added by the callers, which begin with "/",
    // do not double it.
    return base.endsWith(QLatin1Char('/')) ? base.chopped(1) : base;
}

QString inviteLink(const QString& base, const QString& token)
{
    // The token is percent-encoded so that it stays a single path segment: "a/b" becomes "a%2Fb".
    return baseWithoutSlash(base) + QStringLiteral("/g/") + QString::fromLatin1(QUrl::toPercentEncoding(token));
}

QString groupImageUrl(const QString& base, qint64 conversationId, bool cover)
{
    return baseWithoutSlash(base) + (cover ? QStringLiteral("/api/serve_group_cover.php?id=") : QStringLiteral("/api/serve_group_avatar.php?id="))
        + QString::number(conversationId);
}

} // namespace GroupRules
