#include "data/local/cache_operations.h"

#include "core/time/clock.h"
#include "data/local/cache_value_reader.h"
#include "data/local/contacts_cache.h"
#include "data/local/conversations_cache.h"
#include "data/local/invalid_data_exception.h"
#include "data/local/messages_cache.h"
#include "data/local/sql_statement.h"
#include "data/local/sync_state.h"

#include <SQLiteCpp/Database.h>
#include <sqlite3.h>

#include <QJsonArray>
#include <QJsonDocument>

#include <algorithm>
#include <cstring>
#include <functional>
#include <limits>

namespace {

// A message timestamp below this is taken as seconds.
constexpr qint64 kSecondsThreshold = 10'000'000'000LL;

const QString kGlobalKey = QStringLiteral("global");

/// Resets a cached statement when its use ends, so that no statement keeps a read open.
struct StatementScope {
    SqlStatement& statement;
    ~StatementScope() { statement.reset(); }
};

void bindText(SqlStatement& st, int index, const QString& text) { st.bindText(index, text); }

void bindSql(SqlStatement& st, int index, const SqlValue& value)
{
    if (const auto* i = std::get_if<qint64>(&value))
        st.bind(index, *i);
    else if (const auto* s = std::get_if<QString>(&value))
        st.bindText(index, *s);
    else
        st.bindNull(index);
}

void bindVariant(SqlStatement& st, int index, const QVariant& value)
{
    if (CacheValueReader::isNull(value))
        st.bindNull(index);
    else if (value.metaType().id() == QMetaType::Bool)
        st.bind(index, qint64(value.toBool() ? 1 : 0));
    else if (CacheValueReader::isInteger(value))
        st.bind(index, qint64(value.toLongLong()));
    else if (CacheValueReader::isReal(value))
        st.bind(index, value.toDouble());
    else if (value.metaType().id() == QMetaType::QString)
        bindText(st, index, value.toString());
    else
        throw InvalidDataException(
            QStringLiteral("A statement parameter of kind %1 cannot be bound").arg(QLatin1String(value.metaType().name())));
}

QString quoted(const char* name) { return QLatin1Char('"') + QLatin1String(name) + QLatin1Char('"'); }

const QString& messageSelect()
{
    static const QString sql = MessagesCache::instance().selectSql();
    return sql;
}

const QString& conversationSelect()
{
    static const QString sql = ConversationsCache::instance().selectSql();
    return sql;
}

/// Ranks of the message statuses; a status only ever rises along them. "failed" stands
/// outside the order.
std::optional<int> statusRank(const QString& status)
{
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
    return std::nullopt;
}

} // namespace

class CacheOperations::StatementCache {
public:
    explicit StatementCache(SQLite::Database& db)
        : m_db(db)
    {
    }

    SqlStatement& bySql(const QString& sql)
    {
        auto it = m_bySql.find(sql);
        if (it == m_bySql.end()) {
            if (m_bySql.size() >= kLimit)
                m_bySql.clear();
            it = m_bySql.insert(sql, std::make_shared<SqlStatement>(m_db, sql));
        }
        return *it.value();
    }

    SqlStatement& byShape(quint64 shape, const std::function<QString()>& makeSql)
    {
        auto it = m_byShape.find(shape);
        if (it == m_byShape.end()) {
            if (m_byShape.size() >= kLimit)
                m_byShape.clear();
            it = m_byShape.insert(shape, std::make_shared<SqlStatement>(m_db, makeSql()));
        }
        return *it.value();
    }

private:
    static constexpr qsizetype kLimit = 256;
    SQLite::Database& m_db;
    QHash<QString, std::shared_ptr<SqlStatement>> m_bySql;
    QHash<quint64, std::shared_ptr<SqlStatement>> m_byShape;
};

CacheOperations::CacheOperations(SQLite::Database& db, std::shared_ptr<Clock> clock)
    : m_db(db)
    , m_clock(std::move(clock))
    , m_statements(std::make_unique<StatementCache>(db))
{
    sqlite3_update_hook(m_db.getHandle(), &CacheOperations::rowWritten, this);
}

CacheOperations::~CacheOperations() { sqlite3_update_hook(m_db.getHandle(), nullptr, nullptr); }

void CacheOperations::rowWritten(void* self, int operation, const char*, const char* table, long long rowid)
{
    auto* ops = static_cast<CacheOperations*>(self);
    ++ops->m_rowsWritten;
    // The tables keyed by an integer id, whose id is the rowid. sync_state is keyed by
    // text: its writes are reported through the table-level touch only.
    CacheTable which;
    if (std::strcmp(table, "messages_cache") == 0)
        which = CacheTable::MessagesCache;
    else if (std::strcmp(table, "conversations_cache") == 0)
        which = CacheTable::ConversationsCache;
    else if (std::strcmp(table, "contacts_cache") == 0)
        which = CacheTable::ContactsCache;
    else if (std::strcmp(table, "pending_outbox") == 0)
        which = CacheTable::PendingOutbox;
    else
        return;
    const CacheRowChange change = operation == SQLITE_INSERT   ? CacheRowChange::Inserted
                                  : operation == SQLITE_DELETE ? CacheRowChange::Deleted
                                                               : CacheRowChange::Updated;
    ops->currentChanges().record(which, qint64(rowid), change);
}

CacheChangeSet& CacheOperations::currentChanges() { return m_open.empty() ? m_committed : m_open.back(); }

void CacheOperations::resetTable(CacheTable table)
{
    currentChanges().reset(table);
    m_touched |= table;
}

CacheChangeSet CacheOperations::takeRowChanges()
{
    CacheChangeSet out = std::move(m_committed);
    m_committed = CacheChangeSet();
    return out;
}

qint64 CacheOperations::now() const { return m_clock->nowMs(); }

void CacheOperations::touch(CacheTable table, int changes)
{
    if (changes > 0) {
        m_touched |= table;
        currentChanges().touch(table);
    }
}

CacheTables CacheOperations::takeTouchedTables()
{
    const CacheTables touched = m_touched;
    m_touched = {};
    return touched;
}

QString CacheOperations::escapeLike(const QString& text)
{
    QString out;
    out.reserve(text.size());
    for (const QChar c : text) {
        if (c == QLatin1Char('\\') || c == QLatin1Char('%') || c == QLatin1Char('_'))
            out += QLatin1Char('\\');
        out += c;
    }
    return out;
}

template <typename Row, typename Bind>
QList<Row> CacheOperations::selectRows(const QString& sql, Bind&& bind)
{
    SqlStatement& st = m_statements->bySql(sql);
    StatementScope scope{st};
    bind(st);
    QList<Row> rows;
    rows.reserve(16);
    while (st.step())
        row_reflection::read(st, rows.emplace_back());
    return rows;
}

template <typename Row>
QList<Row> CacheOperations::rowsByIds(const QString& sql, const QList<qint64>& ids)
{
    if (ids.isEmpty())
        return {};
    // Any number of ids in one query, as one bound JSON array.
    QJsonArray array;
    for (qint64 id : ids)
        array.append(id);
    const QString json = QString::fromUtf8(QJsonDocument(array).toJson(QJsonDocument::Compact));
    return selectRows<Row>(sql, [&](SqlStatement& st) { bindText(st, 1, json); });
}

// ---------------------------------------------------------------------------------------
// Write objects

qint64 CacheOperations::write(const TableDefinition& table, const ColumnWrites& writes, InsertMode mode)
{
    table.requireValid(writes, true);
    quint64 mask = 0;
    for (const ColumnWrite& w : writes)
        mask |= quint64(1) << w.column;
    const quint64 shape = (quint64(table.id()) << 48) | (quint64(mode) << 40) | mask;
    SqlStatement& st = m_statements->byShape(shape, [&] { return table.insertSql(writes, mode); });
    StatementScope scope{st};
    for (int i = 0; i < writes.size(); ++i)
        bindSql(st, i + 1, writes[i].value);
    st.exec();
    touch(table.id(), m_db.getChanges());
    return m_db.getLastInsertRowid();
}

int CacheOperations::updateRow(const TableDefinition& table, const ColumnWrites& writes)
{
    table.requireValid(writes, false);
    const int keyColumn = table.columnIndex(table.primaryKey());
    const ColumnWrite* key = nullptr;
    quint64 mask = 0;
    for (const ColumnWrite& w : writes) {
        mask |= quint64(1) << w.column;
        if (w.column == keyColumn)
            key = &w;
    }
    if (!key)
        throw InvalidDataException(QStringLiteral("Invalid data for %1: %2: the key of the row to update is missing")
                                       .arg(table.name(), table.fieldName(keyColumn)));
    if (writes.size() == 1)
        return 0; // nothing but the key
    const quint64 shape = (quint64(table.id()) << 48) | (quint64(0xff) << 40) | mask;
    SqlStatement& st = m_statements->byShape(shape, [&] { return table.updateSql(writes); });
    StatementScope scope{st};
    int index = 1;
    for (const ColumnWrite& w : writes) {
        if (w.column != keyColumn)
            bindSql(st, index++, w.value);
    }
    bindSql(st, index, key->value);
    const int changes = st.exec();
    touch(table.id(), changes);
    return changes;
}

// ---------------------------------------------------------------------------------------
// Messages

std::optional<MessageCacheRow> CacheOperations::messageById(qint64 id)
{
    static const QString sql = messageSelect() + QStringLiteral(" WHERE \"id\" = ?");
    const auto rows = selectRows<MessageCacheRow>(sql, [&](SqlStatement& st) { st.bind(1, qint64(id)); });
    return rows.isEmpty() ? std::nullopt : std::optional<MessageCacheRow>(rows.first());
}

QHash<qint64, MessageCacheRow> CacheOperations::messagesByIds(const QList<qint64>& ids)
{
    QHash<qint64, MessageCacheRow> found;
    if (ids.isEmpty())
        return found;
    static const QString sql = messageSelect() + QStringLiteral(" WHERE \"id\" IN (SELECT value FROM json_each(?))");
    const auto rows = rowsByIds<MessageCacheRow>(sql, ids);
    for (const MessageCacheRow& row : rows)
        found.insert(row.id, row);
    return found;
}

void CacheOperations::insertMessage(const QVariantMap& m)
{
    using R = CacheValueReader;
    // Every key is read before anything is written: a value of the wrong kind anywhere
    // leaves the stored row untouched.
    const std::optional<qint64> id = R::readInt(m, QStringLiteral("id"));

    MessagesCacheCompanion c;
    if (id)
        c.id = *id;
    c.conversationId = R::readInt(m, QStringLiteral("conversation_id")).value_or(0);
    c.sender = R::readText(m, QStringLiteral("sender")).value_or(QString());

    const auto textWhenPresent = [&](const QString& key, Value<QString>& member) {
        if (m.contains(key))
            member = Value<QString>::fromOptional(R::readText(m, key));
    };
    const auto intWhenPresent = [&](const QString& key, Value<qint64>& member) {
        if (m.contains(key))
            member = Value<qint64>::fromOptional(R::readInt(m, key));
    };
    const auto boolWhenPresent = [&](const QString& key, Value<bool>& member) {
        const auto it = m.constFind(key);
        if (it != m.constEnd())
            member = R::messageBool(*it);
    };

    textWhenPresent(QStringLiteral("receiver"), c.receiver);
    textWhenPresent(QStringLiteral("local_path"), c.localPath);
    intWhenPresent(QStringLiteral("reply_to_id"), c.replyToId);
    boolWhenPresent(QStringLiteral("reply_missing"), c.replyMissing);
    intWhenPresent(QStringLiteral("reply_source_conversation_id"), c.replySourceConversationId);
    textWhenPresent(QStringLiteral("forwarded_from"), c.forwardedFrom);
    textWhenPresent(QStringLiteral("forwarded_from_display_name"), c.forwardedFromDisplayName);
    textWhenPresent(QStringLiteral("caption"), c.caption);
    textWhenPresent(QStringLiteral("message"), c.body);
    textWhenPresent(QStringLiteral("file_name"), c.fileName);
    textWhenPresent(QStringLiteral("file_mime"), c.fileMime);
    intWhenPresent(QStringLiteral("file_size"), c.fileSize);
    intWhenPresent(QStringLiteral("audio_duration"), c.audioDuration);
    c.isRead = R::messageBool(m.value(QStringLiteral("is_read")));
    boolWhenPresent(QStringLiteral("audio_played"), c.audioPlayed);
    c.clientNonce = Value<QString>::fromOptional(R::readText(m, QStringLiteral("client_nonce")));
    c.integrationPayload = Value<QString>::fromOptional(R::readText(m, QStringLiteral("integration_payload")));
    textWhenPresent(QStringLiteral("link_preview"), c.linkPreview);
    c.editedFromId = Value<qint64>::fromOptional(R::readInt(m, QStringLiteral("edited_from_id")));
    if (m.contains(QStringLiteral("status")))
        c.status = R::readText(m, QStringLiteral("status")).value_or(QStringLiteral("sent"));
    c.myReaction = Value<QString>::fromOptional(R::readText(m, QStringLiteral("my_reaction")));
    c.reactionsJson = Value<QString>::fromOptional(R::readText(m, QStringLiteral("reactions")));
    boolWhenPresent(QStringLiteral("is_favorite"), c.isFavorite);

    const auto timestampIt = m.constFind(QStringLiteral("timestamp"));
    const bool hasTimestamp = timestampIt != m.constEnd();
    const bool hasType = m.contains(QStringLiteral("msg_type"));
    std::optional<QString> type;
    if (hasType)
        type = R::readText(m, QStringLiteral("msg_type"));
    std::optional<qint64> time;
    if (hasTimestamp) {
        const QVariant& v = *timestampIt;
        if (R::isInteger(v)) {
            const std::optional<qint64> value = R::readInt(m, QStringLiteral("timestamp"));
            if (*value >= kSecondsThreshold) {
                time = *value;
            } else {
                // Seconds (this includes 0 and negative values).
                if (*value < std::numeric_limits<qint64>::min() / 1000)
                    throw InvalidDataException(QStringLiteral("\"timestamp\" is out of range"));
                time = *value * 1000;
            }
        } else {
            const QString text = v.metaType().id() == QMetaType::QString ? v.toString() : QString();
            time = R::parseIsoMillis(text);
            if (!time)
                time = now();
        }
    }

    // The stored row supplies the time and type that the map leaves out.
    std::optional<MessageCacheRow> stored;
    if (id && (!hasTimestamp || !hasType))
        stored = messageById(*id);
    c.timestamp = hasTimestamp ? *time : (stored ? stored->timestamp : now());
    c.msgType = hasType ? type.value_or(QStringLiteral("text")) : (stored ? stored->msgType : QStringLiteral("text"));

    if (id)
        insertOnConflictUpdate(c);
    else
        insert(c);
}

void CacheOperations::setMessageStatus(qint64 id, const QString& status)
{
    static const QString sql = QStringLiteral("UPDATE \"messages_cache\" SET \"status\" = ? WHERE \"id\" = ?");
    SqlStatement& st = m_statements->bySql(sql);
    StatementScope scope{st};
    bindText(st, 1, status);
    st.bind(2, qint64(id));
    touch(CacheTable::MessagesCache, st.exec());
}

void CacheOperations::bumpMessageStatus(qint64 id, const QString& status)
{
    const std::optional<int> rank = statusRank(status);
    if (!rank)
        return; // "failed" and unknown names are never reached by a bump
    // The comparison and the write are one statement, so overlapping bumps (also from
    // another connection) can only ever raise the status. A stored name outside the order
    // ranks as "sent"; a failed row is never bumped.
    static const QString sql = QStringLiteral(
        "UPDATE \"messages_cache\" SET \"status\" = ?1 WHERE \"id\" = ?2 AND \"status\" <> 'failed' AND "
        "(CASE \"status\" WHEN 'queued' THEN -1 WHEN 'sending' THEN 0 WHEN 'sent' THEN 1 "
        "WHEN 'delivered' THEN 2 WHEN 'read' THEN 3 ELSE 1 END) < ?3");
    SqlStatement& st = m_statements->bySql(sql);
    StatementScope scope{st};
    bindText(st, 1, status);
    st.bind(2, qint64(id));
    st.bind(3, qint64(*rank));
    touch(CacheTable::MessagesCache, st.exec());
}

QList<qint64> CacheOperations::markStaleSendingAsFailed()
{
    static const QString condition = QStringLiteral(" WHERE \"status\" = 'sending' OR (\"status\" = 'sent' AND \"id\" < 0)");
    {
        // A read first: nothing stale, no write (and no write lock).
        static const QString sql = QStringLiteral("SELECT EXISTS (SELECT 1 FROM \"messages_cache\"") + condition +
                                   QLatin1Char(')');
        SqlStatement& st = m_statements->bySql(sql);
        StatementScope scope{st};
        st.step();
        if (st.int64(0) == 0)
            return {};
    }
    // One statement marks the rows and names them, so the ids are exactly the rows marked.
    static const QString sql = QStringLiteral("UPDATE \"messages_cache\" SET \"status\" = 'failed'") + condition +
                               QStringLiteral(" RETURNING \"id\"");
    SqlStatement& st = m_statements->bySql(sql);
    StatementScope scope{st};
    QList<qint64> ids;
    while (st.step())
        ids.append(st.int64(0));
    std::sort(ids.begin(), ids.end()); // the order of a scan of the table
    touch(CacheTable::MessagesCache, int(ids.size()));
    return ids;
}

QList<MessageCacheRow> CacheOperations::queuedMessages()
{
    static const QString sql =
        messageSelect() + QStringLiteral(" WHERE \"status\" = 'queued' ORDER BY \"timestamp\" ASC, \"id\" ASC");
    return selectRows<MessageCacheRow>(sql, [](SqlStatement&) {});
}

void CacheOperations::deleteMessage(qint64 id)
{
    static const QString sql = QStringLiteral("DELETE FROM \"messages_cache\" WHERE \"id\" = ?");
    SqlStatement& st = m_statements->bySql(sql);
    StatementScope scope{st};
    st.bind(1, qint64(id));
    touch(CacheTable::MessagesCache, st.exec());
}

void CacheOperations::markAudioPlayedLocal(qint64 id)
{
    static const QString sql = QStringLiteral("UPDATE \"messages_cache\" SET \"audio_played\" = 1 WHERE \"id\" = ?");
    SqlStatement& st = m_statements->bySql(sql);
    StatementScope scope{st};
    st.bind(1, qint64(id));
    touch(CacheTable::MessagesCache, st.exec());
}

QList<MessageCacheRow> CacheOperations::messagesByConversation(qint64 conversationId)
{
    static const QString sql = messageSelect() +
                               QStringLiteral(" WHERE \"conversation_id\" = ? ORDER BY \"timestamp\" ASC, \"id\" ASC");
    return selectRows<MessageCacheRow>(sql, [&](SqlStatement& st) { st.bind(1, qint64(conversationId)); });
}

QList<MessageCacheRow> CacheOperations::messagesPage(qint64 conversationId, int limit, std::optional<MessagePageKey> before)
{
    static const QString newest = messageSelect() + QStringLiteral(
        " WHERE \"conversation_id\" = ?1 ORDER BY \"timestamp\" DESC, \"id\" DESC LIMIT ?2");
    static const QString older = messageSelect() + QStringLiteral(
        " WHERE \"conversation_id\" = ?1 AND (\"timestamp\", \"id\") < (?3, ?4) "
        "ORDER BY \"timestamp\" DESC, \"id\" DESC LIMIT ?2");
    QList<MessageCacheRow> rows = selectRows<MessageCacheRow>(before ? older : newest, [&](SqlStatement& st) {
        st.bind(1, qint64(conversationId));
        st.bind(2, qint64(std::max(limit, 0)));
        if (before) {
            st.bind(3, qint64(before->timestamp));
            st.bind(4, qint64(before->id));
        }
    });
    std::reverse(rows.begin(), rows.end());
    return rows;
}

QList<MessageCacheRow> CacheOperations::unreadMentionCandidates(const QString& me)
{
    // The name is matched literally: its "%" and "_" are escaped, never wildcards.
    static const QString sql = messageSelect() + QStringLiteral(
        " WHERE \"is_read\" = 0 AND \"sender\" <> ?1 AND \"body\" LIKE ?2 ESCAPE '\\'");
    const QString pattern = QStringLiteral("%@") + escapeLike(me) + QLatin1Char('%');
    return selectRows<MessageCacheRow>(sql, [&](SqlStatement& st) {
        bindText(st, 1, me);
        bindText(st, 2, pattern);
    });
}

QList<ConversationSendCount> CacheOperations::contagemDeEnviosPorConversa(qint64 sinceMs, const QString& me)
{
    static const QString sql = QStringLiteral(
        "SELECT conversation_id AS c, COUNT(*) AS n, MAX(timestamp) AS t FROM messages_cache "
        "WHERE LOWER(sender) = ? AND timestamp >= ? GROUP BY conversation_id");
    SqlStatement& st = m_statements->bySql(sql);
    StatementScope scope{st};
    bindText(st, 1, me.toLower());
    st.bind(2, qint64(sinceMs));
    QList<ConversationSendCount> out;
    while (st.step()) {
        out.append(ConversationSendCount{st.int64(0), st.int64(1), st.isNull(2) ? 0 : st.int64(2)});
    }
    return out;
}

std::optional<QString> CacheOperations::dmPeerForConversation(qint64 conversationId, const QString& me, bool fallbackToSender)
{
    const auto firstText = [&](const QString& sql, const std::function<void(SqlStatement&)>& bind) -> std::optional<QString> {
        SqlStatement& st = m_statements->bySql(sql);
        StatementScope scope{st};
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
    static const QString bySender = QStringLiteral(
        "SELECT \"sender\" FROM \"messages_cache\" WHERE \"conversation_id\" = ? AND \"sender\" <> ? "
        "ORDER BY \"id\" LIMIT 1");
    return firstText(bySender, [&](SqlStatement& st) {
        st.bind(1, qint64(conversationId));
        bindText(st, 2, me);
    });
}

// ---------------------------------------------------------------------------------------
// Conversations

std::optional<ConversationCacheRow> CacheOperations::conversationById(qint64 id)
{
    static const QString sql = conversationSelect() + QStringLiteral(" WHERE \"id\" = ?");
    const auto rows = selectRows<ConversationCacheRow>(sql, [&](SqlStatement& st) { st.bind(1, qint64(id)); });
    return rows.isEmpty() ? std::nullopt : std::optional<ConversationCacheRow>(rows.first());
}

void CacheOperations::upsertConversation(const QVariantMap& m)
{
    using R = CacheValueReader;
    ConversationsCacheCompanion c;
    c.id = R::readInt(m, QStringLiteral("id")).value_or(0);
    c.type = R::readText(m, QStringLiteral("type")).value_or(QStringLiteral("dm"));
    c.title = R::readText(m, QStringLiteral("title")).value_or(QString());
    c.avatarUrl = Value<QString>::fromOptional(R::readText(m, QStringLiteral("avatar")));
    c.coverUrl = Value<QString>::fromOptional(R::readText(m, QStringLiteral("cover")));
    c.lastMsgId = Value<qint64>::fromOptional(R::readInt(m, QStringLiteral("last_msg_id")));
    c.lastMsgTs = Value<qint64>::fromOptional(R::parseTsMillis(m.value(QStringLiteral("last_msg_ts"))));
    c.lastMsgSender = Value<QString>::fromOptional(R::readText(m, QStringLiteral("last_msg_sender")));
    c.lastPreview = Value<QString>::fromOptional(R::readText(m, QStringLiteral("last_preview")));
    c.unreadCount = R::readInt(m, QStringLiteral("unread_count")).value_or(0);
    c.permissions = Value<QString>::fromOptional(R::readText(m, QStringLiteral("permissions")));
    c.isPinned = R::readDbBool(m.value(QStringLiteral("is_pinned")));
    c.isArchived = R::readDbBool(m.value(QStringLiteral("is_archived")));
    c.isFavorite = R::readDbBool(m.value(QStringLiteral("is_favorite")));
    c.manualUnread = R::readDbBool(m.value(QStringLiteral("manual_unread")));
    c.isMuted = R::readDbBool(m.value(QStringLiteral("is_muted")));
    c.updatedAt = now();
    // Every column is written, so a key the map lacks resets its column.
    insertOnConflictUpdate(c);
}

int CacheOperations::applyIncomingMessage(qint64 conversationId, bool bumpUnread, std::optional<qint64> lastMsgId,
                                          const std::optional<QString>& preview, const std::optional<QString>& sender,
                                          qint64 timeMs)
{
    // One conditional statement: an older message (or a missing row) changes nothing,
    // and the unread count cannot lose an increment to an overlapping write.
    static const QString sql = QStringLiteral(
        "UPDATE \"conversations_cache\" SET "
        "\"last_msg_id\" = CASE WHEN ?1 THEN ?2 ELSE \"last_msg_id\" END, "
        "\"last_msg_ts\" = ?3, "
        "\"last_msg_sender\" = CASE WHEN ?4 THEN ?5 ELSE \"last_msg_sender\" END, "
        "\"last_preview\" = CASE WHEN ?6 THEN ?7 ELSE \"last_preview\" END, "
        "\"unread_count\" = \"unread_count\" + ?8, "
        "\"updated_at\" = ?9 "
        "WHERE \"id\" = ?10 AND COALESCE(\"last_msg_ts\", 0) <= ?3");
    SqlStatement& st = m_statements->bySql(sql);
    StatementScope scope{st};
    const bool hasSender = sender && !sender->isEmpty();
    st.bind(1, qint64(lastMsgId ? 1 : 0));
    st.bind(2, qint64(lastMsgId.value_or(0)));
    st.bind(3, qint64(timeMs));
    st.bind(4, qint64(hasSender ? 1 : 0));
    bindText(st, 5, hasSender ? *sender : QString());
    st.bind(6, qint64(preview ? 1 : 0));
    bindText(st, 7, preview.value_or(QString()));
    st.bind(8, qint64(bumpUnread ? 1 : 0));
    st.bind(9, qint64(now()));
    st.bind(10, qint64(conversationId));
    const int changes = st.exec();
    touch(CacheTable::ConversationsCache, changes);
    return changes > 0 ? 1 : 0;
}

QList<ConversationCacheRow> CacheOperations::conversations()
{
    // NULL is the lowest value: rows without a last message come last.
    static const QString sql =
        conversationSelect() + QStringLiteral(" ORDER BY \"last_msg_ts\" DESC, \"updated_at\" DESC");
    return selectRows<ConversationCacheRow>(sql, [](SqlStatement&) {});
}

QList<ConversationCacheRow> CacheOperations::conversationsByIds(const QList<qint64>& ids)
{
    static const QString sql = conversationSelect() + QStringLiteral(" WHERE \"id\" IN (SELECT value FROM json_each(?))");
    return rowsByIds<ConversationCacheRow>(sql, ids);
}

void CacheOperations::markConversationRead(qint64 conversationId)
{
    static const QString sql = QStringLiteral("UPDATE \"conversations_cache\" SET \"unread_count\" = 0 WHERE \"id\" = ?");
    SqlStatement& st = m_statements->bySql(sql);
    StatementScope scope{st};
    st.bind(1, qint64(conversationId));
    touch(CacheTable::ConversationsCache, st.exec());
}

// ---------------------------------------------------------------------------------------
// Contacts

QStringList CacheOperations::contactNames()
{
    static const QString sql = QStringLiteral("SELECT \"contact_name\" FROM \"contacts_cache\"");
    SqlStatement& st = m_statements->bySql(sql);
    StatementScope scope{st};
    QStringList names;
    while (st.step()) {
        const QString name = st.text(0).trimmed();
        if (!name.isEmpty())
            names << name;
    }
    return names;
}

void CacheOperations::upsertContacts(const QList<QVariantMap>& contacts)
{
    using R = CacheValueReader;
    // Every map is read before the batch runs: one bad value fails the whole list.
    QList<ContactsCacheCompanion> rows;
    rows.reserve(contacts.size());
    for (const QVariantMap& m : contacts) {
        ContactsCacheCompanion c;
        c.id = R::readInt(m, QStringLiteral("id")).value_or(0);
        c.ownerName = R::readText(m, QStringLiteral("owner_name")).value_or(QString());
        c.contactName = R::readText(m, QStringLiteral("contact_name")).value_or(QString());
        c.displayName = Value<QString>::fromOptional(R::readText(m, QStringLiteral("display_name")));
        c.avatar = Value<QString>::fromOptional(R::readText(m, QStringLiteral("avatar")));
        c.status = R::readText(m, QStringLiteral("status")).value_or(QStringLiteral("accepted"));
        c.requestMessage = Value<QString>::fromOptional(R::readText(m, QStringLiteral("request_message")));
        c.notes = Value<QString>::fromOptional(R::readText(m, QStringLiteral("notes")));
        c.lastMsgTs = Value<qint64>::fromOptional(R::parseTsMillis(m.value(QStringLiteral("last_msg_ts"))));
        c.unreadCount = R::readInt(m, QStringLiteral("unread_count")).value_or(0);
        rows.append(c);
    }
    if (rows.isEmpty())
        return;
    inTransaction([&](CacheOperations& ops) {
        for (const ContactsCacheCompanion& c : rows)
            ops.insertOrReplace(c);
    });
}

QList<ContactCacheRow> CacheOperations::contacts()
{
    static const QString sql = ContactsCache::instance().selectSql();
    return selectRows<ContactCacheRow>(sql, [](SqlStatement&) {});
}

QList<ContactCacheRow> CacheOperations::contactsByIds(const QList<qint64>& ids)
{
    static const QString sql =
        ContactsCache::instance().selectSql() + QStringLiteral(" WHERE \"id\" IN (SELECT value FROM json_each(?))");
    return rowsByIds<ContactCacheRow>(sql, ids);
}

// ---------------------------------------------------------------------------------------
// Sync state

std::optional<SyncStateData> CacheOperations::getSyncState()
{
    static const QString sql = SyncState::instance().selectSql() + QStringLiteral(" WHERE \"key\" = 'global'");
    const auto rows = selectRows<SyncStateData>(sql, [](SqlStatement&) {});
    return rows.isEmpty() ? std::nullopt : std::optional<SyncStateData>(rows.first());
}

std::optional<qint64> CacheOperations::getGlobalWsSeq()
{
    const auto row = getSyncState();
    return row ? row->lastWsSeq : std::nullopt;
}

void CacheOperations::setGlobalWsSeq(qint64 seq)
{
    if (seq <= 0)
        return;
    // The comparison is part of the write, so the sequence never decreases, even when
    // calls overlap or another connection writes it.
    static const QString sql = QStringLiteral(
        "INSERT INTO \"sync_state\" (\"key\", \"last_ws_seq\") VALUES ('global', ?1) "
        "ON CONFLICT(\"key\") DO UPDATE SET \"last_ws_seq\" = excluded.\"last_ws_seq\" "
        "WHERE COALESCE(\"sync_state\".\"last_ws_seq\", 0) < excluded.\"last_ws_seq\"");
    SqlStatement& st = m_statements->bySql(sql);
    StatementScope scope{st};
    st.bind(1, qint64(seq));
    touch(CacheTable::SyncState, st.exec());
}

void CacheOperations::upsertSyncState(qint64 lastWsSeq)
{
    // Only the sequence is written; an existing row keeps its other columns.
    SyncStateCompanion c;
    c.key = kGlobalKey;
    c.lastWsSeq = lastWsSeq;
    insertOnConflictUpdate(c);
}

// ---------------------------------------------------------------------------------------
// Whole cache

void CacheOperations::clearOfflineData()
{
    inTransaction([](CacheOperations& ops) {
        const std::pair<const char*, CacheTable> tables[] = {
            {"messages_cache", CacheTable::MessagesCache},
            {"pending_outbox", CacheTable::PendingOutbox},
            {"sync_state", CacheTable::SyncState},
            {"conversations_cache", CacheTable::ConversationsCache},
            {"contacts_cache", CacheTable::ContactsCache},
        };
        for (const auto& [name, table] : tables) {
            // A DELETE without WHERE empties the table without reporting its rows.
            ops.m_db.exec((QStringLiteral("DELETE FROM ") + quoted(name)).toStdString());
            ops.resetTable(table);
        }
    });
}

// ---------------------------------------------------------------------------------------
// Statements of the caller's

QList<QVariantMap> CacheOperations::customSelect(const QString& sql, const QVariantList& parameters)
{
    SqlStatement& st = m_statements->bySql(sql);
    StatementScope scope{st};
    for (int i = 0; i < parameters.size(); ++i)
        bindVariant(st, i + 1, parameters[i]);
    QList<QVariantMap> rows;
    const int count = st.columnCount();
    while (st.step()) {
        QVariantMap row;
        for (int i = 0; i < count; ++i) {
            QVariant value;
            if (st.isInteger(i))
                value = qlonglong(st.int64(i));
            else if (st.isReal(i))
                value = st.real(i);
            else if (st.isText(i))
                value = st.text(i);
            else if (!st.isNull(i))
                value = st.blob(i);
            row.insert(st.columnName(i), value);
        }
        rows.append(row);
    }
    return rows;
}

int CacheOperations::customStatement(const QString& sql, const QVariantList& parameters, CacheTables writes)
{
    SqlStatement& st = m_statements->bySql(sql);
    StatementScope scope{st};
    for (int i = 0; i < parameters.size(); ++i)
        bindVariant(st, i + 1, parameters[i]);
    const int rowsBefore = m_rowsWritten;
    const int changes = st.exec();
    if (changes > 0) {
        m_touched |= writes;
        // A statement whose rows the update hook did not see (a DELETE without WHERE)
        // changed its tables as a whole.
        const bool followed = m_rowsWritten != rowsBefore;
        for (int i = 0; i < CacheChangeSet::tableCount; ++i) {
            const CacheTable table = CacheChangeSet::tableAt(i);
            if (writes.testFlag(table))
                followed ? currentChanges().touch(table) : resetTable(table);
        }
    }
    return changes;
}

// ---------------------------------------------------------------------------------------
// Transactions

void CacheOperations::begin()
{
    if (m_transactionDepth == 0)
        m_db.exec("BEGIN IMMEDIATE"); // the write lock at once: no deadlock with another connection
    else
        m_db.exec(QStringLiteral("SAVEPOINT s%1").arg(m_transactionDepth).toStdString());
    ++m_transactionDepth;
    m_open.emplace_back();
}

void CacheOperations::commit()
{
    if (m_transactionDepth == 1)
        m_db.exec("COMMIT");
    else
        m_db.exec(QStringLiteral("RELEASE s%1").arg(m_transactionDepth - 1).toStdString());
    --m_transactionDepth;
    CacheChangeSet done = std::move(m_open.back());
    m_open.pop_back();
    currentChanges().merge(done);
}

void CacheOperations::rollback()
{
    if (m_transactionDepth == 1) {
        m_db.tryExec("ROLLBACK");
    } else {
        const QString name = QStringLiteral("s%1").arg(m_transactionDepth - 1);
        m_db.tryExec(QStringLiteral("ROLLBACK TO %1; RELEASE %1").arg(name).toStdString().c_str());
    }
    --m_transactionDepth;
    m_open.pop_back();
}
