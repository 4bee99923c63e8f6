#pragma once

#include "features/groups/domain/group.h"
#include "features/groups/domain/member_action.h"

#include <QList>
#include <QSet>
#include <QString>

/// The number of members who are admins and not waiting for approval.
int groupAdminCount(const Group& group);

/// The actions a member row offers the signed-in user `me`, in order: add to contacts
/// (another member who is not among `contactNamesLower`), promote or demote (admins only,
/// on members not pending; demote only while another admin remains), approve and reject
/// (admins only, on pending members), and remove (admins on anyone, others with the
/// group's remove permission on regular members); the own row and pending rows never
/// offer remove. `me` matches a member's user name in any letter case.
QList<MemberAction> memberActionsFor(const Group& group, const Member& member, const QString& me,
                                     const QSet<QString>& contactNamesLower);

/// The menu label of an action ("Adicionar aos contatos", "Promover a admin"...).
QString memberActionLabel(MemberAction action);
/// The wire word of an action ("addContact", "promote", "demote", "approve", "reject", "remove").
QString memberActionName(MemberAction action);
/// True for the actions drawn in the error colour (reject, remove).
bool memberActionIsDestructive(MemberAction action);
