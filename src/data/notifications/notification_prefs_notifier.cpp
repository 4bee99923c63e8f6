/*
 * Keeps the settings in memory and in step with their stored text. Loaded text comes in through
 * applyStored() and parse(); a user's choice comes in through save(). Both go through publish(),
 * which is where the value changes and the signal is sent.
 */
#include "data/notifications/notification_prefs_notifier.h"

#include "data/storage/storage_keys.h"

#include <QJsonDocument>
#include <QJsonParseError>

NotificationPrefsNotifier::NotificationPrefsNotifier(std::shared_ptr<SecureStorageService> storage,
                                                     std::shared_ptr<CallRingtoneStore> ringtones, QObject* parent)
    : StoredSettingNotifier(std::move(storage), StorageKeys::notificationPrefs, parent)
    , m_ringtones(std::move(ringtones))
{
}

NotificationPrefs NotificationPrefsNotifier::parse(const std::optional<QString>& text)
{
    if (!text || text->isEmpty())
        return {};
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(text->toUtf8(), &error);
    if (error.error != QJsonParseError::NoError || !document.isObject())
        return {};
    try {
        return NotificationPrefs::fromJson(document.object());
    } catch (const NotificationPrefsFormatError&) {
        // One bad switch drops the whole object: {"messages": false, "calls": 1} gives the
        // default, with messages on again.
        return {};
    }
}

void NotificationPrefsNotifier::applyStored(const std::optional<QString>& text)
{
    publish(parse(text));
}

QCoro::Task<> NotificationPrefsNotifier::save(NotificationPrefs prefs)
{
    // Published before the first wait, so views need not wait for the write.
    publish(prefs);
    publishChosen();
    std::shared_ptr<CallRingtoneStore> ringtones = m_ringtones; // outlives this notifier if need be
    co_await store(prefs.toJsonText());
    // An unset sound is still handed over, as none.
    std::optional<QString> callUri;
    if (prefs.callSound)
        callUri = prefs.callSound->uri;
    std::optional<QString> videoUri;
    if (prefs.videoSound)
        videoUri = prefs.videoSound->uri;
    co_await ringtones->mirror(callUri, videoUri);
}

void NotificationPrefsNotifier::publish(const NotificationPrefs& prefs)
{
    if (prefs == m_value)
        return;
    m_value = prefs;
    emit valueChanged();
}
