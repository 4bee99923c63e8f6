#pragma once

#include "core/json/ordered_json.h"
#include "data/notifications/ringtone_choice.h"

#include <QJsonObject>
#include <QString>

#include <optional>
#include <stdexcept>

/// A stored notification settings object that cannot be read (a switch that is not a
/// boolean).
class NotificationPrefsFormatError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

/// The user's notification settings: four switches and four optional sounds. The default
/// has every switch on and no sound.
struct NotificationPrefs {
    bool messages = true;
    bool groupMessages = true;
    bool calls = true;
    bool videoCalls = true;
    std::optional<RingtoneChoice> messageSound;
    std::optional<RingtoneChoice> groupSound;
    std::optional<RingtoneChoice> callSound;
    std::optional<RingtoneChoice> videoSound;

    /// The fields to replace in copyWith; a field left out keeps its value (so a sound
    /// cannot be cleared this way). `prefs.copyWith({.groupMessages = false})`.
    struct Changes {
        std::optional<bool> messages;
        std::optional<bool> groupMessages;
        std::optional<bool> calls;
        std::optional<bool> videoCalls;
        std::optional<RingtoneChoice> messageSound;
        std::optional<RingtoneChoice> groupSound;
        std::optional<RingtoneChoice> callSound;
        std::optional<RingtoneChoice> videoSound;
    };
    NotificationPrefs copyWith(const Changes& changes) const;

    /// "messages", "group_messages", "calls", "video_calls" as booleans, then
    /// "message_sound", "group_sound", "call_sound", "video_sound" for the sounds that are set,
    /// in this order.
    OrderedJsonMembers toJson() const;
    /// toJson() as compact text.
    QString toJsonText() const;
    /// A switch is its boolean, and on when absent or null; any other type throws
    /// NotificationPrefsFormatError. A sound that is not an object is none.
    static NotificationPrefs fromJson(const QJsonObject& json);

    friend bool operator==(const NotificationPrefs&, const NotificationPrefs&) = default;
};
