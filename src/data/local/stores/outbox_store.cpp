#include "data/local/stores/outbox_store.h"

#include "data/local/messages_cache.h"

#include <algorithm>

OutboxStore::OutboxStore(CacheOperations& ops)
    : m_ops(ops)
{ }

namespace {

// A send without a confirmation in the cache: in flight, or echoed by the server under its
// nonce while the confirmed row was not yet written.
const QString kUnconfirmedSends =
    QStringLiteral(" WHERE \"status\" = 'sending' OR (\"status\" = 'sent' AND \"id\" < 0)");

} // namespace

QList<qint64> OutboxStore::markStaleSendingAsFailed()
{
    const QString& condition = kUnconfirmedSends;
    {
        // A read first: nothing stale, no write (and no write lock).
        static const QString sql =
            QStringLiteral("SELECT EXISTS (SELECT 1 FROM \"messages_cache\"") + condition + QLatin1Char(')');
        SqlStatement& st = m_ops.statement(sql);
        CacheOperations::StatementScope scope {st};
        st.step();
        if (st.int64(0) == 0)
            return {};
    }
    // One statement marks the rows and names them, so the ids are exactly the rows marked.
    static const QString sql = QStringLiteral("UPDATE \"messages_cache\" SET \"status\" = 'failed'") + condition +
        QStringLiteral(" RETURNING \"id\"");
    SqlStatement& st = m_ops.statement(sql);
    CacheOperations::StatementScope scope {st};
    QList<qint64> ids;
    while (st.step())
        ids.append(st.int64(0));
    std::sort(ids.begin(), ids.end()); // the order of a scan of the table
    m_ops.touch(CacheTable::MessagesCache, int(ids.size()));
    return ids;
}

QList<MessageCacheRow> OutboxStore::queued()
{
    static const QString sql = MessagesCache::instance().selectSql() +
        QStringLiteral(" WHERE \"status\" = 'queued' ORDER BY \"timestamp\" ASC, \"id\" ASC");
    return m_ops.selectRows<MessageCacheRow>(sql, [](SqlStatement&) {});
}

int OutboxStore::requeueUnconfirmed()
{
    static const QString sql = QStringLiteral("UPDATE \"messages_cache\" SET \"status\" = 'queued'") + kUnconfirmedSends;
    return m_ops.customStatement(sql, {}, CacheTable::MessagesCache);
}
