/*
 * Turns the server's live events into work for the rest of the application. Each JSON object from
 * the WebSocket client enters through onEvent, and dispatch picks a handler by the event's name.
 * Message events refetch the conversation, update the sidebar and may raise a desktop notification
 * whose click leads back to the chat; call events become signals and calls into the call engine.
 * Much of the work is started without waiting, so a slow or failing operation does not hold up the
 * next event. Routing begins with start, which works once, and dispose ends it for good.
 */
#include "data/ws/ws_event_router.h"

#include "app/router/router.h"
#include "app/router/router_provider.h"
#include "core/logger/app_logger.h"
#include "core/providers/provider_container.h"
#include "core/text/sanitize.h"
#include "core/time/clock_provider.h"
#include "data/local/app_database.h"
#include "data/local/app_database_provider.h"
#include "data/notifications/notification_prefs_provider.h"
#include "data/push/push_providers.h"
#include "data/ws/evento_reenviado.h"
#include "data/ws/ws_client_provider.h"
#include "data/ws/ws_message_sink_provider.h"
#include "features/auth/data/auth_providers.h"
#include "features/calls/data/webrtc_call_service_provider.h"
#include "features/calls/domain/call_signaling.h"
#include "features/contacts/data/contacts_providers.h"
#include "features/conversations/data/conversations_providers.h"
#include "features/conversations/domain/dm_conversation_id.h"
#include "platform/desktop_notifier_provider.h"
#include "platform/native_channel_provider.h"
#include "platform/window_controller_provider.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QUuid>

#include <cmath>

namespace {

// Messages from this sender still refresh the conversation and the sidebar, but onMessageNew
// raises no notification for them.
const QString kSystemSender = QStringLiteral("__system__");

AppLogger& log()
{
    return AppLogger::instance();
}

/// Runs a started operation to its end; its failure is the operation's own business.
QCoro::Task<> ignoreFailure(QCoro::Task<> task)
{
    // A QCoro task starts running as soon as it is called, so callers may drop the one returned
    // here: it goes on to the end and swallows the exception. An exception thrown before the inner
    // task exists, such as by a failing container read in the argument, is not covered, which is
    // why callers keep their own try block.
    try {
        co_await task;
    } catch (...) {
    }
}

// For operations with a result: the value is dropped together with any exception.
QCoro::Task<> ignoreFailureOf(QCoro::Task<bool> task)
{
    try {
        co_await task;
    } catch (...) {
    }
}

QCoro::Task<> ignoreFailureOf(QCoro::Task<QVariant> task)
{
    try {
        co_await task;
    } catch (...) {
    }
}

// Accepts both event shapes: {"type":"message","data":{"id":5}} yields {"id":5}, while
// {"type":"message","id":5} is its own payload. A "data" that is not an object also yields the
// whole event.
QJsonObject payloadOf(const QJsonObject& event)
{
    const QJsonValue data = event.value(QLatin1String("data"));
    return data.isObject() ? data.toObject() : event;
}

QString textOf(const QJsonValue& value)
{
    switch (value.type()) {
    case QJsonValue::Undefined:
    case QJsonValue::Null:
        return QString();
    case QJsonValue::String:
        return value.toString();
    case QJsonValue::Bool:
        return value.toBool() ? QStringLiteral("true") : QStringLiteral("false");
    case QJsonValue::Double: {
        const double number = value.toDouble();
        // Whole numbers are printed as integers, because QString::number keeps six significant
        // digits for a double and would turn 1234567 into "1.23457e+06". The bound stays below
        // 2^53, up to which a double holds every integer exactly.
        if (std::trunc(number) == number && std::abs(number) < 9.0e15)
            return QString::number(static_cast<qint64>(number));
        return QString::number(number);
    }
    case QJsonValue::Array:
        return QString::fromUtf8(QJsonDocument(value.toArray()).toJson(QJsonDocument::Compact));
    case QJsonValue::Object:
        return QString::fromUtf8(QJsonDocument(value.toObject()).toJson(QJsonDocument::Compact));
    }
    return QString();
}

// Ignores case, so "Ana" equals "ana". Two empty names also count as equal, so callers test for an
// empty name first.
bool sameUser(const QString& a, const QString& b)
{
    return a.toLower() == b.toLower();
}

/// The preview text of a message event: "preview", else "message", else "text" (the first
/// key present).
QString previewOf(const QJsonObject& payload)
{
    // A null counts as missing, an empty string does not: {"preview":null,"text":"hi"} gives "hi",
    // but {"preview":"","text":"hi"} gives an empty preview.
    for (const char* key : {"preview", "message", "text"}) {
        const QJsonValue value = payload.value(QLatin1String(key));
        if (!value.isUndefined() && !value.isNull())
            return textOf(value);
    }
    return QString();
}

/// The call object of a call event: its "chamada" object, else the payload itself when it
/// carries an "id" or a "conversation_id"; absent otherwise. A call object that cannot be
/// read throws.
std::optional<Call> extractCall(const QJsonObject& event)
{
    const QJsonObject payload = payloadOf(event);
    const QJsonValue nested = payload.value(QLatin1String("chamada"));
    // An exception from an unreadable call passes through the calling handler to onEvent, which
    // logs it and drops the event.
    if (nested.isObject())
        return Call::fromJson(nested.toObject());
    if (!payload.contains(QLatin1String("id")) && !payload.contains(QLatin1String("conversation_id")))
        return std::nullopt;
    return Call::fromJson(payload);
}

} // namespace

// The clock is resolved once and kept, unlike the message sink, which is read from the container
// at each use.
WsEventRouter::WsEventRouter(ProviderContainer& container, QObject* parent)
    : QObject(parent)
    , m_container(container)
    , m_clock(container.read(clockProvider))
{
}

WsEventRouter::~WsEventRouter()
{
    dispose();
}

void WsEventRouter::start()
{
    if (m_started || m_disposed)
        return;
    // Set before the work begins, so a second call does nothing even when the first one failed
    // part of the way.
    m_started = true;
    try {
        const std::shared_ptr<WsClient> client = m_container.read(wsClientProvider);
        m_events = connect(client.get(), &WsClient::events, this, &WsEventRouter::onEvent);
        log().i(QStringLiteral("[ws-router] started"));
        // Has a try block of its own so that a failing messages engine still leaves events and
        // notification clicks connected.
        try {
            // Building the messages engine now starts its own event subscription, which
            // stores every message event even while no screen uses the engine; the
            // container keeps it (and rebuilds it with the session).
            m_container.read(wsMessageSinkProvider);
        } catch (const std::exception& error) {
            log().w(QStringLiteral("[ws-router] repositório de mensagens indisponível no start"), error);
        }
        const std::shared_ptr<DesktopNotifier> notifier = m_container.read(desktopNotifierProvider);
        m_notificationClicks = connect(notifier.get(), &DesktopNotifier::activated, this,
                                       [this](const QString& payload) { onNotificationActivated(payload); });
    } catch (const std::exception& error) {
        log().w(QStringLiteral("[ws-router] start failed"), error);
    }
}

void WsEventRouter::dispose()
{
    if (m_disposed)
        return;
    // Set first because coroutines already waiting test this flag when they resume. Resetting the
    // timer cancels a pending sidebar refresh, and clearing the targets makes later clicks on old
    // notifications do nothing.
    m_disposed = true;
    disconnect(m_events);
    disconnect(m_notificationClicks);
    m_sidebarTimer.reset();
    m_clickTargets.clear();
    m_clickOrder.clear();
}

QString WsEventRouter::eventName(const QJsonObject& event)
{
    // "event" wins over "type" whenever the key exists, even with a null value; the name is then
    // empty and dispatch ignores the event.
    const QJsonValue name = event.contains(QLatin1String("event")) ? event.value(QLatin1String("event"))
                                                                   : event.value(QLatin1String("type"));
    return textOf(name);
}

// Reads a whole number sent either as a number or as text: 17, "17" and 17.9 all give 17. Missing,
// null, boolean and non-numeric values give an absent result, never zero.
std::optional<qint64> WsEventRouter::readInt(const QJsonObject& payload, const QString& key)
{
    const QJsonValue value = payload.value(key);
    if (value.isUndefined() || value.isNull())
        return std::nullopt;
    if (value.isDouble()) {
        const double number = value.toDouble();
        // Casting a double outside the range of qint64 is undefined behaviour in C++, so such
        // values are refused first; 9.0e18 lies just below the limit of about 9.22e18.
        if (!std::isfinite(number) || std::abs(number) > 9.0e18)
            return std::nullopt;
        return static_cast<qint64>(number);
    }
    bool ok = false;
    const qint64 parsed = textOf(value).toLongLong(&ok);
    if (!ok)
        return std::nullopt;
    return parsed;
}

QString WsEventRouter::readText(const QJsonObject& payload, const QString& key)
{
    return textOf(payload.value(key));
}

void WsEventRouter::onEvent(const QJsonObject& event)
{
    if (m_disposed)
        return;
    const QString name = eventName(event);
    // One bad event must not stop the stream, so a handler's exception ends here. onMessageNew is
    // a coroutine whose exceptions stay in its task and do not reach this catch, so it guards its
    // risky steps itself.
    try {
        dispatch(name, event);
    } catch (const std::exception& error) {
        log().w(QStringLiteral("[ws-router] handler for \"%1\" failed").arg(name), error);
    }
}

void WsEventRouter::dispatch(const QString& name, const QJsonObject& event)
{
    // Several spellings lead to one handler: "chamada:novo" and "call:ring" both reach onCallRing.
    // Matching is exact and case-sensitive, and a name found nowhere below is ignored without a
    // log entry.
    static const QStringList ring{"chamada:tocando", "chamada:novo", "chamada:nova", "call:ring"};
    static const QStringList ended{"chamada:encerrada", "call:end"};
    static const QStringList message{"message:new", "message", "msg:new"};
    if (ring.contains(name))
        onCallRing(event);
    else if (ended.contains(name))
        onCallEnded(event);
    else if (name == QLatin1String("chamada:participante"))
        onCallParticipant(event);
    else if (name == QLatin1String("chamada:participantes"))
        onCallParticipants(event);
    else if (name == QLatin1String("chamada:sinal"))
        onCallSignal(event);
    else if (message.contains(name))
        onMessageNew(event);
    else if (name == QLatin1String("reaction:update"))
        onReactionUpdate();
    else if (name == QLatin1String("receipt:status"))
        onReceiptStatus(event);
    else if (name == QLatin1String("ws:ready"))
        onWsReady(event);
}

// --- Collaborators --------------------------------------------------------------------

std::shared_ptr<WsMessageSink> WsEventRouter::sink()
{
    return m_container.read(wsMessageSinkProvider);
}

// An empty result means the name is unknown. onMessageNew then takes no message as the user's own,
// and onCallParticipant drops its event.
QString WsEventRouter::currentUsername()
{
    try {
        const std::shared_ptr<QString> name = m_container.read(currentUsernameProvider);
        return name ? *name : QString();
    } catch (const std::exception&) {
        return QString();
    }
}

bool WsEventRouter::isMuted(qint64 conversationId)
{
    try {
        // A conversation that is not found, or a lookup that throws, counts as not muted, so doubt
        // leads to a notification rather than to silence.
        const std::optional<Conversation> row =
            m_container.read(conversationsRepositoryProvider)->lookupIgnorandoFiltro(conversationId);
        return row && row->isMuted;
    } catch (const std::exception&) {
        return false;
    }
}

void WsEventRouter::storeSequence(std::optional<qint64> sequence)
{
    // The stored number is what the WebSocket client reads back as since_seq on its next connect.
    // Missing, zero and negative numbers leave the stored one untouched.
    if (!sequence || *sequence <= 0)
        return;
    try {
        ignoreFailure(m_container.read(appDatabaseProvider)->setGlobalWsSeq(*sequence));
    } catch (const std::exception&) {
        // The sequence number is a hint for the next connect; losing one is harmless.
    }
}

// --- Messages -------------------------------------------------------------------------

QCoro::Task<> WsEventRouter::onMessageNew(QJsonObject event)
{
    // The router may be destroyed while this coroutine waits, so the guarded pointer is tested
    // after the wait and before any member is used. The event is a by-value parameter for the same
    // reason: a reference could dangle by then.
    QPointer<WsEventRouter> self(this);
    const QJsonObject payload = payloadOf(event);
    std::optional<qint64> conversationId = readInt(payload, QStringLiteral("conversation_id"));
    if (!conversationId)
        conversationId = readInt(payload, QStringLiteral("conversationId"));
    const QString peer = payload.contains(QLatin1String("peer")) ? readText(payload, QStringLiteral("peer"))
                                                                 : readText(payload, QStringLiteral("receiver"));
    const QString sender = readText(payload, QStringLiteral("sender"));
    storeSequence(readInt(payload, QStringLiteral("_seq")));

    const QString me = currentUsername();
    const bool mine = !sender.isEmpty() && sameUser(sender, me);

    // The target is the conversation the message belongs to. An id of 1 or more from the server is
    // used as it is; otherwise the id is derived from the other person's name, and it stays absent
    // when no such name is found.
    std::optional<qint64> target;
    std::optional<QString> directPeer;
    if (conversationId && *conversationId >= 1) {
        target = conversationId;
    } else {
        // Picks whichever name is not the user's own. For the user "ana", peer "ana" with sender
        // "bia" gives "bia", and so does her own message with sender "ana" and peer "bia", so both
        // directions land in one conversation.
        if (!peer.isEmpty() && !sameUser(peer, me))
            directPeer = peer;
        else if (!sender.isEmpty() && !sameUser(sender, me))
            directPeer = sender;
        if (directPeer)
            target = dmConversationId(*directPeer);
    }
    const bool open = target && *target == activeConversationId;

    // The refetch is started but not awaited, so the sidebar steps below do not depend on its
    // result.
    try {
        if (conversationId && *conversationId > 0)
            ignoreFailure(sink()->refresh(*conversationId));
        else if (directPeer)
            ignoreFailure(sink()->refreshByPeer(*directPeer));
    } catch (const std::exception& error) {
        log().w(QStringLiteral("[ws-router] message refetch failed"), error);
    }

    if (target && *target > 0) {
        // Updates the sidebar row from the event itself, ahead of any answer from the server. The
        // flag !mine && !open is true only for someone else's message in a chat that is not on
        // screen. Empty preview and sender texts are passed as absent.
        try {
            const QString preview = previewOf(payload);
            ignoreFailure(m_container.read(conversationsRepositoryProvider)
                              ->applyIncomingMessage(*target, !mine && !open, readInt(payload, QStringLiteral("id")),
                                                     preview.isEmpty() ? std::nullopt : std::optional<QString>(preview),
                                                     sender.isEmpty() ? std::nullopt : std::optional<QString>(sender),
                                                     m_clock->nowMs()));
        } catch (const std::exception& error) {
            log().w(QStringLiteral("[ws-router] sidebar direct-apply failed"), error);
        }
    }

    // Runs even when the direct update was skipped or failed, so the list is refetched for every
    // message event, within the spacing that refreshSidebar keeps.
    refreshSidebar();

    const bool system = sender == kSystemSender;
    const bool muted = target && isMuted(*target);
    const bool replay = eventoEhReenvio(event);
    // Only the notification is held back here; the refetch and sidebar work above has already been
    // started for replayed, muted and own messages too. Without a target neither the open chat nor
    // the mute setting could be checked, so nothing is shown.
    if (mine || open || system || muted || replay || !target)
        co_return;

    const QString displaySender = !sender.isEmpty() ? sender : !peer.isEmpty() ? peer : QStringLiteral("alguém");
    try {
        // The write is awaited, so the notification appears only after the event has been stored
        // or the attempt has failed.
        QCoro::Task<> stored = sink()->persistirEventoWs(event);
        co_await stored;
    } catch (const std::exception& error) {
        log().w(QStringLiteral("[ws-router] falha ao gravar antes de notificar; notifica mesmo assim"), error);
    }
    // The pointer must be tested before m_disposed, which is itself a member of the router that
    // may be gone.
    if (!self || m_disposed)
        co_return;
    showMessageNotification(payload, displaySender);
}

// Finds the name to show by falling through four sources: the user's nickname for the contact, the
// label sent with the event, the cached conversation title, and last the plain sender name. Only
// the third waits for the database, so a sender with a nickname or label is resolved at once.
QCoro::Task<QString> WsEventRouter::resolveSenderDisplay(std::optional<qint64> directId, QString displaySender,
                                                         QString senderLabel)
{
    QPointer<WsEventRouter> self(this);
    try {
        // Nicknames are looked up under the lower-cased name, so "Bia" and "bia" find the same
        // entry.
        const std::optional<ContactNickname> entry =
            m_container.read(contactNicknamesProvider)->nicknames().value(displaySender.toLower());
        if (entry && !entry->nickname.trimmed().isEmpty())
            co_return entry->nickname.trimmed();
    } catch (const std::exception&) {
    }
    if (!senderLabel.isEmpty())
        co_return senderLabel;
    if (directId) {
        try {
            QCoro::Task<std::optional<ConversationCacheRow>> lookup =
                m_container.read(appDatabaseProvider)->conversationById(*directId);
            const std::optional<ConversationCacheRow> row = co_await lookup;
            if (row && !row->title.trimmed().isEmpty())
                co_return row->title.trimmed();
        } catch (const std::exception&) {
        }
    }
    co_return displaySender;
}

QCoro::Task<> WsEventRouter::showMessageNotification(QJsonObject payload, QString displaySender)
{
    QPointer<WsEventRouter> self(this);
    NotificationPrefs prefs;
    try {
        prefs = m_container.read(notificationPrefsProvider)->value();
    } catch (const std::exception&) {
        // Not readable: every switch on, as before the settings are loaded.
    }
    std::optional<qint64> read = readInt(payload, QStringLiteral("conversation_id"));
    if (!read)
        read = readInt(payload, QStringLiteral("conversationId"));
    // A positive id in the payload marks a group and selects the group switch; a direct message
    // without one becomes 0 and follows the switch for direct messages. With conversation_id 12,
    // for example, prefs.groupMessages decides.
    const qint64 conversationId = read.value_or(0);
    const bool group = conversationId > 0;
    if (!(group ? prefs.groupMessages : prefs.messages))
        co_return;
    const QString preview = previewOf(payload);
    // A message without readable text, such as a preview of spaces only, raises no notification.
    if (preview.trimmed().isEmpty())
        co_return;
    const QString senderLabel = readText(payload, QStringLiteral("sender_label")).trimmed();
    std::optional<qint64> directId;
    if (!group && !displaySender.isEmpty())
        directId = dmConversationId(displaySender);

    QCoro::Task<QString> resolving = resolveSenderDisplay(directId, displaySender, senderLabel);
    const QString name = co_await resolving;
    if (!self || m_disposed)
        co_return;

    QString groupName;
    if (group) {
        groupName = readText(payload, QStringLiteral("conversation_name")).trimmed();
        // The name in the event is preferred; the cached title is the fallback. That lookup is a
        // second wait, so the router is tested again after it. If neither gives a name, the
        // notification title is the sender's name alone.
        if (groupName.isEmpty()) {
            try {
                QCoro::Task<std::optional<ConversationCacheRow>> lookup =
                    m_container.read(appDatabaseProvider)->conversationById(conversationId);
                const std::optional<ConversationCacheRow> row = co_await lookup;
                if (row)
                    groupName = row->title.trimmed();
            } catch (const std::exception&) {
            }
            if (!self || m_disposed)
                co_return;
        }
    }

    try {
        const std::optional<qint64> clickTarget =
            conversationId >= 1 ? std::optional<qint64>(conversationId)
                                : (displaySender.isEmpty() ? std::nullopt
                                                           : std::optional<qint64>(dmConversationId(displaySender)));
        // For the group "Equipe" and the sender "Bia" the title reads "Equipe — Bia".
        const QString title = groupName.isEmpty() ? name : groupName + QStringLiteral(" — ") + name;
        // Server text goes to the desktop as plain, well-formed text.
        DesktopNotification notification{sanitizeForText(title), sanitizeForText(preview), false,
                                         QUuid::createUuid().toString(QUuid::WithoutBraces)};
        // Links the notification's random id to its conversation before the notification is shown,
        // so a quick click already finds its target. The order list bounds the map: once it
        // exceeds the limit, the oldest entry goes, and a click on that notification then does
        // nothing.
        if (clickTarget) {
            m_clickTargets.insert(notification.payload, *clickTarget);
            m_clickOrder.append(notification.payload);
            while (m_clickOrder.size() > kRememberedNotifications)
                m_clickTargets.remove(m_clickOrder.takeFirst());
        }
        QCoro::Task<> shown = m_container.read(desktopNotifierProvider)->show(std::move(notification));
        co_await shown;
    } catch (const std::exception& error) {
        log().w(QStringLiteral("[ws-router] windows toast failed"), error);
    }
}

QCoro::Task<> WsEventRouter::onNotificationActivated(QString payload)
{
    const auto found = m_clickTargets.constFind(payload);
    if (found == m_clickTargets.constEnd())
        co_return;
    // The target is copied out before the removal, which invalidates the iterator. Removing the
    // entry also means that a second activation with the same payload is ignored.
    const qint64 target = found.value();
    m_clickTargets.remove(payload);
    m_clickOrder.removeOne(payload);
    try {
        const std::shared_ptr<WindowController> window = m_container.read(windowControllerProvider);
        if (window->isMinimized())
            window->restore();
        window->show();
        window->focus();
    } catch (const std::exception&) {
        // A window step that fails skips the others; the chat still opens.
    }
    // Kept apart from the window steps so that their failure cannot prevent the navigation. A
    // target of 42 opens "/chat/42".
    try {
        m_container.read(routerProvider)->go(QStringLiteral("/chat/%1").arg(target));
    } catch (const std::exception&) {
    }
}

// Limits sidebar refetches during a burst of events: the first call refreshes at once, and those
// that follow within the spacing share one delayed refresh at its end. The last change in a burst
// is therefore still picked up.
void WsEventRouter::refreshSidebar()
{
    if (m_disposed)
        return;
    const qint64 now = m_clock->nowMicros();
    const qint64 elapsed = now - m_lastSidebarRefreshMicros;
    if (elapsed >= kSidebarRefreshSpacingMicros) {
        m_lastSidebarRefreshMicros = now;
        // This refresh covers whatever a pending timer was waiting for, so that timer is dropped.
        m_sidebarTimer.reset();
        try {
            ignoreFailure(m_container.read(conversationsRepositoryProvider)->refresh());
        } catch (const std::exception& error) {
            log().w(QStringLiteral("[ws-router] sidebar refresh failed"), error);
        }
        return;
    }
    // A delayed refresh is already due and will include this change too.
    if (m_sidebarTimer)
        return;
    // With 1500 microseconds left, (1500 + 999) / 1000 gives a wait of 2 ms, where plain division
    // would give 1 ms and fire too early.
    m_sidebarTimer = m_clock->createTimer();
    m_sidebarTimer->setSingleShot(true);
    // Releasing the timer also empties the member, so that refreshSidebar can arm a new one if the
    // spacing is still not over.
    connect(m_sidebarTimer.get(), &ClockTimer::timeout, this, [this] {
        // The timer may not be destroyed inside its own signal.
        m_sidebarTimer.release()->deleteLater();
        refreshSidebar();
    });
    // Rounded up so that the trailing refresh never comes before the spacing has passed.
    m_sidebarTimer->start(std::chrono::milliseconds((kSidebarRefreshSpacingMicros - elapsed + 999) / 1000));
}

// --- Receipts, reactions, reconnects --------------------------------------------------

void WsEventRouter::onReceiptStatus(const QJsonObject& event)
{
    const QJsonObject payload = payloadOf(event);
    // Stored before the checks below, so a receipt that is then ignored still records its sequence
    // number.
    storeSequence(readInt(payload, QStringLiteral("_seq")));
    const std::optional<qint64> messageId = readInt(payload, QStringLiteral("message_id"));
    const QString status = readText(payload, QStringLiteral("status"));
    const QJsonValue playedValue = payload.value(QLatin1String("played"));
    // The flag may come as true or as the number 1; anything else, the text "1" included, counts
    // as not played.
    const bool played = (playedValue.isBool() && playedValue.toBool())
                        || (playedValue.isDouble() && playedValue.toDouble() == 1.0);
    if (!messageId || *messageId <= 0)
        return;
    if (status != QLatin1String("delivered") && status != QLatin1String("read"))
        return;
    try {
        ignoreFailure(sink()->applyReceiptStatus(*messageId, status, played));
    } catch (const std::exception& error) {
        log().w(QStringLiteral("[ws-router] receipt:status failed"), error);
    }
}

void WsEventRouter::onReactionUpdate()
{
    // The event's content is not used: the open conversation is simply refetched, and without one
    // there is nothing to do.
    if (activeConversationId <= 0)
        return;
    try {
        ignoreFailure(sink()->refreshActive(activeConversationId));
    } catch (const std::exception& error) {
        log().w(QStringLiteral("[ws-router] reaction:update refetch failed"), error);
    }
}

void WsEventRouter::onWsReady(const QJsonObject& event)
{
    const QJsonValue data = event.value(QLatin1String("data"));
    // Keeps a missing "gap" apart from a false one. {"gap":false} skips the full sync further
    // down, while true or a missing key lets it run; a value that is not a boolean counts as
    // false.
    const bool hasGap = data.isObject() && data.toObject().contains(QLatin1String("gap"));
    const QJsonValue gapValue = hasGap ? data.toObject().value(QLatin1String("gap")) : QJsonValue();
    const bool gap = hasGap && gapValue.isBool() && gapValue.toBool();

    // The server is reachable again: whatever waits in the outbox can go now. The drain
    // is single-flight, so one started by start-up or the network monitor is joined.
    try {
        ignoreFailure(sink()->flushOutbox());
    } catch (const std::exception& error) {
        log().w(QStringLiteral("[ws-router] outbox drain on reconnect failed"), error);
    }

    // The first ready event after start only drains the outbox. Later ones mean a reconnect,
    // during which events may have been missed, so the sidebar and the open conversation are
    // refetched as well.
    if (!m_firstReadySeen) {
        m_firstReadySeen = true;
        return;
    }
    refreshSidebar();
    if (activeConversationId > 0) {
        try {
            ignoreFailure(sink()->refreshActive(activeConversationId));
        } catch (const std::exception& error) {
            log().w(QStringLiteral("[ws-router] reconnect active refetch failed"), error);
        }
    }
    if (hasGap && !gap)
        return;
    const qint64 now = m_clock->nowMicros();
    if (now - m_lastCatchUpMicros < kCatchUpSpacingMicros)
        return;
    // Recorded before the sync starts, so a failed attempt also counts and a connection that keeps
    // dropping cannot trigger one full sync after another.
    m_lastCatchUpMicros = now;
    try {
        ignoreFailure(sink()->runFullSync());
        log().i(QStringLiteral("[ws-router] reconnect full-sync disparado (gap=%1)")
                    .arg(gap ? QStringLiteral("true") : QStringLiteral("false")));
    } catch (const std::exception& error) {
        log().w(QStringLiteral("[ws-router] catch-up on reconnect failed"), error);
    }
}

// --- Calls ----------------------------------------------------------------------------

void WsEventRouter::onCallRing(const QJsonObject& event)
{
    const std::optional<Call> call = extractCall(event);
    // Id 0 is treated as no call at all, since the later events of a call are matched by its id.
    if (!call || call->id == 0) {
        log().d(QStringLiteral("[ws-router] ring event without a usable call: %1")
                    .arg(QString::fromUtf8(QJsonDocument(event).toJson(QJsonDocument::Compact))));
        return;
    }
    const QString me = currentUsername();
    // The user's own outgoing call must not ring here. When the user's name is unknown the call is
    // let through.
    if (!me.isEmpty() && call->initiatedBy && *call->initiatedBy == me)
        return;
    emit incomingCall(*call);
}

void WsEventRouter::onCallEnded(const QJsonObject& event)
{
    const std::optional<Call> call = extractCall(event);
    const qint64 callId = call ? call->id : 0;
    if (callId <= 0)
        return;
    // Listeners connected directly run inside this emit and may dispose the router, hence the test
    // right after it. The same pattern follows callDeclined in onCallParticipant.
    emit callEnded(callId);
    if (m_disposed)
        return;

    try {
        ignoreFailureOf(m_container.read(nativeChannelProvider(QStringLiteral("kova/call")))
                            ->invokeMethod(QStringLiteral("stop"),
                                           QVariantMap{{QStringLiteral("call_id"), QString::number(callId)}}));
    } catch (const std::exception&) {
        // No native side stops ringing on the desktop.
    }

    // The engine's hang-up takes no id: only a call the engine actually holds under this
    // id is hung up, so a late end event of an earlier call cannot end the current one.
    const std::shared_ptr<WebrtcCallService> engine = m_container.read(webrtcCallServiceProvider);
    if (engine->currentCallId() == callId)
        ignoreFailure(engine->hangup());

    try {
        // The lambda captures nothing and takes its values as parameters, because parameters are
        // copied into the coroutine while captures would die with the temporary lambda at the
        // first wait. The mask keeps the low 31 bits so that the id fits a non-negative int: call
        // 2147483653 becomes 5.
        ignoreFailure(
            [](std::shared_ptr<LocalNotifications> notifications, int id) -> QCoro::Task<> {
                try {
                    co_await notifications->cancel(id);
                } catch (const std::exception& error) {
                    log().w(QStringLiteral("[ws-router] cancel call notif failed"), error);
                }
            }(m_container.read(localNotificationsProvider), static_cast<int>(callId & 0x7FFFFFFF)));
    } catch (const std::exception& error) {
        log().w(QStringLiteral("[ws-router] cancel call notif failed"), error);
    }
}

void WsEventRouter::onCallParticipant(const QJsonObject& event)
{
    const QJsonObject payload = payloadOf(event);
    const QString user = readText(payload, QStringLiteral("usuario"));
    const QString state = readText(payload, QStringLiteral("estado"));
    const qint64 callId = readInt(payload, QStringLiteral("chamada_id")).value_or(0);
    if (callId <= 0 || user.isEmpty())
        return;
    const QString me = currentUsername();
    if (me.isEmpty())
        return;
    // An event about the user's own name means the call was answered or declined under this
    // account, so the ringing can stop. The user's other states are ignored and never reach the
    // engine from here.
    if (user == me) {
        if (state == QLatin1String("aceito") || state == QLatin1String("recusado"))
            emit ringDismissed(callId);
        return;
    }
    if (state == QLatin1String("recusado"))
        emit callDeclined(CallDecline{callId, user});
    if (m_disposed)
        return;
    // The engine takes a list, so the single change is wrapped as one with the same two keys. Only
    // states in which the other person is out of the call are passed on; "aceito" is not.
    if (state == QLatin1String("recusado") || state == QLatin1String("encerrado") || state == QLatin1String("perdido")) {
        const QJsonArray one{QJsonObject{{QStringLiteral("usuario"), user}, {QStringLiteral("estado"), state}}};
        m_container.read(webrtcCallServiceProvider)->syncParticipants(callId, one);
    }
}

void WsEventRouter::onCallParticipants(const QJsonObject& event)
{
    const QJsonObject payload = payloadOf(event);
    const qint64 callId = readInt(payload, QStringLiteral("chamada_id")).value_or(0);
    const QJsonValue list = payload.value(QLatin1String("participantes"));
    // The server's list goes to the engine unchanged; an event without a positive call id or
    // without an array is ignored.
    if (callId > 0 && list.isArray())
        m_container.read(webrtcCallServiceProvider)->syncParticipants(callId, list.toArray());
}

void WsEventRouter::onCallSignal(const QJsonObject& event)
{
    const std::optional<CallSignal> signal = CallSignaling::fromWsEvent(event);
    // An event that cannot be read as a signal is dropped silently. Handling runs on its own, and
    // its result is not used.
    if (signal)
        ignoreFailureOf(m_container.read(webrtcCallServiceProvider)->onSignal(*signal));
}
