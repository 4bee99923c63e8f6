#include "features/conversations/data/unread_mention_conversation_ids.h"

#include "core/async/detached.h"
#include "core/logger/app_logger.h"
#include "data/local/app_database.h"
#include "features/chat/domain/mentions.h"

#include <QPointer>

UnreadMentionConversationIds::UnreadMentionConversationIds(std::shared_ptr<AppDatabase> db, QString me, QObject* parent)
    : QObject(parent)
    , m_db(std::move(db))
    , m_me(std::move(me))
{
    if (m_me.isEmpty())
        return;
    m_hubConnection =
        connect(m_db->changes(), &CacheChangeHub::tableChanged, this, &UnreadMentionConversationIds::onTableChanged);
    requestRead(std::nullopt);
}

UnreadMentionConversationIds::~UnreadMentionConversationIds() { disconnect(m_hubConnection); }

void UnreadMentionConversationIds::onTableChanged(CacheTable table, const CacheTableChanges& changes)
{
    if (table != CacheTable::MessagesCache)
        return;
    if (changes.reset || m_readAgainWhole) {
        m_readAgainWhole = false;
        requestRead(std::nullopt);
    }
    // A deleted row is simply not found when read again.
    QList<qint64> rows = changes.inserted + changes.updated + changes.deleted;
    if (!rows.isEmpty())
        requestRead(std::move(rows));
}

void UnreadMentionConversationIds::requestRead(std::optional<QList<qint64>> rows)
{
    detached(read(std::move(rows)), QStringLiteral("[conversas] leitura das menções não lidas"));
}

QCoro::Task<> UnreadMentionConversationIds::read(std::optional<QList<qint64>> rows)
{
    QPointer<UnreadMentionConversationIds> self(this);
    std::shared_ptr<AppDatabase> db = m_db;
    Mentions found;
    try {
        // Candidates as the cache finds them, refined to those whose text really mentions me.
        auto reading = db->read([me = m_me, rows](CacheOperations& ops) {
            const QList<MessageCacheRow> candidates = rows ? ops.messages().unreadMentionCandidatesAmong(me, *rows)
                                                           : ops.messages().unreadMentionCandidates(me);
            Mentions mentions;
            for (const MessageCacheRow& row : candidates)
                if (isUserMentioned(row.body.value_or(QString()), me))
                    mentions.insert(row.id, row.conversationId);
            return mentions;
        });
        found = co_await reading;
    } catch (...) {
        // The set stays as it was; the next change reads it whole again.
        appLog().w(QStringLiteral("[conversas] leitura das menções não lidas falhou"), std::current_exception());
        if (self)
            self->m_readAgainWhole = true;
        co_return;
    }
    // The worker answers in the order it was asked, so the reads apply in that order too.
    if (self)
        self->apply(rows, found);
}

void UnreadMentionConversationIds::apply(const std::optional<QList<qint64>>& rows, const Mentions& found)
{
    if (rows) {
        for (qint64 id : *rows)
            m_mentions.remove(id);
        m_mentions.insert(found);
    } else {
        m_mentions = found;
    }
    QSet<qint64> ids;
    for (const qint64 conversationId : std::as_const(m_mentions))
        ids.insert(conversationId);
    const bool first = !m_hasValue;
    m_hasValue = true;
    if (!first && ids == m_ids)
        return;
    m_ids = std::move(ids);
    emit idsChanged(m_ids);
}
