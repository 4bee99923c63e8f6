/*
 * Keeps the theme mode and converts it to and from its stored text. A stored value comes in
 * through applyStored and a choice through set, and both go through publish, which signals only
 * real changes.
 */
#include "app/theme_mode_notifier.h"

#include "data/storage/storage_keys.h"

ThemeModeNotifier::ThemeModeNotifier(std::shared_ptr<SecureStorageService> storage, QObject* parent)
    : StoredSettingNotifier(std::move(storage), StorageKeys::themeMode, parent)
{
}

QCoro::Task<> ThemeModeNotifier::set(ThemeMode mode)
{
    // Published before the write is awaited, so the interface does not wait for storage.
    publish(mode);
    publishChosen();
    co_await store(format(mode));
}

ThemeMode ThemeModeNotifier::parse(const std::optional<QString>& text)
{
    // An absent text equals neither literal and so falls through to System.
    if (text == QLatin1String("light"))
        return ThemeMode::Light;
    if (text == QLatin1String("dark"))
        return ThemeMode::Dark;
    return ThemeMode::System;
}

QString ThemeModeNotifier::format(ThemeMode mode)
{
    switch (mode) {
    case ThemeMode::Light:
        return QStringLiteral("light");
    case ThemeMode::Dark:
        return QStringLiteral("dark");
    case ThemeMode::System:
        break;
    }
    return QStringLiteral("system");
}

void ThemeModeNotifier::applyStored(const std::optional<QString>& text)
{
    publish(parse(text));
}

void ThemeModeNotifier::publish(ThemeMode mode)
{
    if (mode == m_value)
        return;
    m_value = mode;
    emit valueChanged();
}
