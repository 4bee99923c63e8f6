#pragma once

#include "platform/notifications/desktop_notifier.h"

#include <QDBusConnection>
#include <QHash>
#include <QStringList>

#include <deque>
#include <optional>

// Desktop notifications through the freedesktop notification service
// ("org.freedesktop.Notifications" on the session bus). Each notification carries the
// "default" action, which the desktop invokes when the user clicks it; the click comes
// back as `activated` with the notification's payload.
//
// Title and body come from the server and from other users. They are cleaned of text
// that cannot be shown (NUL, broken UTF-16), and the body is markup-escaped for servers
// that read the body as markup, so no text is ever taken as markup or links. The
// summary is plain text for every server.
class FreedesktopNotifier final : public DesktopNotifier {
    Q_OBJECT
public:
    static constexpr const char* kService = "org.freedesktop.Notifications";
    static constexpr const char* kPath = "/org/freedesktop/Notifications";
    static constexpr const char* kInterface = "org.freedesktop.Notifications";
    /// How many shown notifications are remembered for their clicks.
    static constexpr int kRemembered = 200;

    explicit FreedesktopNotifier(QDBusConnection bus = QDBusConnection::sessionBus(), QObject* parent = nullptr);

    void setUp(const QString& appName, const QString& shortcutPolicy) override;
    QCoro::Task<> show(DesktopNotification notification) override;
    QCoro::Task<> close(QString payload) override;

    /// The program's name given to setUp; until then the application's name.
    QString appName() const;

    /// Escapes the characters that notification markup gives a meaning: &, < and >.
    static QString escapeMarkup(const QString& text);

private slots:
    void onActionInvoked(uint id, const QString& actionKey);
    void onNotificationClosed(uint id, uint reason);

private:
    QCoro::Task<QStringList> capabilities();
    void remember(uint id, const QString& payload);
    void forget(uint id);

    QDBusConnection m_bus;
    QString m_appName;
    std::optional<QStringList> m_capabilities;
    QHash<uint, QString> m_payloads;
    std::deque<uint> m_order;
};
