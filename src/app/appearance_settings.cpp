/*
 * Links QML to the stored theme mode through a notifier that is fetched from the provider
 * container once the component is complete.
 */
#include "app/appearance_settings.h"

#include "app/theme_mode_provider.h"
#include "core/async/detached.h"
#include "core/providers/qml_services.h"

AppearanceSettings::AppearanceSettings(QObject* parent)
    : QObject(parent)
{
}

AppearanceSettings::~AppearanceSettings() = default;

void AppearanceSettings::componentComplete()
{
    ProviderContainer* container = QmlServices::container(this);
    if (!container)
        return;
    m_notifier = container->read(themeModeProvider);
    connect(m_notifier.get(), &StoredSettingNotifier::valueChanged, this, &AppearanceSettings::modeChanged);
    // Bindings evaluated before this point got System, so they must read again.
    emit modeChanged();
}

int AppearanceSettings::mode() const
{
    return int(m_notifier && !m_notifier->isLoading() ? m_notifier->value() : ThemeMode::System);
}

void AppearanceSettings::setMode(int mode)
{
    // The range test relies on Light being the lowest mode and System the highest.
    if (!m_notifier || mode < int(ThemeMode::Light) || mode > int(ThemeMode::System))
        return;
    detached(m_notifier->set(ThemeMode(mode)), QStringLiteral("[settings] theme mode"));
}
