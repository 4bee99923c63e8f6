/*
 * Works out which actions a member's row offers from the viewer's role, the group's permissions
 * and the member's state, and gives an action its label, wire word and destructive flag. The list
 * is built by appending in menu order, so moving a block changes what the user sees. Nothing is
 * stored between calls; the admin count is taken afresh from the member list.
 */
#include "features/groups/domain/member_actions.h"

int groupAdminCount(const Group& group)
{
    int admins = 0;
    for (const Member& member : group.members)
        admins += member.role == MemberRole::Admin && !member.isPending;
    return admins;
}

QList<MemberAction> memberActionsFor(const Group& group, const Member& member, const QString& me,
                                     const QSet<QString>& contactNamesLower)
{
    QList<MemberAction> actions;
    // An empty `me` matches no row, not even that of a member without a user name.
    const bool own = !me.isEmpty() && me.toLower() == member.userName.toLower();
    const bool amAdmin = group.myRole == MemberRole::Admin;
    if (!own && !member.userName.isEmpty() && !contactNamesLower.contains(member.userName.toLower()))
        actions << MemberAction::AddContact;
    if (amAdmin && !member.isPending) {
        // With two admins of whom one is pending the count is 1, so the active one isn't offered
        // Demote and the group keeps an admin.
        if (member.role == MemberRole::Member)
            actions << MemberAction::Promote;
        else if (groupAdminCount(group) > 1)
            actions << MemberAction::Demote;
    }
    if (amAdmin && member.isPending)
        actions << MemberAction::Approve << MemberAction::Reject;
    // Must stay ahead of the Remove test, which checks neither condition itself; an admin's own
    // row may already hold Demote here.
    if (own || member.isPending)
        return actions;
    if (amAdmin || (group.permissions.canRemoveMembers && member.role == MemberRole::Member))
        actions << MemberAction::Remove;
    return actions;
}

QString memberActionLabel(MemberAction action)
{
    switch (action) {
    case MemberAction::AddContact:
        return QStringLiteral("Adicionar aos contatos");
    case MemberAction::Promote:
        return QStringLiteral("Promover a admin");
    case MemberAction::Demote:
        return QStringLiteral("Rebaixar a membro");
    case MemberAction::Approve:
        return QStringLiteral("Aprovar entrada");
    case MemberAction::Reject:
        return QStringLiteral("Rejeitar entrada");
    case MemberAction::Remove:
        return QStringLiteral("Remover do grupo");
    }
    // Reached just for a value outside the enum.
    return {};
}

QString memberActionName(MemberAction action)
{
    switch (action) {
    case MemberAction::AddContact:
        return QStringLiteral("addContact");
    case MemberAction::Promote:
        return QStringLiteral("promote");
    case MemberAction::Demote:
        return QStringLiteral("demote");
    case MemberAction::Approve:
        return QStringLiteral("approve");
    case MemberAction::Reject:
        return QStringLiteral("reject");
    case MemberAction::Remove:
        return QStringLiteral("remove");
    }
    return {};
}

bool memberActionIsDestructive(MemberAction action)
{
    return action == MemberAction::Reject || action == MemberAction::Remove;
}
