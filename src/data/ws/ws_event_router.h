#pragma once

#include "core/time/clock.h"
#include "data/ws/call_decline.h"
#include "features/calls/domain/call.h"

#include <QHash>
#include <QJsonObject>
#include <QObject>
#include <QPointer>
#include <QStringList>

#include <QCoro/QCoroTask>

#include <memory>
#include <optional>

class ProviderContainer;
class WsMessageSink;

// Turns the events of the live connection into effects.
//
// A new message records the event's sequence number, refetches its conversation, moves
// the sidebar row at once, schedules a sidebar refresh (at most one per second: one at
// once, one trailing) and shows a desktop notification unless the message is the user's
// own, its conversation is open, it is a system line, the conversation is muted, the event
// is a replay, the user switched that kind off or the preview is blank. Receipts raise
// the cached message's status; a reaction refetches the open conversation. After a
// reconnect ("ws:ready", the first one after start excepted) the sidebar and the open
// conversation are fetched again and a full sync runs at most once per 30 s, not when the
// server says nothing was missed; the outbox is drained on every "ws:ready".
//
// Call events become four broadcasts (the signals below) and requests to the call engine.
//
// Every collaborator is read from the container when it is used, so a collaborator that
// is rebuilt (a new session) is the one used next. No failure stops the event stream.
class WsEventRouter : public QObject {
    Q_OBJECT
public:
    static constexpr qint64 kSidebarRefreshSpacingMicros = 1000000;
    static constexpr qint64 kCatchUpSpacingMicros = 30000000;
    /// How many clicked-notification targets are remembered at most.
    static constexpr qsizetype kRememberedNotifications = 256;

    explicit WsEventRouter(ProviderContainer& container, QObject* parent = nullptr);
    ~WsEventRouter() override;

    /// Starts listening to the connection's events; a second call changes nothing.
    void start();
    /// Stops listening for good: no timer stays and nothing is published afterwards.
    void dispose();

    bool isStarted() const { return m_started; }

    /// The conversation the chat screen shows; 0 or below: none.
    qint64 activeConversationId = -1;

    /// Handles one event (what the connection's events arrive through).
    void onEvent(const QJsonObject& event);

    /// The name of an event: its "event" value, else its "type" value, as text.
    static QString eventName(const QJsonObject& event);
    /// The integer under `key`: a number (truncated) or a decimal text; absent otherwise.
    static std::optional<qint64> readInt(const QJsonObject& payload, const QString& key);
    /// The text form of the value under `key`; "" when absent or null.
    static QString readText(const QJsonObject& payload, const QString& key);

signals:
    /// A call rings for this user.
    void incomingCall(const Call& call);
    /// The call ended.
    void callEnded(qint64 callId);
    /// This user accepted or declined the call on another device.
    void ringDismissed(qint64 callId);
    /// Another participant declined the call.
    void callDeclined(const CallDecline& decline);

private:
    void dispatch(const QString& name, const QJsonObject& event);
    QCoro::Task<> onMessageNew(QJsonObject event);
    QCoro::Task<> showMessageNotification(QJsonObject payload, QString displaySender);
    QCoro::Task<QString> resolveSenderDisplay(std::optional<qint64> directId, QString displaySender, QString senderLabel);
    QCoro::Task<> onNotificationActivated(QString payload);
    void refreshSidebar();
    void onReceiptStatus(const QJsonObject& event);
    void onReactionUpdate();
    void onWsReady(const QJsonObject& event);
    void onCallRing(const QJsonObject& event);
    void onCallEnded(const QJsonObject& event);
    void onCallParticipant(const QJsonObject& event);
    void onCallParticipants(const QJsonObject& event);
    void onCallSignal(const QJsonObject& event);
    void storeSequence(std::optional<qint64> sequence);
    bool isMuted(qint64 conversationId);
    QString currentUsername();
    std::shared_ptr<WsMessageSink> sink();

    ProviderContainer& m_container;
    std::shared_ptr<Clock> m_clock;
    QMetaObject::Connection m_events;
    QMetaObject::Connection m_notificationClicks;
    bool m_started = false;
    bool m_disposed = false;
    qint64 m_lastSidebarRefreshMicros = 0;
    std::unique_ptr<ClockTimer> m_sidebarTimer;
    bool m_firstReadySeen = false;
    qint64 m_lastCatchUpMicros = 0;
    // Click target of each notification shown, by the notification's identifier.
    QHash<QString, qint64> m_clickTargets;
    QStringList m_clickOrder;
};
