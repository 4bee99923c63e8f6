#pragma once

#include "data/ws/call_decline.h"
#include "features/calls/domain/call.h"
#include "services/ws/sidebar_refresh_throttle.h"
#include "services/ws/ws_catch_up.h"

#include <QJsonObject>
#include <QObject>

#include <memory>
#include <optional>

class ProviderContainer;
class WsCallEvents;
class WsMessageEvents;
class WsReceiptEvents;
class WsRouteContext;

// Turns the events of the live connection into effects: the one dispatcher in front of
// the event families.
//
// - messages ("message:new", "message", "msg:new"): WsMessageEvents (sidebar, refetch,
//   desktop notification once the engine has stored the message);
// - receipts and reactions ("receipt:status", "reaction:update"): WsReceiptEvents;
// - calls ("chamada:*", "call:ring", "call:end"): WsCallEvents, whose broadcasts come out
//   as this router's signals;
// - catch-up after "ws:ready": WsCatchUp.
//
// The sidebar refresh (at most one per second, one trailing) is shared by the message and
// catch-up families. What belongs to the signed-in user (the messages engine, the sidebar,
// the call engine) is the open session scope's, handed in when it opens (WsRouteContext):
// an event that arrives while no scope is open reaches no user's objects. No failure stops
// the event stream.
class WsEventRouter : public QObject {
    Q_OBJECT
public:
    static constexpr qint64 kSidebarRefreshSpacingMicros = SidebarRefreshThrottle::kSpacingMicros;
    static constexpr qint64 kCatchUpSpacingMicros = WsCatchUp::kSpacingMicros;

    explicit WsEventRouter(ProviderContainer& container, QObject* parent = nullptr);
    ~WsEventRouter() override;

    /// Starts listening to the connection's events; a second call changes nothing.
    void start();
    /// Stops listening for good: no timer stays and nothing is published afterwards.
    void dispose();

    bool isStarted() const { return m_started; }

    /// The conversation the chat screen shows; 0 or below: none.
    qint64 activeConversationId() const;
    void setActiveConversationId(qint64 conversationId);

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
    /// The user clicked the desktop notification of a message of this conversation (the
    /// app layer brings the window forward and opens the chat). Never for a notification
    /// of a session that has ended: sign-out and expiry take those back.
    void conversationOpenRequested(qint64 conversationId);

private:
    void dispatch(const QString& name, const QJsonObject& event);
    void onNotificationActivated(const QString& notificationId);

    // Declared first: the families hold references to it.
    std::unique_ptr<WsRouteContext> m_context;
    std::unique_ptr<SidebarRefreshThrottle> m_sidebar;
    std::unique_ptr<WsMessageEvents> m_messages;
    std::unique_ptr<WsReceiptEvents> m_receipts;
    std::unique_ptr<WsCallEvents> m_calls;
    std::unique_ptr<WsCatchUp> m_catchUp;
    QMetaObject::Connection m_events;
    QMetaObject::Connection m_notificationClicks;
    QMetaObject::Connection m_sessionEnds;
    bool m_started = false;
};
