/*
 * Answers permission questions by checking whether the service or device is there, without asking
 * the user. status gives granted when the notification service owns its bus name or the media
 * plugin reports the device, and denied otherwise. request and openAppSettings finish with nothing
 * done, so neither changes a later status. howToChange checks nothing itself: it picks the user's
 * hint from the permission and status it is handed.
 */
#include "platform/permissions/desktop_runtime_permissions.h"

#include "platform/camera/camera_sources.h"
#include "platform/media/media_capture_engine.h"

#include <QCoro/QCoroDBus>
#include <QDBusMessage>
#include <QDBusPendingCall>

#include <exception>

namespace {

// Whether the machine has the input device, asked of the media plugin (loaded by the first
// question); without the plugin there is none to use. A camera named by KOVA_CAMERA_SOURCE
// exists, as it does for the camera page.
bool inputPresent(RuntimePermission permission)
{
    // Tested before the plugin is touched, so an overridden camera counts as present even when the
    // plugin cannot be loaded. The microphone has no such override here.
    if (permission == RuntimePermission::camera && CameraSources::cameraOverridden())
        return true;
    try {
        MediaCaptureEngine& engine = mediaCaptureEngine();
        return permission == RuntimePermission::camera ? engine.hasVideoInput() : engine.hasAudioInput();
    } catch (const std::exception&) {
        // Covers a plugin that does not load as well as a device query that throws, so status
        // reports denied instead of failing.
        return false;
    }
}

} // namespace

DesktopRuntimePermissions::DesktopRuntimePermissions(QDBusConnection bus)
    : m_bus(std::move(bus))
{
}

QCoro::Task<bool> DesktopRuntimePermissions::notificationServicePresent()
{
    if (!m_bus.isConnected())
        co_return false;
    // Asks the bus itself who owns the name instead of calling the service. A service that the bus
    // could start but that is not running yet has no owner and counts as absent.
    QDBusMessage call = QDBusMessage::createMethodCall(QStringLiteral("org.freedesktop.DBus"),
                                                       QStringLiteral("/org/freedesktop/DBus"),
                                                       QStringLiteral("org.freedesktop.DBus"), QStringLiteral("NameHasOwner"));
    call << QStringLiteral("org.freedesktop.Notifications");
    const QDBusPendingCall pending = m_bus.asyncCall(call);
    const QDBusMessage reply = co_await pending;
    // An error reply, or one without arguments, counts as no service; the emptiness test must come
    // before constFirst().
    co_return reply.type() == QDBusMessage::ReplyMessage && !reply.arguments().isEmpty()
        && reply.arguments().constFirst().toBool();
}

QCoro::Task<PermissionStatus> DesktopRuntimePermissions::status(RuntimePermission permission)
{
    // Starts as absent, so a value that no case handles comes out as denied.
    bool present = false;
    switch (permission) {
    case RuntimePermission::notification: {
        auto asking = notificationServicePresent();
        present = co_await asking;
        break;
    }
    case RuntimePermission::camera:
    case RuntimePermission::microphone:
        // Nothing is awaited in this branch: the first such question loads the plugin within the
        // call, and the caller waits for it.
        present = inputPresent(permission);
        break;
    }
    co_return present ? PermissionStatus::granted : PermissionStatus::denied;
}

QCoro::Task<> DesktopRuntimePermissions::request(QList<RuntimePermission>)
{
    // Without a co_return this would not be a coroutine and would have no task to give back.
    co_return;
}

QCoro::Task<> DesktopRuntimePermissions::openAppSettings()
{
    co_return;
}

QString DesktopRuntimePermissions::howToChange(RuntimePermission permission, PermissionStatus status) const
{
    // Any status other than granted gets the text about a missing service or device, which also
    // tells the user how to check again.
    const bool granted = status == PermissionStatus::granted;
    switch (permission) {
    case RuntimePermission::notification:
        return granted ? QStringLiteral("Para silenciar os avisos, use a página Notificações das configurações.")
                       : QStringLiteral("Nenhum serviço de notificações encontrado. Ative as notificações da área de "
                                        "trabalho no sistema e puxe a lista para baixo para verificar de novo.");
    case RuntimePermission::camera:
        return granted ? QStringLiteral("O acesso à câmera é controlado pelo sistema, não por este aplicativo.")
                       : QStringLiteral("Nenhuma câmera encontrada. Conecte uma câmera e puxe a lista para baixo para "
                                        "verificar de novo.");
    case RuntimePermission::microphone:
        return granted ? QStringLiteral("O acesso ao microfone é controlado pelo sistema, não por este aplicativo.")
                       : QStringLiteral("Nenhum microfone encontrado. Conecte um microfone e puxe a lista para baixo "
                                        "para verificar de novo.");
    }
    // Reached only by a value outside the cases above, for which there is no hint.
    return QString();
}
