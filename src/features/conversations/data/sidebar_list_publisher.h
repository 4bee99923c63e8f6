#pragma once

#include "data/local/conversation_cache_row.h"
#include "features/conversations/domain/conversation.h"
#include "features/conversations/domain/conversations_delta.h"
#include "features/conversations/domain/custom_list.h"

#include <QList>
#include <QObject>

class SidebarCustomLists;
class SidebarFlagOverrides;
class SidebarPeers;
class SidebarRowsModel;

/// Publishes the sidebar: the cached rows as conversations (with the optimistic flags and
/// the remembered peers), in sidebar order (`sidebar_order`), narrowed by the active custom
/// list, and the custom lists with their counts.
///
/// The whole list is built and sorted again only when that is needed (every row read anew,
/// another narrowing, many rows at once); otherwise each changed row is put back in its
/// place, each publication says what changed (`ConversationsDelta`) and the lists' counts
/// move by the changed rows only.
class SidebarListPublisher : public QObject {
    Q_OBJECT
public:
    /// What the list is built from; each outlives the publisher.
    struct Parts {
        const SidebarRowsModel* rows = nullptr;
        const SidebarFlagOverrides* overrides = nullptr;
        const SidebarPeers* peers = nullptr;
        const SidebarCustomLists* lists = nullptr;
    };

    explicit SidebarListPublisher(Parts parts);
    ~SidebarListPublisher() override;

    /// Every conversation (archived ones too), in sidebar order, without the narrowing.
    const QList<Conversation>& all() const { return m_sorted; }
    /// What was last published: `all` narrowed by the active list.
    const QList<Conversation>& shown() const { return m_shown; }

    /// Builds the whole list again from the cached rows and publishes it as a whole, with
    /// the custom lists and their counts unless `withLists` is false.
    void publishWhole(bool withLists = true);
    /// Puts these conversations back in their place (or takes them out) and publishes
    /// what changed; with `always`, even when nothing did (the user's own changes).
    void publishIds(const QList<qint64>& ids, bool always);
    /// Publishes the custom lists with their counts over every conversation.
    void publishCustomLists();

    /// Nothing is published any more. Final.
    void stop() { m_stopped = true; }

signals:
    /// A new list, with how it differs from the one before; emitted just before
    /// `conversationsChanged`.
    void conversationsUpdated(const QList<Conversation>& conversations, const ConversationsDelta& delta);
    void conversationsChanged(const QList<Conversation>& conversations);
    void customListsChanged(const QList<CustomList>& lists);

private:
    Conversation toConversation(const ConversationCacheRow& row) const;

    Parts m_parts;
    bool m_stopped = false;
    QList<Conversation> m_sorted;
    QList<Conversation> m_shown;
    // The custom lists as last published, with their counts.
    QList<CustomList> m_lastCountedLists;
};
