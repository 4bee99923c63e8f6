#pragma once

#include "data/local/cache_operations.h"
#include "data/local/conversation_cache_row.h"
#include "data/local/stores/conversation_write.h"

#include <QList>
#include <QString>

#include <optional>

/// The queries of conversations_cache, on the database worker (`ops.conversations()`).
class ConversationsStore {
public:
    explicit ConversationsStore(CacheOperations& ops);

    std::optional<ConversationCacheRow> byId(qint64 id);
    /// Writes every column of the conversation (see ConversationWrite).
    void upsert(const ConversationWrite& conversation);
    /// Moves the conversation's last message forward; 1 when applied, 0 when there is no
    /// row or the message is older than the row's last message.
    int applyIncomingMessage(qint64 conversationId, bool bumpUnread, std::optional<qint64> lastMsgId,
        const std::optional<QString>& preview, const std::optional<QString>& sender, qint64 timeMs);
    /// Every conversation, latest message first (rows without one last).
    QList<ConversationCacheRow> all();
    /// The first `limit` conversations in the sidebar's order: pinned ones first, then the
    /// latest message first (none counts as 0), the row written last, the higher id.
    QList<ConversationCacheRow> firstInSidebarOrder(int limit);
    /// Where a row stands in the sidebar's order (its pinned flag, last message time with
    /// none as 0, time written and id, each ordered from high to low).
    struct SidebarPlace {
        bool pinned = false;
        qint64 lastMsgTs = 0;
        qint64 updatedAt = 0;
        qint64 id = 0;
    };
    /// Up to `limit` conversations (every one when `limit` <= 0) in the sidebar's order,
    /// those that come after `after` when it is given.
    QList<ConversationCacheRow> inSidebarOrder(const std::optional<SidebarPlace>& after, int limit);
    /// How many conversations the cache holds.
    qsizetype count();
    /// The rows among these ids, in no particular order.
    QList<ConversationCacheRow> byIds(const QList<qint64>& ids);
    void markRead(qint64 conversationId);
    /// Sets the title of a group's row (its type "group"), written at `nowMs`; gives the
    /// number of rows changed (0: no such row).
    int setGroupTitle(qint64 id, const QString& title, qint64 nowMs);
    /// Deletes every conversation that holds no message.
    void removeWithoutMessages();
    /// Deletes every conversation, row by row.
    void removeAll();

private:
    CacheOperations& m_ops;
};
