#pragma once

#include <QString>

#include <optional>

/// Whom to answer when a ringing call is declined with a message: the inviter trimmed when
/// not empty, else the caller trimmed, else the empty text.
QString callReplyTarget(const std::optional<QString>& caller, const std::optional<QString>& invitedBy);
