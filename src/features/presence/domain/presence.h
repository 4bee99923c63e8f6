#pragma once

#include <QDateTime>
#include <QJsonObject>
#include <QString>

#include <optional>

/// Whether a contact is online, and when the contact was last active.
struct Presence {
    QString contact; // always the user name that was asked for
    bool online = false;
    std::optional<QDateTime> lastSeen; // local time

    /// Reads "online" (true, 1, "1" or any value whose text is "true" in any case) and
    /// "last_seen" (an ISO-8601 text, its first blank read as "T" when it has no "T", local
    /// time unless it carries a zone; or a number of seconds since the epoch) of a reply or
    /// event. Anything unreadable counts as offline without a last-seen time.
    static Presence fromJson(const QString& contact, const QJsonObject& json);

    friend bool operator==(const Presence&, const Presence&) = default;
};
