/*
 * Runs the queries and writes of the messages_cache table through a shared CacheOperations.
 * Whole-row reads append their clause to one common column list, so result columns stay in the
 * order the row reader expects. Methods that bind a statement themselves open a StatementScope
 * before binding or stepping it, and the updates among them hand the result of exec() to touch().
 * A status changes by an unconditional write or by a ranked raise. Paging shares its SQL and its
 * binding between a form that returns a list and a form that streams rows.
 */
#include "data/local/stores/messages_store.h"

#include "data/local/messages_cache.h"
#include "data/local/messages_cache_companion.h"

#include <algorithm>
#include <functional>

namespace {

const QString& messagesStoreSelect()
{
    // Built once, on first use, from the table definition; callers append a clause that starts
    // with a space.
    static const QString sql = MessagesCache::instance().selectSql();
    return sql;
}

/// Ranks of the message statuses; a status only ever rises along them. "failed" stands
/// outside the order.
std::optional<int> messagesStoreStatusRank(const QString& status)
{
    // These ranks are repeated in the CASE of bumpStatus, so a new status or a changed rank has to
    // be made in both places.
    if (status == QLatin1String("queued"))
        return -1;
    if (status == QLatin1String("sending"))
        return 0;
    if (status == QLatin1String("sent"))
        return 1;
    if (status == QLatin1String("delivered"))
        return 2;
    if (status == QLatin1String("read"))
        return 3;
    // An empty result differs from rank -1, which is the real position of "queued", so a caller
    // has to test the optional before using the number.
    return std::nullopt;
}

// Unread messages not sent by ?1 whose body contains ?2 (see messagesStoreBindUnreadMention).
const QString& messagesStoreUnreadMentionFilter()
{
    // The explicit numbers ?1 and ?2 let a caller append conditions of its own from ?3 on.
    // SQLite's LIKE has no escape character unless ESCAPE names one, so this clause has to fit the
    // escaping done when the name is bound.
    static const QString filter =
        QStringLiteral(" WHERE \"is_read\" = 0 AND \"sender\" <> ?1 AND \"body\" LIKE ?2 ESCAPE '\\'");
    return filter;
}

// The name is matched literally: its "%" and "_" are escaped, never wildcards.
void messagesStoreBindUnreadMention(SqlStatement& st, const QString& me)
{
    st.bindText(1, me);
    // For "ana_1" the pattern is "%@ana\_1%". Nothing bounds the end of the name, so a body with
    // "@ana_12" matches too, which is why the results are only candidates.
    st.bindText(2, QStringLiteral("%@") + CacheOperations::escapeLike(me) + QLatin1Char('%'));
}

} // namespace

// Only a reference is kept, so `ops` has to outlive the store.
MessagesStore::MessagesStore(CacheOperations& ops)
    : m_ops(ops)
{ }

std::optional<MessageCacheRow> MessagesStore::byId(qint64 id)
{
    static const QString sql = messagesStoreSelect() + QStringLiteral(" WHERE \"id\" = ?");
    const auto rows = m_ops.selectRows<MessageCacheRow>(sql, [&](SqlStatement& st) { st.bind(1, qint64(id)); });
    return rows.isEmpty() ? std::nullopt : std::optional<MessageCacheRow>(rows.first());
}

QHash<qint64, MessageCacheRow> MessagesStore::byIds(const QList<qint64>& ids)
{
    QHash<qint64, MessageCacheRow> found;
    if (ids.isEmpty())
        return found;
    // json_each turns one bound JSON array into rows, so the text stays the same for any number of
    // ids and can be static; a placeholder per id would need a new text for each count. IN tests
    // membership, so an id given twice still finds its row once.
    static const QString sql =
        messagesStoreSelect() + QStringLiteral(" WHERE \"id\" IN (SELECT value FROM json_each(?))");
    const auto rows = m_ops.rowsByIds<MessageCacheRow>(sql, ids);
    for (const MessageCacheRow& row : rows)
        found.insert(row.id, row);
    return found;
}

// Copies the record into a companion, settles its time and type, then writes it. A conflicting row
// is updated just in the columns the companion carries, so a member left absent keeps its stored
// value.
void MessagesStore::insert(const MessageWrite& m)
{
    MessagesCacheCompanion c;
    // Left absent when the record has no id; the same test decides at the end between the two
    // kinds of write.
    if (m.id)
        c.id = *m.id;
    c.conversationId = m.conversationId;
    c.sender = m.sender;
    c.isRead = m.isRead;
    c.clientNonce = Value<QString>::fromOptional(m.clientNonce);
    c.integrationPayload = Value<QString>::fromOptional(m.integrationPayload);
    c.editedFromId = Value<qint64>::fromOptional(m.editedFromId);
    c.myReaction = Value<QString>::fromOptional(m.myReaction);
    c.reactionsJson = Value<QString>::fromOptional(m.reactionsJson);

    c.receiver = m.receiver;
    c.localPath = m.localPath;
    c.replyToId = m.replyToId;
    c.replySourceConversationId = m.replySourceConversationId;
    c.forwardedFrom = m.forwardedFrom;
    c.forwardedFromDisplayName = m.forwardedFromDisplayName;
    c.caption = m.caption;
    c.body = m.body;
    c.fileName = m.fileName;
    c.fileMime = m.fileMime;
    c.fileSize = m.fileSize;
    c.audioDuration = m.audioDuration;
    c.linkPreview = m.linkPreview;
    // An unset flag stays out of the write, so updating an existing row does not reset it.
    if (m.replyMissing)
        c.replyMissing = *m.replyMissing;
    if (m.audioPlayed)
        c.audioPlayed = *m.audioPlayed;
    if (m.isFavorite)
        c.isFavorite = *m.isFavorite;
    // Three cases: an absent status is left out of the write, a given one is written without the
    // rank comparison of bumpStatus, and one present but without a value becomes "sent".
    if (m.status.present())
        c.status = m.status.hasValue() ? m.status.value() : QStringLiteral("sent");

    // The stored row supplies the time and type that the record leaves out.
    std::optional<MessageCacheRow> stored;
    // The extra read is made just for a record that has an id and lacks its time or its type;
    // other writes cost no lookup.
    if (m.id && (!m.timestamp.present() || !m.msgType.present()))
        stored = byId(*m.id);
    // With 1000 stored, an absent time keeps 1000, while a time present without a value takes the
    // current time even though a row exists. An absent time with no stored row also takes the
    // current time.
    if (m.timestamp.hasValue())
        c.timestamp = m.timestamp.value();
    else if (!m.timestamp.present() && stored)
        c.timestamp = stored->timestamp;
    else
        c.timestamp = m_ops.now();
    // Follows the same order as the time: given value, then the stored type if the record left it
    // out, then "text".
    if (m.msgType.hasValue())
        c.msgType = m.msgType.value();
    else if (!m.msgType.present() && stored)
        c.msgType = stored->msgType;
    else
        c.msgType = QStringLiteral("text");

    if (m.id)
        m_ops.insertOnConflictUpdate(c);
    else
        m_ops.insert(c);
}

void MessagesStore::setStatus(qint64 id, const QString& status)
{
    // Unranked names are stored as well; bumpStatus later counts such a name as rank 1, except
    // "failed", which it leaves alone.
    static const QString sql = QStringLiteral("UPDATE \"messages_cache\" SET \"status\" = ? WHERE \"id\" = ?");
    SqlStatement& st = m_ops.statement(sql);
    CacheOperations::StatementScope scope {st};
    st.bindText(1, status);
    st.bind(2, qint64(id));
    m_ops.touch(CacheTable::MessagesCache, st.exec());
}

// Bumping a "sent" row to "delivered" compares 1 < 2 and writes. A late bump to "sent" on a "read"
// row compares 3 < 1 and matches nothing.
void MessagesStore::bumpStatus(qint64 id, const QString& status)
{
    const std::optional<int> rank = messagesStoreStatusRank(status);
    if (!rank)
        return; // "failed" and unknown names are never reached by a bump
    // The comparison and the write are one statement, so overlapping bumps (also from
    // another connection) can only ever raise the status. A stored name outside the order
    // ranks as "sent"; a failed row is never bumped.
    static const QString sql =
        QStringLiteral("UPDATE \"messages_cache\" SET \"status\" = ?1 WHERE \"id\" = ?2 AND \"status\" <> 'failed' AND "
                       "(CASE \"status\" WHEN 'queued' THEN -1 WHEN 'sending' THEN 0 WHEN 'sent' THEN 1 "
                       "WHEN 'delivered' THEN 2 WHEN 'read' THEN 3 ELSE 1 END) < ?3");
    SqlStatement& st = m_ops.statement(sql);
    CacheOperations::StatementScope scope {st};
    st.bindText(1, status);
    st.bind(2, qint64(id));
    // The comparison is strict, so repeating the current status matches no row.
    st.bind(3, qint64(*rank));
    m_ops.touch(CacheTable::MessagesCache, st.exec());
}

void MessagesStore::remove(qint64 id)
{
    static const QString sql = QStringLiteral("DELETE FROM \"messages_cache\" WHERE \"id\" = ?");
    SqlStatement& st = m_ops.statement(sql);
    CacheOperations::StatementScope scope {st};
    st.bind(1, qint64(id));
    m_ops.touch(CacheTable::MessagesCache, st.exec());
}

void MessagesStore::removeServerRows()
{
    // Rows with negative ids are local ones and stay in place.
    static const QString sql = QStringLiteral("DELETE FROM \"messages_cache\" WHERE \"id\" >= 0");
    m_ops.writeRows(sql, CacheTable::MessagesCache);
}

void MessagesStore::removeServerRowsButUnsent()
{
    // COALESCE matters for rows without a status: NULL NOT IN (...) is NULL, which WHERE takes as
    // false, so without it those rows would be kept.
    static const QString sql = QStringLiteral("DELETE FROM \"messages_cache\" WHERE \"id\" >= 0 "
                                              "AND COALESCE(\"status\", '') NOT IN ('queued', 'sending', 'failed')");
    m_ops.writeRows(sql, CacheTable::MessagesCache);
}

void MessagesStore::markAudioPlayed(qint64 id)
{
    // The old value is not tested, so SQLite counts a row that is already marked as changed too.
    static const QString sql = QStringLiteral("UPDATE \"messages_cache\" SET \"audio_played\" = 1 WHERE \"id\" = ?");
    SqlStatement& st = m_ops.statement(sql);
    CacheOperations::StatementScope scope {st};
    st.bind(1, qint64(id));
    m_ops.touch(CacheTable::MessagesCache, st.exec());
}

QList<MessageCacheRow> MessagesStore::byConversation(qint64 conversationId)
{
    // The id settles the order of messages with equal timestamps. nextInConversation and the page
    // queries order by the same pair, so positions agree between them.
    static const QString sql =
        messagesStoreSelect() + QStringLiteral(" WHERE \"conversation_id\" = ? ORDER BY \"timestamp\" ASC, \"id\" ASC");
    return m_ops.selectRows<MessageCacheRow>(sql, [&](SqlStatement& st) { st.bind(1, qint64(conversationId)); });
}

std::optional<MessageCacheRow> MessagesStore::nextInConversation(qint64 conversationId, qint64 timestamp, qint64 id)
{
    // The pair compares by timestamp first and by id on a tie: after (100, 5) come (100, 6) and
    // (101, 2), but not (100, 4). Comparing the timestamp alone would skip messages that share it.
    static const QString sql = messagesStoreSelect() +
        QStringLiteral(" WHERE \"conversation_id\" = ?1 AND (\"timestamp\", \"id\") > (?2, ?3) "
                       "ORDER BY \"timestamp\" ASC, \"id\" ASC LIMIT 1");
    const auto rows = m_ops.selectRows<MessageCacheRow>(sql, [&](SqlStatement& st) {
        st.bind(1, qint64(conversationId));
        st.bind(2, qint64(timestamp));
        st.bind(3, qint64(id));
    }, 1);
    return rows.isEmpty() ? std::nullopt : std::optional<MessageCacheRow>(rows.first());
}

MessagesStore::Totals MessagesStore::totals()
{
    // One pass over the messages gives both.
    static const QString sql =
        QStringLiteral("SELECT COUNT(*), COALESCE(SUM(\"file_size\"), 0) FROM \"messages_cache\"");
    // An aggregate without GROUP BY gives one row even for an empty table; SUM is then NULL and
    // COALESCE makes it 0. Messages without a file size add nothing to the sum but are still
    // counted.
    SqlStatement& st = m_ops.statement(sql);
    CacheOperations::StatementScope scope {st};
    Totals totals;
    if (st.step()) {
        totals.count = st.int64(0);
        totals.fileBytes = st.isNull(1) ? 0 : st.int64(1);
    }
    return totals;
}

namespace {

// The newest `limit` messages of a conversation (?1, ?2), or those just before (?3, ?4);
// newest first.
const QString& messagesStorePageSql(bool older)
{
    // The limit is ?2 in both texts and the page key takes ?3 and ?4, so one binding function
    // serves both.
    static const QString newest = messagesStoreSelect() +
        QStringLiteral(" WHERE \"conversation_id\" = ?1 ORDER BY \"timestamp\" DESC, \"id\" DESC LIMIT ?2");
    static const QString before = messagesStoreSelect() +
        QStringLiteral(" WHERE \"conversation_id\" = ?1 AND (\"timestamp\", \"id\") < (?3, ?4) "
                       "ORDER BY \"timestamp\" DESC, \"id\" DESC LIMIT ?2");
    return older ? before : newest;
}

void messagesStoreBindPage(SqlStatement& st, qint64 conversationId, int limit, const std::optional<MessagePageKey>& before)
{
    st.bind(1, qint64(conversationId));
    // SQLite reads a negative LIMIT as no limit at all, so a negative value becomes 0, which gives
    // no rows. pageNewestFirst relies on this, as it does not check the limit itself.
    st.bind(2, qint64(std::max(limit, 0)));
    // Has to agree with the text chosen by messagesStorePageSql: ?3 and ?4 exist only in the form
    // for older messages.
    if (before) {
        st.bind(3, qint64(before->timestamp));
        st.bind(4, qint64(before->id));
    }
}

} // namespace

QList<MessageCacheRow> MessagesStore::page(qint64 conversationId, int limit, std::optional<MessagePageKey> before)
{
    QList<MessageCacheRow> rows;
    // Also keeps a negative limit from reaching the size computed below.
    if (limit <= 0)
        return rows;
    SqlStatement& st = m_ops.statement(messagesStorePageSql(bool(before)));
    CacheOperations::StatementScope scope{st};
    messagesStoreBindPage(st, conversationId, limit, before);
    // The statement gives the newest first and the list holds the oldest first: each row is
    // read straight into its place, filled from the end of room made for the whole page (no
    // row is moved or reversed afterwards); the room left at the front is dropped at the end.
    qsizetype room = std::min(limit, 1000);
    // The first room is capped at 1000 rows, so a very large limit does not build rows the
    // conversation may not have.
    rows.resize(room);
    while (st.step()) {
        // The list is full and another row has come, so it doubles, up to the limit: for 2500 it
        // grows from 1000 by 1000 and then by 500. New room goes in front because the rows still
        // to come are older. The query returns at most `limit` rows, so there is at least one
        // place to add here.
        if (room == 0) {
            const qsizetype more = std::min<qsizetype>(qsizetype(limit) - rows.size(), rows.size());
            rows.insert(0, more, MessageCacheRow());
            room = more;
        }
        // Decremented before use: with room 3 the next rows land at 2, 1 and 0.
        row_reflection::read(st, rows[--room]);
    }
    // With a limit of 50 and 12 messages, places 38 to 49 are filled and the 38 empty rows in
    // front are cut off.
    rows.remove(0, room);
    return rows;
}

void MessagesStore::pageNewestFirst(qint64 conversationId, int limit, std::optional<MessagePageKey> before,
                                    const std::function<void(MessageCacheRow&)>& take)
{
    SqlStatement& st = m_ops.statement(messagesStorePageSql(bool(before)));
    CacheOperations::StatementScope scope{st};
    messagesStoreBindPage(st, conversationId, limit, before);
    // The next read fills this same object, so `take` must not keep a reference to it after
    // returning. It is called between two steps, with the query still open.
    MessageCacheRow row;
    while (st.step()) {
        row_reflection::read(st, row);
        take(row);
    }
}

QList<MessageCacheRow> MessagesStore::unreadMentionCandidates(const QString& me)
{
    static const QString sql = messagesStoreSelect() + messagesStoreUnreadMentionFilter();
    return m_ops.selectRows<MessageCacheRow>(sql, [&](SqlStatement& st) { messagesStoreBindUnreadMention(st, me); });
}

QList<MessageCacheRow> MessagesStore::unreadMentionCandidatesAmong(const QString& me, const QList<qint64>& ids)
{
    // No ids can have no candidates, so the query is spared.
    if (ids.isEmpty())
        return {};
    static const QString sql = messagesStoreSelect() + messagesStoreUnreadMentionFilter() +
        QStringLiteral(" AND \"id\" IN (SELECT value FROM json_each(?3))");
    const QString json = CacheOperations::idsAsJson(ids);
    return m_ops.selectRows<MessageCacheRow>(sql, [&](SqlStatement& st) {
        messagesStoreBindUnreadMention(st, me);
        st.bindText(3, json);
    });
}

QList<ConversationSendCount> MessagesStore::contagemDeEnviosPorConversa(qint64 sinceMs, const QString& me)
{
    // The time bound is inclusive. A conversation without a matching message forms no group, so it
    // is missing from the result instead of being listed with 0.
    static const QString sql =
        QStringLiteral("SELECT conversation_id AS c, COUNT(*) AS n, MAX(timestamp) AS t FROM messages_cache "
                       "WHERE LOWER(sender) = ? AND timestamp >= ? GROUP BY conversation_id");
    SqlStatement& st = m_ops.statement(sql);
    CacheOperations::StatementScope scope {st};
    st.bindText(1, me.toLower());
    st.bind(2, qint64(sinceMs));
    QList<ConversationSendCount> out;
    while (st.step()) {
        out.append(ConversationSendCount {st.int64(0), st.int64(1), st.isNull(2) ? 0 : st.int64(2)});
    }
    return out;
}

// Looks for a receiver first and, if allowed, for a sender other than `me`. Both queries take the
// lowest id, so local rows with negative ids come before server rows.
std::optional<QString> MessagesStore::dmPeerForConversation(
    qint64 conversationId, const QString& me, bool fallbackToSender)
{
    // Runs one query and gives its first text, trimmed. No row and a blank text both count as no
    // answer, so a blank receiver leads on to the sender query; the receivers of later rows are
    // not tried. The statement's scope ends with each call, before the next query starts.
    const auto firstText = [&](const QString& sql,
                               const std::function<void(SqlStatement&)>& bind) -> std::optional<QString> {
        SqlStatement& st = m_ops.statement(sql);
        CacheOperations::StatementScope scope {st};
        bind(st);
        if (!st.step())
            return std::nullopt;
        const QString text = st.text(0).trimmed();
        return text.isEmpty() ? std::nullopt : std::optional<QString>(text);
    };
    // The first row in id order, whatever index the query may use.
    static const QString byReceiver = QStringLiteral(
        "SELECT \"receiver\" FROM \"messages_cache\" WHERE \"conversation_id\" = ? AND \"receiver\" IS NOT NULL "
        "ORDER BY \"id\" LIMIT 1");
    if (auto peer = firstText(byReceiver, [&](SqlStatement& st) { st.bind(1, qint64(conversationId)); }))
        return peer;
    if (!fallbackToSender)
        return std::nullopt;
    // The user's own messages are left out, since their sender is not the peer.
    static const QString bySender =
        QStringLiteral("SELECT \"sender\" FROM \"messages_cache\" WHERE \"conversation_id\" = ? AND \"sender\" <> ? "
                       "ORDER BY \"id\" LIMIT 1");
    return firstText(bySender, [&](SqlStatement& st) {
        st.bind(1, qint64(conversationId));
        st.bindText(2, me);
    });
}
