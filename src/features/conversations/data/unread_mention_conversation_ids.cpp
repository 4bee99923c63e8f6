#include "features/conversations/data/unread_mention_conversation_ids.h"

#include "data/local/app_database.h"
#include "features/chat/domain/mentions.h"

UnreadMentionConversationIds::UnreadMentionConversationIds(std::shared_ptr<AppDatabase> db, QString me, QObject* parent)
    : QObject(parent)
    , m_db(std::move(db))
    , m_me(std::move(me))
{
    if (m_me.isEmpty())
        return;
    m_watch = m_db->watchUnreadMentionCandidates(m_me);
    connect(m_watch.get(), &CacheWatch::changed, this, [this] {
        m_ids = mentionedIn(m_watch->value(), m_me);
        emit idsChanged(m_ids);
    });
}

UnreadMentionConversationIds::~UnreadMentionConversationIds() = default;

QSet<qint64> UnreadMentionConversationIds::mentionedIn(const QList<MessageCacheRow>& candidates, const QString& me)
{
    QSet<qint64> ids;
    for (const MessageCacheRow& row : candidates)
        if (isUserMentioned(row.body.value_or(QString()), me))
            ids.insert(row.conversationId);
    return ids;
}
