#pragma once

#include "data/ws/call_decline.h"
#include "features/calls/domain/call.h"

#include <QJsonObject>
#include <QObject>

#include <memory>

class WebrtcCallService;
class WsRouteContext;

/// The router's call family: call events become four broadcasts (the signals below, which
/// the router passes on as its own) and requests to the call engine. A ring of a call this
/// user started is not published; an end event hangs up only a call the engine holds under
/// that id; a participant's refusal, end or miss is handed to the engine. The engine is the
/// open session scope's; while no scope is open, no event reaches one.
class WsCallEvents : public QObject {
    Q_OBJECT
public:
    explicit WsCallEvents(WsRouteContext& context, QObject* parent = nullptr);

    void onCallRing(const QJsonObject& event);
    void onCallEnded(const QJsonObject& event);
    void onCallParticipant(const QJsonObject& event);
    void onCallParticipants(const QJsonObject& event);
    void onCallSignal(const QJsonObject& event);

signals:
    void incomingCall(const Call& call);
    void callEnded(qint64 callId);
    void ringDismissed(qint64 callId);
    void callDeclined(const CallDecline& decline);

private:
    /// The open session scope's call engine; none while no scope is open.
    std::shared_ptr<WebrtcCallService> callEngine() const;

    WsRouteContext& m_context;
};
