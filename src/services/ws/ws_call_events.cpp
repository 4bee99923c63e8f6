/*
 * Translates call events of the live connection into signals and into requests to the open
 * session's call engine. Each handler reads its fields first and goes no further when they do not
 * identify a usable call. In the end and participant handlers the signals go out before the
 * disposed check, which holds back only the follow-up work. Asynchronous work is launched through
 * detached(), so no handler waits for it. The engine is looked up anew for each event, so a new
 * session scope takes effect with the next one.
 */
#include "services/ws/ws_call_events.h"

#include "core/async/detached.h"
#include "core/logger/app_logger.h"
#include "core/providers/provider_container.h"
#include "data/push/push_providers.h"
#include "features/calls/data/call_signaling.h"
#include "features/calls/data/webrtc_call_service.h"
#include "platform/channels/native_channel_provider.h"
#include "platform/channels/no_native_handler_exception.h"
#include "services/session/session_objects.h"
#include "services/ws/ws_event_fields.h"
#include "services/ws/ws_route_context.h"

#include <QJsonArray>
#include <QJsonDocument>

using namespace WsEventFields;

namespace {

/// The call object of a call event: its "chamada" object, else the payload itself when it
/// carries an "id" or a "conversation_id"; absent otherwise. A call object that cannot be
/// read throws.
std::optional<Call> extractCall(const QJsonObject& event)
{
    // Because payloadOf() falls back to the event itself, the call may sit under "chamada" or
    // directly in the payload, with or without a surrounding "data" object.
    const QJsonObject payload = payloadOf(event);
    const QJsonValue nested = payload.value(QLatin1String("chamada"));
    if (nested.isObject())
        return Call::fromJson(nested.toObject());
    if (!payload.contains(QLatin1String("id")) && !payload.contains(QLatin1String("conversation_id")))
        return std::nullopt;
    return Call::fromJson(payload);
}

/// Asks the native side to stop ringing for the call. No native side does that on the
/// desktop: that answer is no failure.
QCoro::Task<> stopNativeRinging(std::shared_ptr<NativeChannel> channel, qint64 callId)
{
    // The channel, the method name and the arguments live in this coroutine's frame and so stay
    // valid while the reply is awaited. An exception other than NoNativeHandlerException passes on
    // to whoever awaits the task.
    const QString method = QStringLiteral("stop");
    const QVariantMap arguments{{QStringLiteral("call_id"), QString::number(callId)}};
    try {
        QCoro::Task<QVariant> stopping = channel->invokeMethod(method, arguments);
        co_await stopping;
    } catch (const NoNativeHandlerException&) {
    }
}

} // namespace

WsCallEvents::WsCallEvents(WsRouteContext& context, QObject* parent)
    : QObject(parent)
    , m_context(context)
{
}

void WsCallEvents::onCallRing(const QJsonObject& event)
{
    const std::optional<Call> call = extractCall(event);
    if (!call || call->id == 0) {
        appLog().d(QStringLiteral("[ws-router] ring event without a usable call: %1")
                    .arg(QString::fromUtf8(QJsonDocument(event).toJson(QJsonDocument::Compact))));
        return;
    }
    // The ring is dropped only when both names are known and equal; without a current user or an
    // initiator it is published.
    const QString me = m_context.currentUsername();
    if (!me.isEmpty() && call->initiatedBy && *call->initiatedBy == me)
        return;
    emit incomingCall(*call);
}

void WsCallEvents::onCallEnded(const QJsonObject& event)
{
    const std::optional<Call> call = extractCall(event);
    // An absent call becomes 0, so one check rejects it together with zero and negative ids.
    const qint64 callId = call ? call->id : 0;
    if (callId <= 0)
        return;
    emit callEnded(callId);
    // Read after the emit, so a disposal caused by a directly connected receiver also stops the
    // work below.
    if (m_context.disposed)
        return;

    detached([this, callId] {
        return stopNativeRinging(m_context.container.read(nativeChannelProvider(QStringLiteral("kova/call"))), callId);
    }, QStringLiteral("[ws-router] native ring stop"));

    // The engine's hang-up takes no id: only a call the engine actually holds under this
    // id is hung up, so a late end event of an earlier call cannot end the current one.
    const std::shared_ptr<WebrtcCallService> engine = callEngine();
    if (engine && engine->currentCallId() == callId)
        detached(engine->hangup(), QStringLiteral("[ws-router] hang-up on call end"));

    // Notification ids are int while call ids have 64 bits, so the low 31 bits are kept, which
    // never gives a negative id: 5 stays 5, and 2147483653 becomes 5 as well. Only a notification
    // posted under the same reduced id is cancelled.
    detached([this, id = static_cast<int>(callId & 0x7FFFFFFF)] {
        return m_context.container.read(localNotificationsProvider)->cancel(id);
    }, QStringLiteral("[ws-router] cancel call notif"));
}

void WsCallEvents::onCallParticipant(const QJsonObject& event)
{
    const QJsonObject payload = payloadOf(event);
    const QString user = readText(payload, QStringLiteral("usuario"));
    const QString state = readText(payload, QStringLiteral("estado"));
    const qint64 callId = readInt(payload, QStringLiteral("chamada_id")).value_or(0);
    if (callId <= 0 || user.isEmpty())
        return;
    // Without a current user it cannot be told whether the event is about this user or another
    // participant, so it is dropped.
    const QString me = m_context.currentUsername();
    if (me.isEmpty())
        return;
    // This user's own answer only dismisses the ring. The return below keeps own states from being
    // published as a decline or handed to the engine.
    if (user == me) {
        if (state == QLatin1String("aceito") || state == QLatin1String("recusado"))
            emit ringDismissed(callId);
        return;
    }
    if (state == QLatin1String("recusado"))
        emit callDeclined(CallDecline{callId, user});
    if (m_context.disposed)
        return;
    // The single change is wrapped as a one-element list, so it enters the engine through the same
    // call as the full list in onCallParticipants(). An "aceito" of another participant is not
    // forwarded from here.
    if (state == QLatin1String("recusado") || state == QLatin1String("encerrado") || state == QLatin1String("perdido")) {
        const QJsonArray one{QJsonObject{{QStringLiteral("usuario"), user}, {QStringLiteral("estado"), state}}};
        if (const std::shared_ptr<WebrtcCallService> engine = callEngine())
            engine->syncParticipants(callId, one);
    }
}

void WsCallEvents::onCallParticipants(const QJsonObject& event)
{
    const QJsonObject payload = payloadOf(event);
    const qint64 callId = readInt(payload, QStringLiteral("chamada_id")).value_or(0);
    const QJsonValue list = payload.value(QLatin1String("participantes"));
    const std::shared_ptr<WebrtcCallService> engine = callEngine();
    // An empty array passes this check and reaches the engine as a list without participants; a
    // missing or non-array value does not.
    if (engine && callId > 0 && list.isArray())
        engine->syncParticipants(callId, list.toArray());
}

void WsCallEvents::onCallSignal(const QJsonObject& event)
{
    const std::optional<CallSignal> signal = CallSignaling::fromWsEvent(event);
    const std::shared_ptr<WebrtcCallService> engine = callEngine();
    if (signal && engine)
        detached(engine->onSignal(*signal), QStringLiteral("[ws-router] call signal"));
}

std::shared_ptr<WebrtcCallService> WsCallEvents::callEngine() const
{
    // The caller gets a shared pointer of its own, which keeps the engine alive even if the scope
    // closes during the call.
    const std::shared_ptr<const SessionObjects> session = m_context.session();
    return session ? session->callEngine : nullptr;
}
