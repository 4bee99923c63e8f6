#pragma once

#include "features/conversations/domain/conversation_type.h"

#include <QDateTime>
#include <QJsonObject>
#include <QString>

#include <optional>

/// One row of the sidebar, as an immutable value. A group's id is the server's conversation
/// id; a direct conversation's id is dmConversationId of the peer.
struct Conversation {
    qint64 id = 0;
    ConversationType type = ConversationType::dm;
    QString title;
    std::optional<QString> peer;          // direct conversations whose peer is known
    std::optional<QString> avatarUrl;     // absolute address
    std::optional<QDateTime> lastMessageAt; // in UTC: a local time is worked out where one is shown
    std::optional<QString> lastMsgSender;
    std::optional<QString> lastPreview;   // already turned into the shown text
    qint64 unreadCount = 0;
    bool isPinned = false;
    bool isArchived = false;
    bool isFavorite = false;
    bool manualUnread = false;
    bool isMuted = false;
    /// When the cache last wrote the row (its clock); it only breaks ties in the sidebar's
    /// order, and equality ignores it.
    qint64 updatedAt = 0;

    /// The conversation's address in sidebar requests and custom lists: "dm:" and the peer
    /// (just "dm:" when the peer is unknown), or "group:" and the id.
    QString targetKey() const;

    /// Builds a conversation from a cached sidebar row (column names: "id", "type", "title",
    /// "avatar_url", "last_msg_ts" in epoch milliseconds, "last_msg_sender", "last_preview",
    /// "unread_count" and the five flags). Flags read leniently (true, a non-zero number,
    /// "1", "true" or "yes"); the preview goes through conversationPreview. The peer comes
    /// from the caller and is kept for direct conversations only.
    static Conversation fromJson(const QJsonObject& row, const std::optional<QString>& peer = std::nullopt);

    /// Equality covers the first nine fields; the five flags do not take part.
    friend bool operator==(const Conversation& a, const Conversation& b);
};

size_t qHash(const Conversation& c, size_t seed = 0);

/// The time of a last message given in epoch milliseconds, in UTC; none for a time out of
/// the representable range. (A local time costs microseconds to build, the sidebar
/// builds thousands.)
std::optional<QDateTime> lastMessageTimeFromMs(std::optional<qint64> epochMs);
