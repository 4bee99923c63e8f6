#pragma once

#include <QString>

#include <optional>

/// One conversation written whole to conversations_cache (ConversationsStore::upsert):
/// every column is written, so an empty optional stores null and a default member resets
/// its column. `updated_at` becomes the time of the write.
struct ConversationWrite {
    qint64 id = 0;
    QString type = QStringLiteral("dm");
    QString title;
    std::optional<QString> avatarUrl;
    std::optional<QString> coverUrl;
    std::optional<qint64> lastMsgId;
    /// Epoch milliseconds.
    std::optional<qint64> lastMsgTs;
    std::optional<QString> lastMsgSender;
    std::optional<QString> lastPreview;
    qint64 unreadCount = 0;
    std::optional<QString> permissions;
    bool isPinned = false;
    bool isArchived = false;
    bool isFavorite = false;
    bool manualUnread = false;
    bool isMuted = false;

    friend bool operator==(const ConversationWrite&, const ConversationWrite&) = default;
};
