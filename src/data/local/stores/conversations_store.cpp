/*
 * Keeps the conversation list in conversations_cache: whole-row writes, small updates for single
 * events, and reads in the order the sidebar shows. An incoming message moves its row forward with
 * one conditional update instead of a read followed by a write. The sidebar reads share one order
 * of pinned flag, last message time, write time and id, and paging continues from the place of a
 * row already read. Because `updated_at` is part of that order, a method that sets it can also
 * move the row.
 */
#include "data/local/stores/conversations_store.h"

#include "data/local/conversations_cache.h"
#include "data/local/conversations_cache_companion.h"

namespace {

const QString& conversationsStoreSelect()
{
    static const QString sql = ConversationsCache::instance().selectSql();
    return sql;
}

} // namespace

ConversationsStore::ConversationsStore(CacheOperations& ops)
    : m_ops(ops)
{ }

std::optional<ConversationCacheRow> ConversationsStore::byId(qint64 id)
{
    static const QString sql = conversationsStoreSelect() + QStringLiteral(" WHERE \"id\" = ?");
    const auto rows = m_ops.selectRows<ConversationCacheRow>(sql, [&](SqlStatement& st) { st.bind(1, qint64(id)); });
    return rows.isEmpty() ? std::nullopt : std::optional<ConversationCacheRow>(rows.first());
}

void ConversationsStore::upsert(const ConversationWrite& w)
{
    ConversationsCacheCompanion c;
    c.id = w.id;
    c.type = w.type;
    c.title = w.title;
    c.avatarUrl = Value<QString>::fromOptional(w.avatarUrl);
    c.coverUrl = Value<QString>::fromOptional(w.coverUrl);
    c.lastMsgId = Value<qint64>::fromOptional(w.lastMsgId);
    c.lastMsgTs = Value<qint64>::fromOptional(w.lastMsgTs);
    c.lastMsgSender = Value<QString>::fromOptional(w.lastMsgSender);
    c.lastPreview = Value<QString>::fromOptional(w.lastPreview);
    c.unreadCount = w.unreadCount;
    c.permissions = Value<QString>::fromOptional(w.permissions);
    c.isPinned = w.isPinned;
    c.isArchived = w.isArchived;
    c.isFavorite = w.isFavorite;
    c.manualUnread = w.manualUnread;
    c.isMuted = w.isMuted;
    // The write time is the third key of the sidebar order, so this write can lift the row above
    // others with the same pinned flag and last message time.
    c.updatedAt = m_ops.now();
    // Every column is written, so a member left at its default resets its column.
    m_ops.insertOnConflictUpdate(c);
}

// Each optional value is bound as a pair, a flag and the value, and a flag of 0 makes the CASE
// keep the stored column. The time is bound once and serves both as the new value and in the test.
// For a row whose last message is at 5000, a message at 5000 is applied and one at 4999 is not; a
// row without a time counts as 0.
int ConversationsStore::applyIncomingMessage(qint64 conversationId, bool bumpUnread, std::optional<qint64> lastMsgId,
    const std::optional<QString>& preview, const std::optional<QString>& sender, qint64 timeMs)
{
    // One conditional statement: an older message (or a missing row) changes nothing,
    // and the unread count cannot lose an increment to an overlapping write.
    static const QString sql =
        QStringLiteral("UPDATE \"conversations_cache\" SET "
                       "\"last_msg_id\" = CASE WHEN ?1 THEN ?2 ELSE \"last_msg_id\" END, "
                       "\"last_msg_ts\" = ?3, "
                       "\"last_msg_sender\" = CASE WHEN ?4 THEN ?5 ELSE \"last_msg_sender\" END, "
                       "\"last_preview\" = CASE WHEN ?6 THEN ?7 ELSE \"last_preview\" END, "
                       "\"unread_count\" = \"unread_count\" + ?8, "
                       "\"updated_at\" = ?9 "
                       "WHERE \"id\" = ?10 AND COALESCE(\"last_msg_ts\", 0) <= ?3");
    SqlStatement& st = m_ops.statement(sql);
    CacheOperations::StatementScope scope {st};
    // An empty sender counts as none and keeps the stored name, while an empty preview that is
    // given does overwrite the stored one.
    const bool hasSender = sender && !sender->isEmpty();
    st.bind(1, qint64(lastMsgId ? 1 : 0));
    // The 0 is only a filler: with flag ?1 at 0 the CASE never picks it.
    st.bind(2, qint64(lastMsgId.value_or(0)));
    st.bind(3, qint64(timeMs));
    st.bind(4, qint64(hasSender ? 1 : 0));
    st.bindText(5, hasSender ? *sender : QString());
    st.bind(6, qint64(preview ? 1 : 0));
    st.bindText(7, preview.value_or(QString()));
    st.bind(8, qint64(bumpUnread ? 1 : 0));
    st.bind(9, qint64(m_ops.now()));
    st.bind(10, qint64(conversationId));
    const int changes = st.exec();
    // The statement is run here and not through writeRows, so the table and the number of changed
    // rows are passed on by hand.
    m_ops.touch(CacheTable::ConversationsCache, changes);
    return changes > 0 ? 1 : 0;
}

QList<ConversationCacheRow> ConversationsStore::all()
{
    // NULL is the lowest value: rows without a last message come last.
    static const QString sql =
        conversationsStoreSelect() + QStringLiteral(" ORDER BY \"last_msg_ts\" DESC, \"updated_at\" DESC");
    // count() is an argument, so its query has ended before the select starts.
    return m_ops.selectRows<ConversationCacheRow>(sql, [](SqlStatement&) {}, count());
}

QList<ConversationCacheRow> ConversationsStore::firstInSidebarOrder(int limit)
{
    // The id comes last to give a fixed place to rows that are equal in all the other keys.
    static const QString sql = conversationsStoreSelect()
        + QStringLiteral(" ORDER BY \"is_pinned\" DESC, COALESCE(\"last_msg_ts\", 0) DESC, \"updated_at\" DESC, \"id\" DESC"
                         " LIMIT ?");
    return m_ops.selectRows<ConversationCacheRow>(sql, [limit](SqlStatement& st) { st.bind(1, qint64(limit)); }, limit);
}

// For the next page, pass the place of the last row received. After (1, 5000, 900, 7) comes (1,
// 5000, 900, 6), and also (0, 9000, 100, 9), since the pinned flag is compared first; (1, 5000,
// 900, 8) stands before it. The place must hold 0 for a missing message time, as the query does,
// because a comparison with NULL would not be true and could drop rows.
QList<ConversationCacheRow> ConversationsStore::inSidebarOrder(const std::optional<SidebarPlace>& after, int limit)
{
    // Every column of the order runs from high to low: what comes after a row is a smaller
    // tuple. A negative LIMIT is none.
    static const QString order = QStringLiteral(
        " ORDER BY \"is_pinned\" DESC, COALESCE(\"last_msg_ts\", 0) DESC, \"updated_at\" DESC, \"id\" DESC LIMIT ?");
    // Both texts end in the same order, and the tuple in the WHERE must list the same columns in
    // the same sequence, or pages would skip or repeat rows.
    static const QString first = conversationsStoreSelect() + order;
    static const QString next = conversationsStoreSelect()
        + QStringLiteral(" WHERE (\"is_pinned\", COALESCE(\"last_msg_ts\", 0), \"updated_at\", \"id\") < (?, ?, ?, ?)")
        + order;
    // A limit of 0 has to become -1, since LIMIT 0 would return no rows at all.
    const qint64 rows = limit > 0 ? limit : -1;
    if (!after)
        return m_ops.selectRows<ConversationCacheRow>(first, [rows](SqlStatement& st) { st.bind(1, rows); },
                                                      limit > 0 ? limit : count());
    return m_ops.selectRows<ConversationCacheRow>(
        next,
        [&after, rows](SqlStatement& st) {
            // The first four parameters follow the tuple, and the limit comes fifth here, whereas
            // it is the only one in the first-page query.
            st.bind(1, qint64(after->pinned ? 1 : 0));
            st.bind(2, after->lastMsgTs);
            st.bind(3, after->updatedAt);
            st.bind(4, after->id);
            st.bind(5, rows);
        },
        limit > 0 ? limit : count());
}

qsizetype ConversationsStore::count()
{
    static const QString sql = QStringLiteral("SELECT COUNT(*) FROM \"conversations_cache\"");
    SqlStatement& st = m_ops.statement(sql);
    CacheOperations::StatementScope scope {st};
    qint64 rows = 0;
    if (st.step())
        st.readInt64(0, rows);
    return qsizetype(rows);
}

QList<ConversationCacheRow> ConversationsStore::byIds(const QList<qint64>& ids)
{
    // One parameter carries all the ids as a JSON array, so a single SQL text serves lists of any
    // length.
    static const QString sql =
        conversationsStoreSelect() + QStringLiteral(" WHERE \"id\" IN (SELECT value FROM json_each(?))");
    return m_ops.rowsByIds<ConversationCacheRow>(sql, ids);
}

// Leaves `updated_at` and `manual_unread` as they are, so reading a conversation does not move it
// in the sidebar order.
void ConversationsStore::markRead(qint64 conversationId)
{
    static const QString sql =
        QStringLiteral("UPDATE \"conversations_cache\" SET \"unread_count\" = 0 WHERE \"id\" = ?");
    SqlStatement& st = m_ops.statement(sql);
    CacheOperations::StatementScope scope {st};
    st.bind(1, qint64(conversationId));
    m_ops.touch(CacheTable::ConversationsCache, st.exec());
}

// The row becomes a group whatever type it had. The write time comes from the caller here, not
// from m_ops.now().
int ConversationsStore::setGroupTitle(qint64 id, const QString& title, qint64 nowMs)
{
    static const QString sql = QStringLiteral(
        "UPDATE \"conversations_cache\" SET \"title\" = ?1, \"type\" = 'group', \"updated_at\" = ?2 WHERE \"id\" = ?3");
    return m_ops.writeRows(sql, CacheTable::ConversationsCache, [&](SqlStatement& st) {
        st.bindText(1, title);
        st.bind(2, qint64(nowMs));
        st.bind(3, qint64(id));
    });
}

void ConversationsStore::removeWithoutMessages()
{
    // NOT IN is never true once the subquery yields a NULL, so this relies on each message having
    // a conversation id; MessageWrite holds it as a plain integer. With no messages stored, every
    // conversation goes.
    static const QString sql = QStringLiteral(
        "DELETE FROM \"conversations_cache\" WHERE \"id\" NOT IN (SELECT \"conversation_id\" FROM \"messages_cache\")");
    m_ops.writeRows(sql, CacheTable::ConversationsCache);
}

void ConversationsStore::removeAll()
{
    // With a WHERE, the rows are deleted (and reported) one by one.
    static const QString sql = QStringLiteral("DELETE FROM \"conversations_cache\" WHERE 1");
    m_ops.writeRows(sql, CacheTable::ConversationsCache);
}
