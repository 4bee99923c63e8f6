/*
 * Passes receipts and reactions on to the messages engine without waiting for the result. A
 * receipt is acted on only while a session is open; a reaction update depends on the active
 * conversation in the shared context. Both give detached() a lambda that holds this object by
 * plain pointer.
 */
#include "services/ws/ws_receipt_events.h"

#include "core/async/detached.h"
#include "core/logger/app_logger.h"
#include "services/ws/ws_event_fields.h"
#include "services/session/session_objects.h"
#include "services/ws/ws_message_sink.h"
#include "services/ws/ws_route_context.h"

using namespace WsEventFields;

WsReceiptEvents::WsReceiptEvents(WsRouteContext& context)
    : m_context(context)
{
}

void WsReceiptEvents::onReceiptStatus(const QJsonObject& event)
{
    // Between a session's end and the next sign-in the event belongs to no one: not even
    // its sequence number is kept.
    if (!m_context.session())
        return;
    const QJsonObject payload = payloadOf(event);
    // Stored before the checks below, so a receipt dropped for its id or status still records its
    // sequence number.
    m_context.storeSequence(readInt(payload, QStringLiteral("_seq")));
    const std::optional<qint64> messageId = readInt(payload, QStringLiteral("message_id"));
    const QString status = readText(payload, QStringLiteral("status"));
    const QJsonValue playedValue = payload.value(QLatin1String("played"));
    // true and the number 1 count as played; 2, the text "1" and a missing value do not.
    const bool played = (playedValue.isBool() && playedValue.toBool())
                        || (playedValue.isDouble() && playedValue.toDouble() == 1.0);
    if (!messageId || *messageId <= 0)
        return;
    if (status != QLatin1String("delivered") && status != QLatin1String("read"))
        return;
    detached([this, id = *messageId, status, played] { return m_context.sink()->applyReceiptStatus(id, status, played); },
             QStringLiteral("[ws-router] receipt:status"));
}

void WsReceiptEvents::onReactionUpdate()
{
    if (m_context.activeConversationId <= 0)
        return;
    // The id is copied now, so switching conversations before the lambda runs does not change
    // which one is refetched.
    detached([this, id = m_context.activeConversationId] { return m_context.sink()->refreshActive(id); },
             QStringLiteral("[ws-router] reaction:update refetch"));
}
