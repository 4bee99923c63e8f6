#pragma once

#include "data/local/conversation_cache_row.h"
#include "features/conversations/data/conv_meta.h"
#include "features/conversations/domain/conversation.h"

#include <QHash>
#include <QSet>
#include <QString>

#include <optional>

/// The overlay of the user's flag changes that the sidebar shows before the server confirms
/// them (pin, archive, favourite, mute, read, unread), by conversation id. They stand over
/// the cached flags until the cache catches up (its row shows the same), a refresh brings
/// the server's flags back, or a refused change is undone.
class SidebarFlagOverrides {
public:
    /// The conversation's override, when it has one.
    std::optional<ConvMeta> of(qint64 conversationId) const;

    /// The flags a sidebar action shows at once, from the conversation's override or else
    /// its current flags; none for an action without a local effect (anything but "pin",
    /// "unpin", "archive", "unarchive", "favoritar", "desfavoritar", "silenciar",
    /// "dessilenciar", "marcar_lida" and "marcar_nao_lida").
    std::optional<ConvMeta> forAction(const Conversation& conversation, const QString& acao) const;
    /// The flags of a conversation just read: no manual unread mark and an unread count of
    /// 0, the other flags from its override or else from its cached row (when there is one).
    ConvMeta forRead(qint64 conversationId, const ConversationCacheRow* cached) const;

    void set(qint64 conversationId, const ConvMeta& flags);
    /// Puts back the override an action replaced: `previous`, or none.
    void restore(qint64 conversationId, const std::optional<ConvMeta>& previous);
    /// The server's flags replace every override; gives the conversations whose flags this
    /// changed (or that had an override or gained one).
    QSet<qint64> replaceAll(QHash<qint64, ConvMeta> serverFlags);

    /// Drops the conversation's override when its cached row now shows the same flags (and
    /// the same unread count, when the override sets one): the cache has caught up.
    void settle(const ConversationCacheRow& row);
    /// The conversations with an override.
    QList<qint64> conversationIds() const { return m_overrides.keys(); }

    /// The unread count and flags a conversation built from this cached row shows.
    void applyTo(Conversation& conversation, const ConversationCacheRow& row) const;

private:
    QHash<qint64, ConvMeta> m_overrides;
};
