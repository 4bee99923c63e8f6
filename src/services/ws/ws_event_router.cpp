/*
 * Receives the events of the live connection, picks a handler by event name and passes the event
 * to one of four families that share a single WsRouteContext. start() makes the connections and
 * dispose() breaks them for good; between the two, onEvent() hands each event to dispatch() and
 * logs what a handler throws. Results leave as signals: the call signals are forwarded from the
 * calls family, and a click on a notification becomes conversationOpenRequested.
 */
#include "services/ws/ws_event_router.h"

#include "core/async/detached.h"
#include "core/logger/app_logger.h"
#include "core/providers/provider_container.h"
#include "data/session/session_sources_provider.h"
#include "data/ws/ws_client.h"
#include "data/ws/ws_client_provider.h"
#include "platform/notifications/desktop_notifier_provider.h"
#include "services/ws/ws_call_events.h"
#include "services/ws/ws_event_fields.h"
#include "services/ws/ws_message_events.h"
#include "services/ws/ws_receipt_events.h"
#include "services/ws/ws_route_context.h"

#include <QStringList>

// Members are built in the order the header declares them, so the context and the throttle exist
// before the families that take references to them, and are destroyed after them. Messages and
// catch-up get the same throttle.
WsEventRouter::WsEventRouter(ProviderContainer& container, QObject* parent)
    : QObject(parent)
    , m_context(std::make_unique<WsRouteContext>(container))
    , m_sidebar(std::make_unique<SidebarRefreshThrottle>(*m_context))
    , m_messages(std::make_unique<WsMessageEvents>(*m_context, *m_sidebar))
    , m_receipts(std::make_unique<WsReceiptEvents>(*m_context))
    , m_calls(std::make_unique<WsCallEvents>(*m_context))
    , m_catchUp(std::make_unique<WsCatchUp>(*m_context, *m_sidebar))
{
    connect(m_calls.get(), &WsCallEvents::incomingCall, this, &WsEventRouter::incomingCall);
    connect(m_calls.get(), &WsCallEvents::callEnded, this, &WsEventRouter::callEnded);
    connect(m_calls.get(), &WsCallEvents::ringDismissed, this, &WsEventRouter::ringDismissed);
    connect(m_calls.get(), &WsCallEvents::callDeclined, this, &WsEventRouter::callDeclined);
}

WsEventRouter::~WsEventRouter()
{
    dispose();
}

qint64 WsEventRouter::activeConversationId() const
{
    return m_context->activeConversationId;
}

// Kept in the shared context because the families read it: a message for this conversation raises
// no notification, and a reaction update refetches it.
void WsEventRouter::setActiveConversationId(qint64 conversationId)
{
    m_context->activeConversationId = conversationId;
}

void WsEventRouter::start()
{
    if (m_started || m_context->disposed)
        return;
    // Set before connecting, so a repeated call cannot connect the same signals twice and have
    // each event handled two times.
    m_started = true;
    ProviderContainer& container = m_context->container;
    try {
        const std::shared_ptr<WsClient> client = container.read(wsClientProvider);
        // Connected first: if reading the notifier or the session sources throws below, events are
        // still dispatched.
        m_events = connect(client.get(), &WsClient::events, this, &WsEventRouter::onEvent);
        appLog().i(QStringLiteral("[ws-router] started"));
        const std::shared_ptr<DesktopNotifier> notifier = container.read(desktopNotifierProvider);
        m_notificationClicks = connect(notifier.get(), &DesktopNotifier::activated, this,
                                       &WsEventRouter::onNotificationActivated);
        // Sign-out and expiry: the session's notifications go with it.
        m_sessionEnds = connect(container.read(sessionSourcesProvider).get(), &SessionSources::stopping, this,
                                [this] { m_messages->endSession(); });
    } catch (const std::exception& error) {
        appLog().w(QStringLiteral("[ws-router] start failed"), error);
    }
}

void WsEventRouter::dispose()
{
    if (m_context->disposed)
        return;
    // The flag goes up first because onEvent() and coroutines resuming after a wait check it
    // before going on. Disconnecting a connection that was never made does nothing, so disposing
    // without start() works too.
    m_context->disposed = true;
    disconnect(m_events);
    disconnect(m_notificationClicks);
    disconnect(m_sessionEnds);
    m_sidebar->stop();
    // Forgets the notifications without closing them on the desktop, unlike endSession().
    m_messages->clear();
}

QString WsEventRouter::eventName(const QJsonObject& event)
{
    return WsEventFields::eventName(event);
}

std::optional<qint64> WsEventRouter::readInt(const QJsonObject& payload, const QString& key)
{
    return WsEventFields::readInt(payload, key);
}

QString WsEventRouter::readText(const QJsonObject& payload, const QString& key)
{
    return WsEventFields::readText(payload, key);
}

void WsEventRouter::onEvent(const QJsonObject& event)
{
    if (m_context->disposed)
        return;
    const QString name = eventName(event);
    try {
        // Only what a handler throws directly is caught below; onMessageNew() is a coroutine, so
        // its exceptions stay in the task that dispatch() gives to detached().
        dispatch(name, event);
    } catch (const std::exception& error) {
        appLog().w(QStringLiteral("[ws-router] handler for \"%1\" failed").arg(name), error);
    }
}

// Names are compared exactly, case included, and several spellings can lead to one handler:
// "chamada:nova" and "call:ring" both reach onCallRing(). A name that matches nothing is dropped
// without a log line.
void WsEventRouter::dispatch(const QString& name, const QJsonObject& event)
{
    static const QStringList ring{"chamada:tocando", "chamada:novo", "chamada:nova", "call:ring"};
    static const QStringList ended{"chamada:encerrada", "call:end"};
    static const QStringList message{"message:new", "message", "msg:new"};
    if (ring.contains(name))
        m_calls->onCallRing(event);
    else if (ended.contains(name))
        m_calls->onCallEnded(event);
    else if (name == QLatin1String("chamada:participante"))
        m_calls->onCallParticipant(event);
    else if (name == QLatin1String("chamada:participantes"))
        m_calls->onCallParticipants(event);
    else if (name == QLatin1String("chamada:sinal"))
        m_calls->onCallSignal(event);
    else if (message.contains(name))
        detached(m_messages->onMessageNew(event), QStringLiteral("[ws-router] handler for \"%1\"").arg(name));
    else if (name == QLatin1String("reaction:update"))
        m_receipts->onReactionUpdate();
    else if (name == QLatin1String("receipt:status"))
        m_receipts->onReceiptStatus(event);
    else if (name == QLatin1String("ws:ready"))
        m_catchUp->onReady(event);
}

// The lookup uses the target up, so a second click with the same identifier emits nothing.
void WsEventRouter::onNotificationActivated(const QString& notificationId)
{
    if (const std::optional<qint64> target = m_messages->takeClickTarget(notificationId))
        emit conversationOpenRequested(*target);
}
