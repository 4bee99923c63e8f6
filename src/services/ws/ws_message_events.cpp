/*
 * Turns one message event into a refetch, a sidebar change and possibly a desktop notification.
 * onMessageNew() works out the conversation, starts the updates without waiting, then waits for
 * the message to be stored before showMessageNotification() builds the title and shows it.
 * Notifications are recorded in m_shown and m_shownOrder, which must change together: a click, the
 * size limit and the session's end all remove from both. The session generation read when the
 * event arrives travels along and is compared after the waits, so a message of an ended session is
 * not left on the desktop.
 */
#include "services/ws/ws_message_events.h"

#include "core/async/detached.h"
#include "core/conversation/dm_conversation_id.h"
#include "core/logger/app_logger.h"
#include "core/providers/provider_container.h"
#include "core/text/sanitize.h"
#include "core/time/clock.h"
#include "data/local/app_database.h"
#include "data/local/app_database_provider.h"
#include "data/notifications/notification_prefs_provider.h"
#include "data/ws/evento_reenviado.h"
#include "features/contacts/data/contacts_providers.h"
#include "features/chat/domain/message.h"
#include "features/conversations/data/conversations_repository.h"
#include "platform/notifications/desktop_notifier_provider.h"
#include "services/session/session_objects.h"
#include "services/ws/sidebar_refresh_throttle.h"
#include "services/ws/ws_event_fields.h"
#include "services/ws/ws_message_sink.h"
#include "services/ws/ws_route_context.h"

#include <QPointer>
#include <QUuid>

using namespace WsEventFields;

WsMessageEvents::WsMessageEvents(WsRouteContext& context, SidebarRefreshThrottle& sidebar, QObject* parent)
    : QObject(parent)
    , m_context(context)
    , m_sidebar(sidebar)
{
}

std::optional<qint64> WsMessageEvents::takeClickTarget(const QString& notificationId)
{
    const auto found = m_shown.constFind(notificationId);
    if (found == m_shown.constEnd())
        return std::nullopt;
    // Copied out because removing the entry invalidates the iterator. The entry goes before the
    // generation check, so a click from an ended session uses it up too.
    const ShownNotification shown = found.value();
    m_shown.remove(notificationId);
    m_shownOrder.removeOne(notificationId);
    if (shown.generation != m_context.sessionGeneration()) {
        appLog().i(QStringLiteral("[ws-router] clique numa notificação de uma sessão encerrada ignorado"));
        return std::nullopt;
    }
    return shown.clickTarget;
}

void WsMessageEvents::remember(const QString& notificationId, ShownNotification shown)
{
    m_shown.insert(notificationId, shown);
    m_shownOrder.append(notificationId);
    // With 256 remembered, the 257th entry pushes out the oldest, which takeClickTarget() and
    // endSession() then no longer find.
    while (m_shownOrder.size() > kRememberedNotifications)
        m_shown.remove(m_shownOrder.takeFirst());
}

// Forgets first and closes afterwards without waiting, so a click that arrives while the desktop
// is still closing it opens nothing. An identifier already forgotten is simply not found in either
// container.
void WsMessageEvents::withdraw(const QString& notificationId)
{
    m_shown.remove(notificationId);
    m_shownOrder.removeOne(notificationId);
    detached([this, notificationId] { return m_context.container.read(desktopNotifierProvider)->close(notificationId); },
             QStringLiteral("[ws-router] closing a notification"));
}

void WsMessageEvents::endSession()
{
    // A copy, because withdraw() removes from m_shownOrder while the loop runs.
    const QStringList shown = m_shownOrder;
    for (const QString& notificationId : shown)
        withdraw(notificationId);
}

void WsMessageEvents::clear()
{
    m_shown.clear();
    m_shownOrder.clear();
}

// A conversation without a row, or a lookup that throws, counts as not muted: a failed lookup must
// not cost the user a notification.
bool WsMessageEvents::isMuted(const ConversationsRepository& sidebar, qint64 conversationId)
{
    try {
        const std::optional<Conversation> row = sidebar.lookupIgnorandoFiltro(conversationId);
        return row && row->isMuted;
    } catch (const std::exception&) {
        return false;
    }
}

// Takes the event by value, since the coroutine can outlive the caller's object once it is
// suspended.
QCoro::Task<> WsMessageEvents::onMessageNew(QJsonObject event)
{
    QPointer<WsMessageEvents> self(this);
    // The user's objects of this event: those of the scope open now. None is open between a
    // session's end and the next sign-in; the event belongs to no one then.
    const std::shared_ptr<const SessionObjects> session = m_context.session();
    if (!session)
        co_return;
    const quint64 generation = m_context.sessionGeneration();
    const QJsonObject payload = payloadOf(event);
    std::optional<qint64> conversationId = readInt(payload, QStringLiteral("conversation_id"));
    if (!conversationId)
        conversationId = readInt(payload, QStringLiteral("conversationId"));
    // The presence of "peer" decides, not its content: a null "peer" gives an empty text and
    // "receiver" is not consulted.
    const QString peer = payload.contains(QLatin1String("peer")) ? readText(payload, QStringLiteral("peer"))
                                                                 : readText(payload, QStringLiteral("receiver"));
    const QString sender = readText(payload, QStringLiteral("sender"));
    m_context.storeSequence(readInt(payload, QStringLiteral("_seq")));

    // Refers into the session objects, which the shared pointer above keeps alive across the
    // waits.
    const QString& me = session->username;
    const bool mine = !sender.isEmpty() && sameUser(sender, me);

    std::optional<qint64> target;
    std::optional<QString> directPeer;
    if (conversationId && *conversationId >= 1) {
        target = conversationId;
    } else {
        // The direct peer is whichever party is not the user. For user ana, peer bob with sender
        // ana gives bob, and peer ana with sender bob gives bob as well. If both are ana or empty,
        // there is no target and no notification.
        if (!peer.isEmpty() && !sameUser(peer, me))
            directPeer = peer;
        else if (!sender.isEmpty() && !sameUser(sender, me))
            directPeer = sender;
        if (directPeer)
            target = dmConversationId(*directPeer);
    }
    const bool open = target && *target == m_context.activeConversationId;

    const QString refetchTag = QStringLiteral("[ws-router] message refetch");
    if (conversationId && *conversationId > 0)
        detached([this, id = *conversationId] { return m_context.sink()->refresh(id); }, refetchTag);
    else if (directPeer)
        detached([this, peer = *directPeer] { return m_context.sink()->refreshByPeer(peer); }, refetchTag);

    if (target && *target > 0) {
        // The unread count is bumped only for someone else's message in a conversation that is not
        // on screen: with 42 active, a message for 42 is applied to its row with bumpUnread false.
        detached(
            [this, sidebar = session->sidebar, id = *target, bumpUnread = !mine && !open, payload, sender] {
                const QString preview = previewOf(payload);
                return sidebar->applyIncomingMessage(id, bumpUnread, readInt(payload, QStringLiteral("id")),
                                                     preview.isEmpty() ? std::nullopt : std::optional<QString>(preview),
                                                     sender.isEmpty() ? std::nullopt : std::optional<QString>(sender),
                                                     m_context.clock->nowMs());
            },
            QStringLiteral("[ws-router] sidebar direct-apply"));
    }

    // Requested even without a target, when the row change above was skipped.
    m_sidebar.request();

    const bool system = sender == Message::systemSender();
    const bool muted = target && isMuted(*session->sidebar, *target);
    const bool replay = eventoEhReenvio(event);
    // The refetch and the sidebar work have already been started, so these cases suppress only the
    // notification.
    if (mine || open || system || muted || replay || !target)
        co_return;

    const QString displaySender = !sender.isEmpty() ? sender : !peer.isEmpty() ? peer : QStringLiteral("alguém");
    try {
        // The engine's one write of this event (its own subscription makes it): the row is
        // in the cache before the notification that opens it.
        QCoro::Task<> stored = m_context.sink()->messageStored(event);
        co_await stored;
    } catch (const std::exception& error) {
        appLog().w(QStringLiteral("[ws-router] falha ao gravar antes de notificar; notifica mesmo assim"), error);
    }
    // This object may be gone after the wait, so self is tested before the member m_context is
    // touched.
    if (!self || m_context.disposed)
        co_return;
    detached(showMessageNotification(payload, displaySender, generation),
             QStringLiteral("[ws-router] message notification"));
}

// Tries in order the contact's nickname, the label carried by the event, the cached title of the
// direct conversation and finally the sender name as given. Nicknames are looked up in lower case,
// so "Bob" finds the entry "bob". A blank nickname or title counts as none, and an exception moves
// on to the next source. After its wait it reads only its own parameters and locals, no member.
QCoro::Task<QString> WsMessageEvents::resolveSenderDisplay(std::optional<qint64> directId, QString displaySender,
                                                           QString senderLabel)
{
    QPointer<WsMessageEvents> self(this);
    try {
        const std::optional<ContactNickname> entry =
            m_context.container.read(contactNicknamesProvider)->nicknames().value(displaySender.toLower());
        if (entry && !entry->nickname.trimmed().isEmpty())
            co_return entry->nickname.trimmed();
    } catch (const std::exception&) {
    }
    if (!senderLabel.isEmpty())
        co_return senderLabel;
    if (directId) {
        try {
            QCoro::Task<std::optional<ConversationCacheRow>> lookup =
                m_context.container.read(appDatabaseProvider)->conversationById(*directId);
            const std::optional<ConversationCacheRow> row = co_await lookup;
            if (row && !row->title.trimmed().isEmpty())
                co_return row->title.trimmed();
        } catch (const std::exception&) {
        }
    }
    co_return displaySender;
}

QCoro::Task<> WsMessageEvents::showMessageNotification(QJsonObject payload, QString displaySender, quint64 generation)
{
    QPointer<WsMessageEvents> self(this);
    NotificationPrefs prefs;
    try {
        prefs = m_context.container.read(notificationPrefsProvider)->value();
    } catch (const std::exception&) {
        // Not readable: every switch on, as before the settings are loaded.
    }
    std::optional<qint64> read = readInt(payload, QStringLiteral("conversation_id"));
    if (!read)
        read = readInt(payload, QStringLiteral("conversationId"));
    // A missing or non-positive id means a direct message: id 7 is governed by the groupMessages
    // switch, id 0 by the messages switch.
    const qint64 conversationId = read.value_or(0);
    const bool group = conversationId > 0;
    if (!(group ? prefs.groupMessages : prefs.messages))
        co_return;
    const QString preview = previewOf(payload);
    if (preview.trimmed().isEmpty())
        co_return;
    const QString senderLabel = readText(payload, QStringLiteral("sender_label")).trimmed();
    std::optional<qint64> directId;
    if (!group && !displaySender.isEmpty())
        directId = dmConversationId(displaySender);

    QCoro::Task<QString> resolving = resolveSenderDisplay(directId, displaySender, senderLabel);
    const QString name = co_await resolving;
    if (!self || m_context.disposed)
        co_return;

    QString groupName;
    if (group) {
        groupName = readText(payload, QStringLiteral("conversation_name")).trimmed();
        // A name carried by the event spares the database lookup. If neither gives one, the title
        // shows just the sender.
        if (groupName.isEmpty()) {
            try {
                QCoro::Task<std::optional<ConversationCacheRow>> lookup =
                    m_context.container.read(appDatabaseProvider)->conversationById(conversationId);
                const std::optional<ConversationCacheRow> row = co_await lookup;
                if (row)
                    groupName = row->title.trimmed();
            } catch (const std::exception&) {
            }
            if (!self || m_context.disposed)
                co_return;
        }
    }

    // The message's session ended while its notification was made: nothing to show.
    if (m_context.sessionGeneration() != generation)
        co_return;

    try {
        const std::optional<qint64> clickTarget =
            conversationId >= 1 ? std::optional<qint64>(conversationId)
                                : (displaySender.isEmpty() ? std::nullopt
                                                           : std::optional<qint64>(dmConversationId(displaySender)));
        // A group named Equipe and the sender Bob give "Equipe — Bob"; without a group name the
        // title is "Bob".
        const QString title = groupName.isEmpty() ? name : groupName + QStringLiteral(" — ") + name;
        // Server text goes to the desktop as plain, well-formed text.
        DesktopNotification notification{sanitizeForText(title), sanitizeForText(preview), false,
                                         QUuid::createUuid().toString(QUuid::WithoutBraces)};
        // Copied before the notification is moved away, as both the record and a later withdraw()
        // need it.
        const QString notificationId = notification.payload;
        // Recorded before show() is awaited, so a click or the session's end during that wait
        // already finds the entry. No wait lies between the generation check and this line.
        remember(notificationId, ShownNotification{clickTarget, generation});
        QCoro::Task<> shown = m_context.container.read(desktopNotifierProvider)->show(std::move(notification));
        co_await shown;
        // The session ended while the desktop was showing it: taken back at once.
        if (self && m_context.sessionGeneration() != generation)
            withdraw(notificationId);
    } catch (const std::exception& error) {
        appLog().w(QStringLiteral("[ws-router] windows toast failed"), error);
    }
}
