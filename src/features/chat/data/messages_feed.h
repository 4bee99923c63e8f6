#pragma once

#include "core/async/next_turn_call.h"
#include "data/local/cached_list_model.h"
#include "features/chat/data/messages_watch.h"
#include "features/chat/data/timeline_source.h"

#include <memory>
#include <optional>

/// Keeps a MessagesWatch (every message of one conversation, in ascending (timestamp, id)
/// order) current from the cache's change hub: the conversation is read once, then a write
/// re-reads only the rows it names, by id. The watch delivers when its list changed; a
/// write that leaves the list as it was delivers nothing. The feed lives inside the watch.
class MessagesFeed final : public CachedListModel<TimelineSource> {
    Q_OBJECT
public:
    static std::unique_ptr<MessagesWatch> watch(std::shared_ptr<AppDatabase> database, qint64 conversationId);

protected:
    QVariant itemData(const TimelineItem&, int) const override { return {}; }

private:
    MessagesFeed(MessagesWatch* watch, qint64 conversationId);
    void publish();

    std::shared_ptr<CacheWatchLink> m_link;
    std::optional<QList<Message>> m_published;
    // The changes of one batch of reads become one comparison.
    NextTurnCall m_publish{this, [this] { publish(); }};
};
