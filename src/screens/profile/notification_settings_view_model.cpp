/*
 * Turns the stored notification preferences into four rows for QML and writes single edits back. A
 * slot number from 0 to 3 ties it together: the same order holds in the row texts, the flag and
 * sound lookups and the edits. Edits go through a copy of the current preferences with one field
 * changed, then through the notifier's save. The page is not updated by the edit itself but by the
 * notifier's signals, which componentComplete() forwards as changed().
 */
#include "screens/profile/notification_settings_view_model.h"

#include "core/async/detached.h"
#include "core/providers/qml_services.h"
#include "data/notifications/notification_prefs_notifier.h"
#include "data/notifications/notification_prefs_provider.h"
#include "data/notifications/ringtone_picker.h"

#include <QPointer>
#include <QVariantMap>

namespace {

constexpr int kNotificationSlots = 4;

const std::optional<RingtoneChoice>& notificationSlotSound(const NotificationPrefs& prefs, int slot)
{
    // Slot 3 is the default branch here and in the other switches, so callers must check the range
    // first.
    switch (slot) {
    case 0: return prefs.messageSound;
    case 1: return prefs.groupSound;
    case 2: return prefs.callSound;
    default: return prefs.videoSound;
    }
}

bool notificationSlotFlag(const NotificationPrefs& prefs, int slot)
{
    switch (slot) {
    case 0: return prefs.messages;
    case 1: return prefs.groupMessages;
    case 2: return prefs.calls;
    default: return prefs.videoCalls;
    }
}

} // namespace

NotificationSettingsViewModel::NotificationSettingsViewModel(QObject* parent)
    : QObject(parent)
{
}

NotificationSettingsViewModel::~NotificationSettingsViewModel() = default;

void NotificationSettingsViewModel::componentComplete()
{
    ProviderContainer* container = QmlServices::container(this);
    if (!container)
        return;
    m_prefs = container->read(notificationPrefsProvider);
    m_picker = container->read(ringtonePickerProvider);
    // Both signals are needed because rows() depends on the loading status as well as on the
    // value.
    connect(m_prefs.get(), &StoredSettingNotifier::valueChanged, this, &NotificationSettingsViewModel::changed);
    connect(m_prefs.get(), &StoredSettingNotifier::statusChanged, this, &NotificationSettingsViewModel::changed);
    // Bindings may have read rows() before the notifier was attached and got the defaults; this
    // makes them read again.
    emit changed();
}

QString NotificationSettingsViewModel::soundText(const NotificationPrefs& prefs, int slot)
{
    const std::optional<RingtoneChoice>& sound = notificationSlotSound(prefs, slot);
    if (!sound)
        return QStringLiteral("Padrão");
    // A choice with an empty URI means silence, which differs from no choice at all.
    if (sound->uri.isEmpty())
        return QStringLiteral("Silêncio");
    return sound->title;
}

NotificationPrefs NotificationSettingsViewModel::withFlag(const NotificationPrefs& prefs, int slot, bool on)
{
    // Only the field set here is changed by the copy; for slot 1 that is groupMessages.
    NotificationPrefs::Changes changes;
    switch (slot) {
    case 0: changes.messages = on; break;
    case 1: changes.groupMessages = on; break;
    case 2: changes.calls = on; break;
    default: changes.videoCalls = on; break;
    }
    return prefs.copyWith(changes);
}

QVariantList NotificationSettingsViewModel::rows() const
{
    // These four arrays are indexed by slot, so each needs kNotificationSlots entries in the order
    // of the switches above.
    static const char* const keys[] = {"messages", "groups", "calls", "video"};
    static const char* const titles[] = {"Mensagens", "Mensagens de grupo", "Ligações", "Videochamadas"};
    static const char* const subtitles[] = {"Avisos de novas mensagens diretas", "Avisos de novas mensagens em grupos",
                                            "Avisos de chamadas de voz recebidas", "Avisos de chamadas de vídeo recebidas"};
    static const char16_t* const glyphs[] = {u"\ue0b7", u"\uf233", u"\ue0b0", u"\ue04b"};
    // Until the stored preferences are read: every kind on, every sound "Padrão".
    const NotificationPrefs prefs = m_prefs && !m_prefs->isLoading() ? m_prefs->value() : NotificationPrefs{};
    QVariantList list;
    for (int slot = 0; slot < kNotificationSlots; ++slot) {
        list << QVariantMap{
            {QStringLiteral("key"), QString::fromLatin1(keys[slot])},
            {QStringLiteral("title"), QString::fromUtf8(titles[slot])},
            {QStringLiteral("subtitle"), QString::fromUtf8(subtitles[slot])},
            {QStringLiteral("glyph"), QString::fromUtf16(glyphs[slot])},
            {QStringLiteral("on"), notificationSlotFlag(prefs, slot)},
            {QStringLiteral("soundText"), soundText(prefs, slot)},
        };
    }
    return list;
}

void NotificationSettingsViewModel::setEnabled(int slot, bool on)
{
    // Without the range check a slot such as 7 would fall into the default branch and change the
    // video flag.
    if (!m_prefs || slot < 0 || slot >= kNotificationSlots)
        return;
    detached(m_prefs->save(withFlag(m_prefs->value(), slot, on)), QStringLiteral("[notificações] salvar"));
}

void NotificationSettingsViewModel::pickSound(int slot)
{
    if (!m_prefs || !m_picker || slot < 0 || slot >= kNotificationSlots)
        return;
    detached(runPick(slot), QStringLiteral("[notificações] toque"));
}

QCoro::Task<> NotificationSettingsViewModel::runPick(int slot)
{
    QPointer<NotificationSettingsViewModel> self(this);
    // The shared pointers keep the notifier and the picker alive while the picker is open. After
    // the co_await only locals are used, so a choice is still saved if the page has closed.
    const std::shared_ptr<NotificationPrefsNotifier> prefs = m_prefs;
    const std::shared_ptr<RingtonePicker> picker = m_picker;
    const std::optional<RingtoneChoice>& current = notificationSlotSound(prefs->value(), slot);
    // Copied before the suspension. An engaged but empty URI tells the picker that silence is
    // chosen, while nullopt stands for no choice.
    const std::optional<QString> currentUri = current ? std::optional<QString>(current->uri) : std::nullopt;
    // Slots 2 and 3 are the two call kinds and take ringtones; 0 and 1 take notification sounds.
    const RingtoneKind kind = slot >= 2 ? RingtoneKind::ringtone : RingtoneKind::notification;
    auto picking = picker->pick(currentUri, kind);
    const std::optional<RingtoneChoice> chosen = co_await picking;
    if (!chosen)
        co_return;
    NotificationPrefs::Changes changes;
    switch (slot) {
    case 0: changes.messageSound = *chosen; break;
    case 1: changes.groupSound = *chosen; break;
    case 2: changes.callSound = *chosen; break;
    default: changes.videoSound = *chosen; break;
    }
    // The preferences are read afresh after the picker answers, so a switch flipped in the
    // meantime is not overwritten with its earlier state.
    auto saving = prefs->save(prefs->value().copyWith(changes));
    co_await saving;
}
