#pragma once

#include <QString>

#include <optional>

/// The user tapped a notification or one of its buttons.
struct LocalNotificationResponse {
    /// The button; none for a tap on the notification itself.
    std::optional<QString> actionId;
    /// The typed answer of a text-input button.
    std::optional<QString> input;
    std::optional<QString> payload;
};
