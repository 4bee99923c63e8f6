/*
 * Turns the cached rows of one conversation into whole-list snapshots. Changes in the rows or the
 * loading state request a publish, which copies the rows, compares them with the last delivered
 * list and sends a differing one through the watch's link. Errors go to that link directly.
 */
#include "features/chat/data/messages_feed.h"

#include "data/local/cache_watch_link.h"

#include <any>

std::unique_ptr<MessagesWatch> MessagesFeed::watch(std::shared_ptr<AppDatabase> database, qint64 conversationId)
{
    auto watch = std::make_unique<MessagesWatch>();
    auto* feed = new MessagesFeed(watch.get(), conversationId); // owned by the watch
    // Attached only after the constructor has connected the signals, so no change from the first
    // read is missed.
    feed->setDatabase(std::move(database));
    return watch;
}

MessagesFeed::MessagesFeed(MessagesWatch* watch, qint64 conversationId)
    : CachedListModel(TimelineSource{conversationId}, watch)
    , m_link(watch->link())
{
    setPageSize(0); // the whole conversation
    setValueLimit(0);
    const auto changed = [this] { m_publish.request(); };
    connect(this, &QAbstractItemModel::rowsInserted, this, changed);
    connect(this, &QAbstractItemModel::rowsRemoved, this, changed);
    connect(this, &QAbstractItemModel::rowsMoved, this, changed);
    connect(this, &QAbstractItemModel::dataChanged, this, changed);
    connect(this, &QAbstractItemModel::modelReset, this, changed);
    connect(this, &CachedListModelBase::loadingChanged, this, changed);
    connect(this, &CachedListModelBase::errorChanged, this, [this] {
        // An empty text is a cleared error, which is not reported.
        if (!error().isEmpty())
            m_link->publishError(error());
    });
}

void MessagesFeed::publish()
{
    // Nothing is lost by leaving here: the end of loading requests another publish.
    if (isLoading() || !database())
        return;
    QList<Message> messages;
    messages.reserve(rowCount());
    // The model runs newest first, the watch oldest first: rows holding ids 9, 8, 7 are delivered
    // as 7, 8, 9.
    for (int row = rowCount() - 1; row >= 0; --row) {
        const TimelineItem* item = itemAt(row);
        if (!item)
            return; // every item is kept: only while a read is on its way
        messages.append(item->message);
    }
    // Before the first delivery m_published is unset, which differs from an empty list, so an
    // empty conversation is still delivered once.
    if (m_published && *m_published == messages)
        return;
    m_published = messages;
    m_link->publishValue(std::any(std::move(messages)));
}
