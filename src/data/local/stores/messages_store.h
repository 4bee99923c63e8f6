#pragma once

#include "data/local/cache_operations.h"
#include "data/local/conversation_send_count.h"
#include "data/local/message_cache_row.h"
#include "data/local/message_page_key.h"
#include "data/local/stores/message_write.h"

#include <QHash>
#include <QList>
#include <QString>

#include <functional>
#include <optional>

/// The queries of messages_cache, on the database worker (`ops.messages()`).
class MessagesStore {
public:
    explicit MessagesStore(CacheOperations& ops);

    std::optional<MessageCacheRow> byId(qint64 id);
    /// One query for any number of ids; ids without a row are missing from the result.
    QHash<qint64, MessageCacheRow> byIds(const QList<qint64>& ids);
    /// Inserts or updates one message; see MessageWrite for what each member keeps.
    void insert(const MessageWrite& message);
    /// Sets the status whatever it was (the client uses it to mark a message "failed").
    void setStatus(qint64 id, const QString& status);
    /// Raises the status along queued < sending < sent < delivered < read, never lowers
    /// it, and never moves a "failed" row.
    void bumpStatus(qint64 id, const QString& status);
    void remove(qint64 id);
    /// Deletes every message with a server id (0 and above).
    void removeServerRows();
    /// Deletes every message with a server id but the unsent ones ("queued", "sending",
    /// "failed").
    void removeServerRowsButUnsent();
    void markAudioPlayed(qint64 id);
    /// Every message of a conversation in ascending (timestamp, id) order.
    QList<MessageCacheRow> byConversation(qint64 conversationId);
    /// The message right after (timestamp, id) in its conversation's order.
    std::optional<MessageCacheRow> nextInConversation(qint64 conversationId, qint64 timestamp, qint64 id);
    /// How many messages the cache holds, and the sum of their file sizes.
    struct Totals {
        qint64 count = 0;
        qint64 fileBytes = 0;
    };
    Totals totals();
    /// Up to `limit` messages of a conversation, the newest ones or those just before
    /// `before`, in ascending (timestamp, id) order.
    QList<MessageCacheRow> page(qint64 conversationId, int limit, std::optional<MessagePageKey> before);
    /// The same page newest first, each row handed to `take` as it is read: one row object
    /// is filled again for every row, so `take` may move its values out (no list of rows).
    void pageNewestFirst(qint64 conversationId, int limit, std::optional<MessagePageKey> before,
                         const std::function<void(MessageCacheRow&)>& take);
    /// Unread messages not sent by `me` whose body contains "@" + `me` (ASCII letters in
    /// any case). The caller refines the candidates.
    QList<MessageCacheRow> unreadMentionCandidates(const QString& me);
    /// The same, among these ids only.
    QList<MessageCacheRow> unreadMentionCandidatesAmong(const QString& me, const QList<qint64>& ids);
    /// Per conversation: how many messages `me` sent since `sinceMs`, and when the latest.
    QList<ConversationSendCount> contagemDeEnviosPorConversa(qint64 sinceMs, const QString& me);
    /// The peer of a direct conversation as its cached messages show it.
    std::optional<QString> dmPeerForConversation(qint64 conversationId, const QString& me, bool fallbackToSender);

private:
    CacheOperations& m_ops;
};
