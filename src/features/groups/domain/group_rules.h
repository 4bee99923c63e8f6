#pragma once

#include "features/groups/domain/group.h"

#include <QString>
#include <QStringList>

/// The rules the group screens share: the creation limits, the summary line and the
/// server addresses they build.
namespace GroupRules {

/// At most this many members chosen when creating a group (the creator makes one more).
inline constexpr int kMaxNewGroupMembers = 49;
/// A group name has at most this many characters ...
inline constexpr int kTitleMaxLength = 40;
/// ... and, trimmed, at least this many to create a group.
inline constexpr int kTitleMinLength = 2;
/// The approval count runs from 0 to this.
inline constexpr int kMaxApprovers = 5;

/// Whether the name lets the wizard go on: at least 2 characters once trimmed.
bool titleAccepted(const QString& typed);
/// "<length>/40", counting the text as typed.
QString titleCounter(const QString& typed);

/// Ticks or unticks `name` in `selected` (kept in the order of choice); a new name joins
/// only while fewer than `cap` are chosen.
QStringList toggledSelection(const QStringList& selected, const QString& name, int cap);

/// Whether I may change the group's name and images: admins always, members when the
/// group lets them.
bool mayEditSettings(const Group& group);
/// Whether I may add members: admins always, members when the group lets them.
bool mayAddMembers(const Group& group);

/// "1 membro" or "<n> membros" (pending members included), then " · Criado por <creator>"
/// when the trimmed creator is not empty.
QString memberSummary(const Group& group);

/// The server base URL as text, without one trailing "/".
QString baseWithoutSlash(const QString& base);
/// "<base>/g/<token>", the token percent-encoded as one path segment, so that "/", "?",
/// "#" or "%" in it stay part of the token.
QString inviteLink(const QString& base, const QString& token);
/// "<base>/api/serve_group_avatar.php?id=<id>" or, for the cover, serve_group_cover.php.
QString groupImageUrl(const QString& base, qint64 conversationId, bool cover);

} // namespace GroupRules
