#pragma once

#include "data/notifications/call_ringtone_store.h"
#include "data/notifications/notification_prefs.h"
#include "data/settings/stored_setting_notifier.h"

#include <memory>

/// The user's notification settings, stored as one JSON text under "notification_prefs_v1".
/// Until the stored value is read, and when reading it failed, the value is the default.
class NotificationPrefsNotifier : public StoredSettingNotifier {
    Q_OBJECT

public:
    NotificationPrefsNotifier(std::shared_ptr<SecureStorageService> storage,
                              std::shared_ptr<CallRingtoneStore> ringtones, QObject* parent = nullptr);

    const NotificationPrefs& value() const { return m_value; }

    /// Publishes the value at once, then stores it, then hands the call sounds to the
    /// call-ringtone store. A failed write fails the call (the value stays published for
    /// this run) and skips the hand-over.
    QCoro::Task<> save(NotificationPrefs prefs);

    /// The stored text to a value: absent, empty, undecodable, not an object or with a
    /// switch that is not a boolean gives the default.
    static NotificationPrefs parse(const std::optional<QString>& text);

protected:
    void applyStored(const std::optional<QString>& text) override;

private:
    void publish(const NotificationPrefs& prefs);

    std::shared_ptr<CallRingtoneStore> m_ringtones;
    NotificationPrefs m_value;
};
