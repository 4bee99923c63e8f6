#pragma once

#include <QHash>
#include <QJsonObject>
#include <QObject>
#include <QString>
#include <QStringList>

#include <QCoro/QCoroTask>

#include <optional>

class ConversationsRepository;
class SidebarRefreshThrottle;
class WsRouteContext;

/// The router's message family ("message:new", "message", "msg:new").
///
/// A new message of the open session scope's user (one that arrives while no scope is open
/// is left alone) records the event's sequence number, refetches its conversation, moves
/// the sidebar row at once and asks for a sidebar refresh. It shows a desktop notification
/// once the engine has stored the message, unless the message is the user's own, its
/// conversation is open, it is a system line, the conversation is muted, the event is a
/// replay, the user switched that kind off or the preview is blank. The engine stores every
/// message event once, by itself; this family only awaits that write.
///
/// Notifications belong to the session they were shown in: a message whose session ended
/// before its notification was ready shows none, the session's end takes back every
/// notification shown, and a click that arrives after the session changed opens nothing.
class WsMessageEvents : public QObject {
    Q_OBJECT
public:
    /// How many notifications shown are remembered at most (for their clicks and to take
    /// them back at the session's end).
    static constexpr qsizetype kRememberedNotifications = 256;

    WsMessageEvents(WsRouteContext& context, SidebarRefreshThrottle& sidebar, QObject* parent = nullptr);

    QCoro::Task<> onMessageNew(QJsonObject event);

    /// The conversation of the notification shown under this identifier, forgotten once
    /// taken; none for a notification this family did not show, or one shown in a session
    /// that has ended.
    std::optional<qint64> takeClickTarget(const QString& notificationId);
    /// The session ended: every notification shown is taken back from the desktop and
    /// forgotten.
    void endSession();
    /// Forgets every notification shown.
    void clear();

private:
    struct ShownNotification {
        std::optional<qint64> clickTarget;
        /// The session generation it was shown in.
        quint64 generation = 0;
    };

    QCoro::Task<> showMessageNotification(QJsonObject payload, QString displaySender, quint64 generation);
    void remember(const QString& notificationId, ShownNotification shown);
    /// Forgets the notification and takes it back from the desktop.
    void withdraw(const QString& notificationId);
    QCoro::Task<QString> resolveSenderDisplay(std::optional<qint64> directId, QString displaySender, QString senderLabel);
    static bool isMuted(const ConversationsRepository& sidebar, qint64 conversationId);

    WsRouteContext& m_context;
    SidebarRefreshThrottle& m_sidebar;
    // Each notification shown, by its identifier, oldest first in m_shownOrder.
    QHash<QString, ShownNotification> m_shown;
    QStringList m_shownOrder;
};
