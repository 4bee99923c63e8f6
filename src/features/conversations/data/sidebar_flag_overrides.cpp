/*
 * Keeps one full set of flags per conversation that wins over the cached row while it exists.
 * forAction() and forRead() only compute flags; the caller stores them with set(). An entry then
 * leaves through restore(), replaceAll() or settle(), and applyTo() merges what remains into the
 * conversation shown.
 */
#include "features/conversations/data/sidebar_flag_overrides.h"

namespace {

// Names only the fields an action touches, so the other flags keep their starting values. An
// absent result marks an action without a local effect.
std::optional<ConvMeta::Changes> flagChangesOfSidebarAction(const QString& acao)
{
    using C = ConvMeta::Changes;
    if (acao == u"marcar_lida")
        return C{.manualUnread = false, .unreadOverride = 0};
    // Drops an earlier override of 0, so the row's own unread count shows again beside the manual
    // mark.
    if (acao == u"marcar_nao_lida")
        return C{.manualUnread = true, .clearUnreadOverride = true};
    // The pair shares a branch: the comparison gives true for "pin" and false for "unpin".
    if (acao == u"pin" || acao == u"unpin")
        return C{.isPinned = acao == u"pin"};
    if (acao == u"archive" || acao == u"unarchive")
        return C{.isArchived = acao == u"archive"};
    if (acao == u"favoritar" || acao == u"desfavoritar")
        return C{.isFavorite = acao == u"favoritar"};
    if (acao == u"silenciar" || acao == u"dessilenciar")
        return C{.isMuted = acao == u"silenciar"};
    return std::nullopt;
}

} // namespace

std::optional<ConvMeta> SidebarFlagOverrides::of(qint64 conversationId) const
{
    if (const auto it = m_overrides.constFind(conversationId); it != m_overrides.cend())
        return *it;
    return std::nullopt;
}

std::optional<ConvMeta> SidebarFlagOverrides::forAction(const Conversation& conversation, const QString& acao) const
{
    const std::optional<ConvMeta::Changes> changes = flagChangesOfSidebarAction(acao);
    if (!changes)
        return std::nullopt;
    ConvMeta start;
    // Starting from the existing override lets actions add up: archiving a conversation whose pin
    // is still unconfirmed keeps the pin.
    if (const auto it = m_overrides.constFind(conversation.id); it != m_overrides.cend()) {
        start = *it;
    } else {
        // The unread count is not copied, so later changes to the cached count still show unless
        // the action overrides it.
        start.isPinned = conversation.isPinned;
        start.isArchived = conversation.isArchived;
        start.isFavorite = conversation.isFavorite;
        start.manualUnread = conversation.manualUnread;
        start.isMuted = conversation.isMuted;
    }
    return start.copyWith(*changes);
}

ConvMeta SidebarFlagOverrides::forRead(qint64 conversationId, const ConversationCacheRow* cached) const
{
    if (const auto it = m_overrides.constFind(conversationId); it != m_overrides.cend())
        return it->copyWith({.manualUnread = false, .unreadOverride = 0});
    ConvMeta next;
    // Without an override or a cached row, the remaining flags stay at ConvMeta's defaults.
    if (cached) {
        next.isPinned = cached->isPinned;
        next.isArchived = cached->isArchived;
        next.isFavorite = cached->isFavorite;
        next.isMuted = cached->isMuted;
    }
    next.manualUnread = false;
    next.unreadOverride = 0;
    return next;
}

void SidebarFlagOverrides::set(qint64 conversationId, const ConvMeta& flags)
{
    m_overrides.insert(conversationId, flags);
}

void SidebarFlagOverrides::restore(qint64 conversationId, const std::optional<ConvMeta>& previous)
{
    // Removing matters when there was no override: storing default flags instead would hide the
    // cached ones.
    if (previous)
        m_overrides.insert(conversationId, *previous);
    else
        m_overrides.remove(conversationId);
}

QSet<qint64> SidebarFlagOverrides::replaceAll(QHash<qint64, ConvMeta> serverFlags)
{
    QSet<qint64> changed;
    // value() gives default flags for a missing key, so contains() is needed to report an override
    // that equals the defaults and is absent from the server's set.
    for (auto it = m_overrides.cbegin(); it != m_overrides.cend(); ++it)
        if (serverFlags.value(it.key()) != *it || !serverFlags.contains(it.key()))
            changed.insert(it.key());
    // Adds the ids only the server has. With overrides for 1 and 2, and server flags for 3 and an
    // unchanged 2, the result is 1 and 3.
    for (auto it = serverFlags.cbegin(); it != serverFlags.cend(); ++it)
        if (!m_overrides.contains(it.key()))
            changed.insert(it.key());
    // Must follow both loops, which compare the old overrides with the new flags.
    m_overrides = std::move(serverFlags);
    return changed;
}

void SidebarFlagOverrides::settle(const ConversationCacheRow& row)
{
    const auto it = m_overrides.constFind(row.id);
    if (it == m_overrides.cend())
        return;
    // Every flag must match, because the override is dropped as a whole. An absent unread override
    // matches any count; an override of 0 against a row count of 3 keeps the entry.
    const bool caughtUp = it->isPinned == row.isPinned && it->isArchived == row.isArchived
        && it->isFavorite == row.isFavorite && it->manualUnread == row.manualUnread && it->isMuted == row.isMuted
        && it->unreadOverride.value_or(row.unreadCount) == row.unreadCount;
    if (caughtUp)
        m_overrides.erase(it);
}

void SidebarFlagOverrides::applyTo(Conversation& c, const ConversationCacheRow& row) const
{
    const auto meta = m_overrides.constFind(row.id);
    // Without an override all six values come from the row.
    if (meta == m_overrides.cend()) {
        c.unreadCount = row.unreadCount;
        c.isPinned = row.isPinned;
        c.isArchived = row.isArchived;
        c.isFavorite = row.isFavorite;
        c.manualUnread = row.manualUnread;
        c.isMuted = row.isMuted;
        return;
    }
    // The count falls back to the row when the override sets none, whereas the flags below always
    // come from the override.
    c.unreadCount = meta->unreadOverride.value_or(row.unreadCount);
    c.isPinned = meta->isPinned;
    c.isArchived = meta->isArchived;
    c.isFavorite = meta->isFavorite;
    c.manualUnread = meta->manualUnread;
    c.isMuted = meta->isMuted;
}
