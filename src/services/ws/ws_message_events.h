#pragma once

#include <QHash>
#include <QJsonObject>
#include <QObject>
#include <QString>
#include <QStringList>

#include <QCoro/QCoroTask>

#include <optional>

class SidebarRefreshThrottle;
class WsRouteContext;

/// The router's message family ("message:new", "message", "msg:new").
///
/// A new message records the event's sequence number, refetches its conversation, moves
/// the sidebar row at once and asks for a sidebar refresh. It shows a desktop notification
/// once the engine has stored the message, unless the message is the user's own, its
/// conversation is open, it is a system line, the conversation is muted, the event is a
/// replay, the user switched that kind off or the preview is blank. The engine stores every
/// message event once, by itself; this family only awaits that write.
class WsMessageEvents : public QObject {
    Q_OBJECT
public:
    /// How many clicked-notification targets are remembered at most.
    static constexpr qsizetype kRememberedNotifications = 256;

    WsMessageEvents(WsRouteContext& context, SidebarRefreshThrottle& sidebar, QObject* parent = nullptr);

    QCoro::Task<> onMessageNew(QJsonObject event);

    /// The conversation of the notification shown under this identifier, forgotten once
    /// taken; none for a notification this family did not show.
    std::optional<qint64> takeClickTarget(const QString& notificationId);
    /// Forgets every notification shown.
    void clear();

private:
    QCoro::Task<> showMessageNotification(QJsonObject payload, QString displaySender);
    QCoro::Task<QString> resolveSenderDisplay(std::optional<qint64> directId, QString displaySender, QString senderLabel);
    bool isMuted(qint64 conversationId);

    WsRouteContext& m_context;
    SidebarRefreshThrottle& m_sidebar;
    // Click target of each notification shown, by the notification's identifier.
    QHash<QString, qint64> m_clickTargets;
    QStringList m_clickOrder;
};
