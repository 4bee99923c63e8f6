#include "platform/permissions/desktop_runtime_permissions.h"

#include <QCoro/QCoroDBus>
#include <QDBusMessage>
#include <QDBusPendingCall>
#include <QAudioDevice>
#include <QCameraDevice>
#include <QMediaDevices>

DesktopRuntimePermissions::DesktopRuntimePermissions(QDBusConnection bus)
    : m_bus(std::move(bus))
{
}

QCoro::Task<bool> DesktopRuntimePermissions::notificationServicePresent()
{
    if (!m_bus.isConnected())
        co_return false;
    QDBusMessage call = QDBusMessage::createMethodCall(QStringLiteral("org.freedesktop.DBus"),
                                                       QStringLiteral("/org/freedesktop/DBus"),
                                                       QStringLiteral("org.freedesktop.DBus"), QStringLiteral("NameHasOwner"));
    call << QStringLiteral("org.freedesktop.Notifications");
    const QDBusPendingCall pending = m_bus.asyncCall(call);
    const QDBusMessage reply = co_await pending;
    co_return reply.type() == QDBusMessage::ReplyMessage && !reply.arguments().isEmpty()
        && reply.arguments().constFirst().toBool();
}

QCoro::Task<PermissionStatus> DesktopRuntimePermissions::status(RuntimePermission permission)
{
    bool present = false;
    switch (permission) {
    case RuntimePermission::notification: {
        auto asking = notificationServicePresent();
        present = co_await asking;
        break;
    }
    case RuntimePermission::camera:
        present = !QMediaDevices::videoInputs().isEmpty();
        break;
    case RuntimePermission::microphone:
        present = !QMediaDevices::audioInputs().isEmpty();
        break;
    }
    co_return present ? PermissionStatus::granted : PermissionStatus::denied;
}

QCoro::Task<> DesktopRuntimePermissions::request(QList<RuntimePermission>)
{
    co_return;
}

QCoro::Task<> DesktopRuntimePermissions::openAppSettings()
{
    co_return;
}
