/*
 * Keeps the display awake by asking a D-Bus service to inhibit idling, and undoes that with
 * whatever the service handed back. `setHeld` routes to `acquire`, which tries the screen saver
 * service first and the portal second, or to `release`. A successful `acquire` fills exactly one
 * of `m_cookie` and `m_portalHandle`, and that field decides which service `release` calls.
 * Replies are awaited, so other code on the thread runs between the steps.
 */
#include "platform/power/freedesktop_screen_wake_lock.h"

#include <QCoro/QCoroDBus>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QDBusPendingCall>
#include <QVariantMap>

#include <stdexcept>

namespace {

const QString kScreenSaverService = QStringLiteral("org.freedesktop.ScreenSaver");
const QString kScreenSaverPath = QStringLiteral("/org/freedesktop/ScreenSaver");
const QString kPortalService = QStringLiteral("org.freedesktop.portal.Desktop");
const QString kPortalPath = QStringLiteral("/org/freedesktop/portal/desktop");
const QString kPortalInhibit = QStringLiteral("org.freedesktop.portal.Inhibit");
/// The portal's flag for "the session must not go idle".
constexpr uint kPortalInhibitIdle = 8;

std::runtime_error wakeLockFailure(const QDBusMessage& reply)
{
    return std::runtime_error((reply.errorName() + QStringLiteral(": ") + reply.errorMessage()).toStdString());
}

} // namespace

FreedesktopScreenWakeLock::FreedesktopScreenWakeLock(QDBusConnection bus, QString applicationName)
    : m_bus(std::move(bus))
    , m_applicationName(std::move(applicationName))
{
}

QCoro::Task<> FreedesktopScreenWakeLock::setHeld(bool held, QString reason)
{
    if (held) {
        auto acquiring = acquire(std::move(reason));
        co_await acquiring;
    } else {
        auto releasing = release();
        co_await releasing;
    }
}

QCoro::Task<> FreedesktopScreenWakeLock::acquire(QString reason)
{
    // One inhibitor at a time: a second call while the lock is held or being requested returns at
    // once and sends nothing. Otherwise the new cookie would overwrite the old one, which could
    // then no longer be released.
    if (m_cookie || m_portalHandle || m_busy)
        co_return;
    // Set before the first suspension, so that a call arriving during either wait is turned away
    // by the check above.
    m_busy = true;
    QDBusMessage call = QDBusMessage::createMethodCall(kScreenSaverService, kScreenSaverPath, kScreenSaverService,
                                                       QStringLiteral("Inhibit"));
    call << m_applicationName << reason;
    const QDBusPendingCall pending = m_bus.asyncCall(call);
    const QDBusMessage reply = co_await pending;
    // An error reply, for example when no such service is on the bus, is not thrown here: it leads
    // on to the portal.
    if (reply.type() == QDBusMessage::ReplyMessage && !reply.arguments().isEmpty()) {
        m_cookie = reply.arguments().constFirst().toUInt();
        m_busy = false;
        co_return;
    }
    QDBusMessage portal = QDBusMessage::createMethodCall(kPortalService, kPortalPath, kPortalInhibit, QStringLiteral("Inhibit"));
    portal << QString() << kPortalInhibitIdle << QVariantMap{{QStringLiteral("reason"), reason}};
    const QDBusPendingCall pendingPortal = m_bus.asyncCall(portal);
    const QDBusMessage portalReply = co_await pendingPortal;
    // Cleared before the throw below, so a later call can try again.
    m_busy = false;
    if (portalReply.type() != QDBusMessage::ReplyMessage || portalReply.arguments().isEmpty())
        throw wakeLockFailure(portalReply);
    // The portal answers with the object path of a request; closing that object ends the
    // inhibition.
    m_portalHandle = qvariant_cast<QDBusObjectPath>(portalReply.arguments().constFirst()).path();
}

QCoro::Task<> FreedesktopScreenWakeLock::release()
{
    // The cookie is taken out before the call is sent, so an overlapping release finds nothing to
    // do. If the call fails, the error is thrown and the cookie is not kept for another try.
    if (const std::optional<uint> cookie = std::exchange(m_cookie, std::nullopt)) {
        QDBusMessage call = QDBusMessage::createMethodCall(kScreenSaverService, kScreenSaverPath, kScreenSaverService,
                                                           QStringLiteral("UnInhibit"));
        call << *cookie;
        const QDBusPendingCall pending = m_bus.asyncCall(call);
        const QDBusMessage reply = co_await pending;
        if (reply.type() != QDBusMessage::ReplyMessage)
            throw wakeLockFailure(reply);
    }
    if (const std::optional<QString> handle = std::exchange(m_portalHandle, std::nullopt)) {
        QDBusMessage call = QDBusMessage::createMethodCall(kPortalService, *handle, QStringLiteral("org.freedesktop.portal.Request"),
                                                           QStringLiteral("Close"));
        const QDBusPendingCall pending = m_bus.asyncCall(call);
        const QDBusMessage reply = co_await pending;
        if (reply.type() != QDBusMessage::ReplyMessage)
            throw wakeLockFailure(reply);
    }
}
