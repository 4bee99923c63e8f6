#pragma once

#include <QString>

// Every key of the private settings store, in one place so that no two owners collide.
// The owner of a key fixes its value form, parsing and default. Keys whose value is a
// JSON document end in "_v1".
namespace StorageKeys {

/// JSON object of the signed-in user.
inline const QString sessionUser = QStringLiteral("session_user_v1");
/// User name of the last successful sign-in.
inline const QString lastUsername = QStringLiteral("last_username");
/// "light", "dark" or "system".
inline const QString themeMode = QStringLiteral("theme_mode");
/// Decimal text of the text scale, 0.8 to 1.4.
inline const QString fontScale = QStringLiteral("font_scale");
/// Whole number of logical pixels, 280 to 760.
inline const QString sidebarWidth = QStringLiteral("sidebar_width");
/// JSON object with "image", "audio", "file": "always", "wifiOnly" or "never".
inline const QString downloadPolicy = QStringLiteral("download_policy_v1");
/// JSON object of the notification settings.
inline const QString notificationPrefs = QStringLiteral("notification_prefs_v1");
/// Whole number of months: 1, 2, 3, 6 or 12.
inline const QString syncWindowMonths = QStringLiteral("sync_window_months");
/// Whole number, 5 to 200.
inline const QString chatPageSize = QStringLiteral("chat_page_size");
/// JSON object from user name to that contact's nickname record.
inline const QString contactNicknames = QStringLiteral("contact_nicknames_v1");
/// JSON array of the emoji picked last, newest first (at most 28).
inline const QString emojiRecents = QStringLiteral("emoji_recents_v1");
/// The push device token.
inline const QString fcmDeviceToken = QStringLiteral("fcm_device_token");

} // namespace StorageKeys
