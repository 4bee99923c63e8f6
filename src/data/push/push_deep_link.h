#pragma once

#include <QString>

#include <optional>

/// Where a tapped push notification leads: a group, a direct conversation or a call.
struct PushDeepLink {
    std::optional<qint64> groupId;
    std::optional<QString> chatUser;
    std::optional<QString> callId;
    /// "incoming" or "active".
    std::optional<QString> callIntent;

    /// "PushDeepLink(groupId: <g>, chatUser: <c>, callId: <id>, callIntent: <i>)", "null"
    /// for what is absent.
    QString toString() const;

    friend bool operator==(const PushDeepLink&, const PushDeepLink&) = default;
};
