#pragma once

#include "app/theme_mode.h"
#include "data/settings/stored_setting_notifier.h"

/// The user's theme mode, stored under "theme_mode" as "light", "dark" or "system".
class ThemeModeNotifier : public StoredSettingNotifier {
    Q_OBJECT
    Q_PROPERTY(ThemeModes::ThemeMode value READ value NOTIFY valueChanged)

public:
    ThemeModeNotifier(std::shared_ptr<SecureStorageService> storage, QObject* parent = nullptr);

    /// The published mode: system until the stored one is read, or when that failed.
    ThemeMode value() const { return m_value; }

    /// Publishes the mode at once, then stores it. A failed write fails the call and
    /// leaves the new mode published for this run.
    QCoro::Task<> set(ThemeMode mode);

    /// "light" and "dark" (exactly, lower case) give those modes; anything else, absent
    /// included, gives system.
    static ThemeMode parse(const std::optional<QString>& text);
    static QString format(ThemeMode mode);

protected:
    void applyStored(const std::optional<QString>& text) override;

private:
    void publish(ThemeMode mode);

    ThemeMode m_value = ThemeMode::System;
};
