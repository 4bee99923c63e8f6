#pragma once

#include <QObject>
#include <QQmlParserStatus>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

#include <QCoro/QCoroTask>

#include <memory>

class NotificationPrefsNotifier;
class RingtonePicker;
struct NotificationPrefs;

/// The notification settings page: four kinds of notice, each with its switch and its sound.
class NotificationSettingsViewModel : public QObject, public QQmlParserStatus {
    Q_OBJECT
    QML_ELEMENT
    Q_INTERFACES(QQmlParserStatus)

    /// One entry per kind, in the order message, group, call, video:
    /// {key, title, subtitle, glyph, on, soundText}.
    Q_PROPERTY(QVariantList rows READ rows NOTIFY changed)

public:
    explicit NotificationSettingsViewModel(QObject* parent = nullptr);
    ~NotificationSettingsViewModel() override;

    QVariantList rows() const;

    /// Switches one kind on or off, keeping every other flag and sound.
    Q_INVOKABLE void setEnabled(int slot, bool on);
    /// Asks the system's sound picker for the slot's sound; nothing chosen changes nothing.
    Q_INVOKABLE void pickSound(int slot);

    /// "Padrão" without a choice, "Silêncio" for a choice without a sound, else its title.
    static QString soundText(const NotificationPrefs& prefs, int slot);
    /// The preferences with one flag changed.
    static NotificationPrefs withFlag(const NotificationPrefs& prefs, int slot, bool on);

    void classBegin() override {}
    void componentComplete() override;

signals:
    void changed();

private:
    QCoro::Task<> runPick(int slot);

    std::shared_ptr<NotificationPrefsNotifier> m_prefs;
    std::shared_ptr<RingtonePicker> m_picker;
};
