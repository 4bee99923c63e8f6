#pragma once

#include <QString>

#include <optional>

// The server's address of a user's profile picture:
// "<server base>/api/serve_avatar.php?user=<name>", the name form-encoded (unreserved
// characters kept, a blank as "+", everything else percent-encoded). No name, no address.
std::optional<QString> avatarAddress(const QString& serverBase, const QString& userName);
