#pragma once

#include "data/local/cache_operations.h"
#include "data/local/message_cache_row.h"

#include <QList>

/// The offline outbox, on the database worker (`ops.outbox()`): the messages_cache rows
/// waiting to be sent ("queued") and the sends that never got an answer.
class OutboxStore {
public:
    explicit OutboxStore(CacheOperations& ops);

    /// Every "queued" row, oldest first.
    QList<MessageCacheRow> queued();
    /// Marks every "sending" row, and every "sent" row with a local (negative) id, as
    /// "failed"; gives their ids. Meant for start-up, when no send is in flight.
    QList<qint64> markStaleSendingAsFailed();
    /// Puts the same rows back in the queue ("queued"): for the end of a session, whose
    /// sends in flight can no longer record their answer. The same user's next session
    /// drains them under their own nonces, which the server keeps once. Gives how many.
    int requeueUnconfirmed();

private:
    CacheOperations& m_ops;
};
