/*
 * Converts the notification settings to and from JSON and makes changed copies of them. The key
 * constants serve both directions, so what toJson() writes fromJson() finds again. Reading is
 * strict for switches, where a wrong type throws, and lenient for sounds, where a wrong type means
 * no sound.
 */
#include "data/notifications/notification_prefs.h"

namespace {

const QLatin1String kMessages("messages");
const QLatin1String kGroupMessages("group_messages");
const QLatin1String kCalls("calls");
const QLatin1String kVideoCalls("video_calls");
const QLatin1String kMessageSound("message_sound");
const QLatin1String kGroupSound("group_sound");
const QLatin1String kCallSound("call_sound");
const QLatin1String kVideoSound("video_sound");

// Missing and null both mean on, so settings stored without a switch keep that notification
// enabled. The text "no" or the number 0 throws, and the message names the key.
bool readSwitch(const QJsonObject& json, QLatin1String key)
{
    const QJsonValue value = json.value(key);
    if (value.isUndefined() || value.isNull())
        return true;
    if (!value.isBool())
        throw NotificationPrefsFormatError("\"" + std::string(key.data(), size_t(key.size())) + "\" is not a boolean");
    return value.toBool();
}

std::optional<RingtoneChoice> readSound(const QJsonObject& json, QLatin1String key)
{
    // An absent key gives an undefined value, which is not an object, so it ends up as no sound
    // too.
    const QJsonValue value = json.value(key);
    if (!value.isObject())
        return std::nullopt;
    return RingtoneChoice::fromJson(value.toObject());
}

} // namespace

NotificationPrefs NotificationPrefs::copyWith(const Changes& changes) const
{
    NotificationPrefs out = *this;
    out.messages = changes.messages.value_or(messages);
    out.groupMessages = changes.groupMessages.value_or(groupMessages);
    out.calls = changes.calls.value_or(calls);
    out.videoCalls = changes.videoCalls.value_or(videoCalls);
    // value_or() needs a plain fallback, but the current sound may itself be unset, so the sounds
    // are replaced by hand.
    if (changes.messageSound)
        out.messageSound = changes.messageSound;
    if (changes.groupSound)
        out.groupSound = changes.groupSound;
    if (changes.callSound)
        out.callSound = changes.callSound;
    if (changes.videoSound)
        out.videoSound = changes.videoSound;
    return out;
}

OrderedJsonMembers NotificationPrefs::toJson() const
{
    // Switches are written even at their default; unset sounds are left out below, which reads
    // back as none.
    OrderedJsonMembers json{{kMessages, messages}, {kGroupMessages, groupMessages}, {kCalls, calls}, {kVideoCalls, videoCalls}};
    if (messageSound)
        json.append({kMessageSound, messageSound->toJson()});
    if (groupSound)
        json.append({kGroupSound, groupSound->toJson()});
    if (callSound)
        json.append({kCallSound, callSound->toJson()});
    if (videoSound)
        json.append({kVideoSound, videoSound->toJson()});
    return json;
}

QString NotificationPrefs::toJsonText() const
{
    return QString::fromUtf8(orderedJsonObject(toJson()));
}

NotificationPrefs NotificationPrefs::fromJson(const QJsonObject& json)
{
    NotificationPrefs prefs;
    prefs.messages = readSwitch(json, kMessages);
    prefs.groupMessages = readSwitch(json, kGroupMessages);
    prefs.calls = readSwitch(json, kCalls);
    prefs.videoCalls = readSwitch(json, kVideoCalls);
    prefs.messageSound = readSound(json, kMessageSound);
    prefs.groupSound = readSound(json, kGroupSound);
    prefs.callSound = readSound(json, kCallSound);
    prefs.videoSound = readSound(json, kVideoSound);
    return prefs;
}
