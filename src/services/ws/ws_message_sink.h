#pragma once

#include <QJsonObject>
#include <QString>

#include <QCoro/QCoroTask>

/// What the real-time event router asks of the messages engine: the stored message of an
/// event, receipts, refetching conversations (after a new message, a reaction or a
/// reconnect), draining the outbox and the catch-up sync. Every operation is started
/// without being awaited except `messageStored`, which completes before a message is
/// notified.
class WsMessageSink {
public:
    virtual ~WsMessageSink() = default;

    /// Completes when the message of this event is in the cache. The engine stores every
    /// message event it hears, once (insert or update by id, matching the nonce of a
    /// message this client is still sending); this joins that write, and makes it only
    /// when the engine did not hear the event.
    virtual QCoro::Task<> messageStored(QJsonObject event) = 0;
    /// Raises a cached message's status to "delivered" or "read"; `played` marks a voice
    /// message played.
    virtual QCoro::Task<> applyReceiptStatus(qint64 messageId, QString status, bool played) = 0;
    /// Fetches the newest page of a conversation.
    virtual QCoro::Task<> refresh(qint64 conversationId) = 0;
    /// Fetches the newest page of the direct conversation with `peer`.
    virtual QCoro::Task<> refreshByPeer(QString peer) = 0;
    /// Fetches the open conversation again (its reactions and receipts included).
    virtual QCoro::Task<> refreshActive(qint64 conversationId) = 0;
    /// Sends the queued messages of the offline outbox.
    virtual QCoro::Task<> flushOutbox() = 0;
    /// The full sync of every sidebar conversation, with its default window.
    virtual QCoro::Task<> runFullSync() = 0;
};
