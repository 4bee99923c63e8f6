#pragma once

#include <QString>

#include <optional>

/// The last-message preview as the sidebar shows it: a call-log line becomes its one-line
/// summary, a group-event line its text; any other text (and an absent or empty one) stays.
std::optional<QString> conversationPreview(const std::optional<QString>& preview);
