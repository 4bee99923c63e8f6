#pragma once

#include <QDBusConnection>
#include <QObject>
#include <QPointer>
#include <QVariant>

#include <optional>

class QDBusPendingCallWatcher;
class QDBusVariant;
class QWindow;

namespace kova::host {

/// The desktop's preferred colour scheme as the desktop portal reports it.
enum class ColorScheme {
    NoPreference,
    Dark,
    Light,
};

/// Keeps the window's title bar in the desktop's light or dark style: reads the portal's
/// "color-scheme" setting once and follows its changes. Where the desktop has no portal
/// the title bar keeps its default.
class TitleBarTheme : public QObject {
    Q_OBJECT
public:
    TitleBarTheme(QDBusConnection bus, QWindow* window, QObject* parent = nullptr);

    /// Reads the current setting (without blocking) and starts following its changes.
    void start();

    /// The last scheme applied, if any.
    std::optional<ColorScheme> current() const { return m_current; }

    /// The portal's value (1 dark, 2 light, anything else no preference), possibly wrapped
    /// in variants; nothing when it is not a number.
    static std::optional<ColorScheme> fromPortalValue(const QVariant& value);

    /// Sets the window decoration's variant where the window system has one (X11:
    /// the _GTK_THEME_VARIANT property). False where nothing can be set.
    static bool applyToWindow(QWindow* window, ColorScheme scheme);

signals:
    void applied(kova::host::ColorScheme scheme);

private slots:
    void onSettingChanged(const QString& group, const QString& key, const QDBusVariant& value);

private:
    void onReadFinished(QDBusPendingCallWatcher* watcher);
    void apply(const QVariant& value);

    QDBusConnection m_bus;
    QPointer<QWindow> m_window;
    std::optional<ColorScheme> m_current;
};

} // namespace kova::host
