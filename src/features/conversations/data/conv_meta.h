#pragma once

#include <QtGlobal>

#include <optional>

/// The optimistic flags of one conversation: what the sidebar shows until the next
/// successful refresh brings the server's flags back (or a refused action rolls it back).
struct ConvMeta {
    bool isPinned = false;
    bool isArchived = false;
    bool isFavorite = false;
    bool manualUnread = false;
    bool isMuted = false;
    /// Shown instead of the cached unread count; absent: the cached count applies.
    std::optional<qint64> unreadOverride;

    friend bool operator==(const ConvMeta&, const ConvMeta&) = default;

    /// The values to change; an absent member keeps the current value.
    struct Changes {
        std::optional<bool> isPinned;
        std::optional<bool> isArchived;
        std::optional<bool> isFavorite;
        std::optional<bool> manualUnread;
        std::optional<bool> isMuted;
        std::optional<qint64> unreadOverride;
        /// Makes the unread override absent, whatever `unreadOverride` says.
        bool clearUnreadOverride = false;
    };

    ConvMeta copyWith(const Changes& changes) const
    {
        ConvMeta copy = *this;
        copy.isPinned = changes.isPinned.value_or(isPinned);
        copy.isArchived = changes.isArchived.value_or(isArchived);
        copy.isFavorite = changes.isFavorite.value_or(isFavorite);
        copy.manualUnread = changes.manualUnread.value_or(manualUnread);
        copy.isMuted = changes.isMuted.value_or(isMuted);
        if (changes.clearUnreadOverride)
            copy.unreadOverride.reset();
        else if (changes.unreadOverride)
            copy.unreadOverride = changes.unreadOverride;
        return copy;
    }
};
