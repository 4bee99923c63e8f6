#pragma once

#include "features/contacts/domain/contact.h"

#include <QJsonObject>
#include <QString>

#include <functional>
#include <optional>

/// Gives the avatar address of a user from the row's "avatar" value and the user name.
using AvatarFunction = std::function<std::optional<QString>(const QJsonValue& avatar, const QString& username)>;

/// A request the user sent, as a pending contact: the other user from "target", else
/// "contact_name", else "contact", else "name"; the note from "message", else
/// "request_message", else "note". Text keys must hold texts and "id" a number, or the
/// row is unreadable (JsonTypeError).
Contact contactFromSentRequestRow(const QJsonObject& row, const AvatarFunction& avatar);
