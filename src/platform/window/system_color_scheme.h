#pragma once

#include <QDBusConnection>
#include <QObject>
#include <QVariant>

class QDBusPendingCallWatcher;
class QDBusVariant;

/// Whether the desktop prefers a dark look, as the desktop portal's "color-scheme"
/// setting (group "org.freedesktop.appearance") says: 1 is dark; 2 (light), 0 (no
/// preference), an unreadable value and a desktop without the portal all count as light.
/// It reads the setting once without blocking and then follows its changes.
class SystemColorScheme : public QObject {
    Q_OBJECT
public:
    explicit SystemColorScheme(QDBusConnection bus = QDBusConnection::sessionBus(), QObject* parent = nullptr);

    /// Reads the current value and starts following changes. Later calls do nothing.
    void start();

    bool prefersDark() const { return m_dark; }

    /// The portal's value, possibly wrapped in D-Bus variants: true only for the number 1.
    static bool isDarkValue(const QVariant& value);

signals:
    void prefersDarkChanged(bool dark);

private slots:
    void onSettingChanged(const QString& group, const QString& key, const QDBusVariant& value);

private:
    void onReadFinished(QDBusPendingCallWatcher* watcher);
    void apply(bool dark);

    QDBusConnection m_bus;
    bool m_started = false;
    bool m_changed = false; // a change arrived; a slower first read must not undo it
    bool m_dark = false;
};
