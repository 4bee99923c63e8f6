/*
 * Sends notifications over D-Bus and turns clicks on them back into payloads. show learns the
 * server's capabilities, cleans the text, sends Notify and stores the payload under the id in the
 * reply; onActionInvoked looks that id up, and close searches the same table by payload.
 * m_payloads and m_order hold the same ids, and remember and forget keep them in step. The
 * notifier may be destroyed while a coroutine waits for a reply, so a QPointer is checked before
 * its members are used again.
 */
#include "platform/notifications/freedesktop_notifier.h"

#include "core/text/sanitize.h"

#include <QCoreApplication>
#include <QDBusError>
#include <QDBusMessage>
#include <QDBusPendingCall>
#include <QPointer>
#include <QVariantMap>

#include <QCoro/QCoroDBus>

#include <stdexcept>

namespace {

QDBusMessage methodCall(const QString& method)
{
    return QDBusMessage::createMethodCall(QString::fromLatin1(FreedesktopNotifier::kService),
                                          QString::fromLatin1(FreedesktopNotifier::kPath),
                                          QString::fromLatin1(FreedesktopNotifier::kInterface), method);
}

} // namespace

FreedesktopNotifier::FreedesktopNotifier(QDBusConnection bus, QObject* parent)
    : DesktopNotifier(parent)
    , m_bus(std::move(bus))
{
    const QString service = QString::fromLatin1(kService);
    const QString path = QString::fromLatin1(kPath);
    const QString interface = QString::fromLatin1(kInterface);
    // Qt matches a D-Bus signal to a slot by parameter types, so the types named in these SLOT
    // strings must stay those of the signal, or it does not arrive.
    m_bus.connect(service, path, interface, QStringLiteral("ActionInvoked"), this,
                  SLOT(onActionInvoked(uint, QString)));
    m_bus.connect(service, path, interface, QStringLiteral("NotificationClosed"), this,
                  SLOT(onNotificationClosed(uint, uint)));
}

void FreedesktopNotifier::setUp(const QString& appName, const QString& shortcutPolicy)
{
    Q_UNUSED(shortcutPolicy);
    // Checked before the name is stored, so a failed set-up leaves appName() answering as before.
    if (!m_bus.isConnected())
        throw std::runtime_error(("no session bus: " + m_bus.lastError().message()).toStdString());
    m_appName = appName;
}

QString FreedesktopNotifier::appName() const
{
    return m_appName.isEmpty() ? QCoreApplication::applicationName() : m_appName;
}

// Works in one pass over the input, so the ampersand of an entity just written is not escaped
// again: "a & b" becomes "a &amp; b".
QString FreedesktopNotifier::escapeMarkup(const QString& text)
{
    QString escaped;
    escaped.reserve(text.size());
    for (const QChar c : text) {
        if (c == QLatin1Char('&'))
            escaped += QLatin1String("&amp;");
        else if (c == QLatin1Char('<'))
            escaped += QLatin1String("&lt;");
        else if (c == QLatin1Char('>'))
            escaped += QLatin1String("&gt;");
        else
            escaped += c;
    }
    return escaped;
}

QCoro::Task<QStringList> FreedesktopNotifier::capabilities()
{
    // Asked once and then answered from the cache, until a failed Notify in show clears it.
    if (m_capabilities)
        co_return *m_capabilities;
    QPointer<FreedesktopNotifier> self(this);
    const QDBusPendingCall call = m_bus.asyncCall(methodCall(QStringLiteral("GetCapabilities")));
    const QDBusMessage reply = co_await call;
    QStringList capabilities;
    if (reply.type() == QDBusMessage::ReplyMessage && !reply.arguments().isEmpty())
        capabilities = reply.arguments().constFirst().toStringList();
    // Only a real reply is cached. After an error the caller gets an empty list, which show takes
    // as no body markup, and the next call asks again.
    if (self && reply.type() == QDBusMessage::ReplyMessage)
        self->m_capabilities = capabilities;
    co_return capabilities;
}

QCoro::Task<> FreedesktopNotifier::show(DesktopNotification notification)
{
    QPointer<FreedesktopNotifier> self(this);
    QCoro::Task<QStringList> asking = capabilities();
    const QStringList capabilities = co_await asking;
    // Ends without an error although nothing was shown, since the bus connection went with the
    // notifier.
    if (!self)
        co_return;

    const QString title = sanitizeForText(notification.title);
    QString body = sanitizeForText(notification.body);
    // A server without body markup shows the body as it is; escaping would then show the
    // entities themselves.
    if (capabilities.contains(QStringLiteral("body-markup")))
        body = escapeMarkup(body);

    QVariantMap hints;
    if (notification.silent)
        hints.insert(QStringLiteral("suppress-sound"), true);

    QDBusMessage message = methodCall(QStringLiteral("Notify"));
    // The D-Bus signature comes from these C++ types, hence the explicit uint and int. The 0
    // replaces no earlier notification, the action list pairs the key "default" with an empty
    // label, and -1 leaves the display time to the server.
    message << appName() << uint(0) << QString() << title << body
            << QStringList{QStringLiteral("default"), QString()} << hints << int(-1);
    const QDBusPendingCall call = m_bus.asyncCall(message);
    const QDBusMessage reply = co_await call;
    if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty()) {
        if (self)
            self->m_capabilities.reset(); // the service may come back as another server
        throw std::runtime_error("the desktop notification was not shown: " +
                                 (reply.errorMessage().isEmpty() ? reply.errorName() : reply.errorMessage()).toStdString());
    }
    // The id exists only from this reply on, so the payload cannot be stored earlier.
    if (self)
        self->remember(reply.arguments().constFirst().toUInt(), notification.payload);
}

void FreedesktopNotifier::remember(uint id, const QString& payload)
{
    // An id the server uses again keeps its place in the queue and only gets the new payload, so
    // m_order never holds an id twice.
    if (!m_payloads.contains(id))
        m_order.push_back(id);
    m_payloads.insert(id, payload);
    // Servers that never report closed notifications must not make this grow for good.
    while (static_cast<int>(m_order.size()) > kRemembered) {
        // The oldest id goes first: with 200 remembered, the 201st pushes out the first, whose
        // click is then ignored and which close no longer finds.
        m_payloads.remove(m_order.front());
        m_order.pop_front();
    }
}

void FreedesktopNotifier::forget(uint id)
{
    // The queue is searched only when the id was in the table, so a closing signal for another
    // application's notification costs one hash lookup.
    if (m_payloads.remove(id) > 0)
        m_order.erase(std::remove(m_order.begin(), m_order.end(), id), m_order.end());
}

QCoro::Task<> FreedesktopNotifier::close(QString payload)
{
    QPointer<FreedesktopNotifier> self(this);
    // The ids are collected first because forget changes the table being walked. Several
    // notifications may share one payload, and all of them are closed.
    QList<uint> ids;
    for (auto it = m_payloads.cbegin(); it != m_payloads.cend(); ++it)
        if (it.value() == payload)
            ids.append(it.key());
    // Forgotten at once: a click on its way in opens nothing.
    for (uint id : std::as_const(ids))
        forget(id);
    QString failure;
    for (uint id : std::as_const(ids)) {
        QDBusMessage message = methodCall(QStringLiteral("CloseNotification"));
        message << id;
        const QDBusPendingCall call = m_bus.asyncCall(message);
        const QDBusMessage reply = co_await call;
        if (!self)
            co_return;
        // One failed call does not end the loop: the remaining ids are still sent, and the first
        // failure is thrown after the last one.
        if (reply.type() != QDBusMessage::ReplyMessage && failure.isEmpty())
            failure = reply.errorMessage().isEmpty() ? reply.errorName() : reply.errorMessage();
    }
    if (!failure.isEmpty())
        throw std::runtime_error("the desktop notification was not closed: " + failure.toStdString());
}

void FreedesktopNotifier::onActionInvoked(uint id, const QString& actionKey)
{
    if (actionKey != QLatin1String("default"))
        return;
    const auto it = m_payloads.constFind(id);
    if (it == m_payloads.cend())
        return; // another application's notification, or one long gone
    emit activated(it.value());
}

void FreedesktopNotifier::onNotificationClosed(uint id, uint reason)
{
    Q_UNUSED(reason);
    forget(id);
}
