#pragma once

#include <QJsonObject>
#include <QString>

#include <QCoro/QCoroTask>

/// What the real-time event router asks of the messages engine: storing a message event,
/// receipts, refetching conversations (after a new message, a reaction or a reconnect),
/// draining the outbox and the catch-up sync. Every operation is started without being
/// awaited except `persistirEventoWs`, which runs before a message is notified.
class WsMessageSink {
public:
    virtual ~WsMessageSink() = default;

    /// Stores a message event in the cache (insert or update by id, matching the nonce
    /// of a message this client is still sending).
    virtual QCoro::Task<> persistirEventoWs(QJsonObject event) = 0;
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
