#include "features/conversations/data/sidebar_rows_reader.h"

#include "core/async/detached.h"
#include "core/logger/app_logger.h"
#include "core/result/error_cause.h"
#include "data/local/app_database.h"
#include "data/local/cache_change_hub.h"
#include "data/local/stores/conversations_store.h"

#include <exception>

SidebarRowsReader::SidebarRowsReader(std::shared_ptr<AppDatabase> db,
                                     std::function<std::shared_ptr<const void>()> holdOwner)
    : m_db(std::move(db))
    , m_holdOwner(std::move(holdOwner))
{
}

SidebarRowsReader::~SidebarRowsReader() = default;

const ConversationCacheRow* SidebarRowsReader::row(qint64 id) const
{
    const auto it = m_rows.constFind(id);
    return it == m_rows.cend() ? nullptr : &*it;
}

void SidebarRowsReader::follow()
{
    if (!m_subscribed && !m_stopped) {
        m_subscribed = true;
        m_hubConnection = connect(m_db->changes(), &CacheChangeHub::tableChanged, this,
                                  [this](CacheTable table, const CacheTableChanges& changes) {
                                      if (table != CacheTable::ConversationsCache)
                                          return;
                                      if (changes.reset || m_readAgainWhole) {
                                          m_readAgainWhole = false;
                                          requestRead(ReadKind::Whole, {});
                                      }
                                      // A deleted row is simply not found when read again.
                                      QList<qint64> ids = changes.inserted + changes.updated + changes.deleted;
                                      if (!ids.isEmpty())
                                          requestRead(ReadKind::Rows, std::move(ids));
                                  });
        // The first read: the top of the sidebar, shown at once; every row follows.
        requestRead(ReadKind::FirstPage, {});
    }
    if (m_readFailure && !m_stopped) {
        // A new subscriber after the sidebar could not be read: the cache is read again.
        m_readFailure.reset();
        m_readAgainWhole = false;
        requestRead(ReadKind::FirstPage, {});
    }
}

void SidebarRowsReader::stop()
{
    disconnect(m_hubConnection);
    m_readsDone.clear();
    m_stopped = true;
}

void SidebarRowsReader::requestRead(ReadKind kind, QList<qint64> ids)
{
    if (m_stopped)
        return;
    detached(read(++m_readsAsked, kind, std::move(ids)), QStringLiteral("[conversas] leitura da barra lateral no cache"));
}

QCoro::Task<> SidebarRowsReader::read(quint64 number, ReadKind kind, QList<qint64> ids)
{
    const std::shared_ptr<const void> owner = m_holdOwner ? m_holdOwner() : nullptr;
    std::shared_ptr<AppDatabase> db = m_db;
    RowsRead result;
    result.kind = kind;
    result.ids = std::move(ids);
    try {
        auto reading = db->read([kind, ids = result.ids](CacheOperations& ops) {
            switch (kind) {
            case ReadKind::FirstPage:
                return ops.conversations().firstInSidebarOrder(kFirstPageRows);
            case ReadKind::Whole:
                return ops.conversations().all();
            case ReadKind::Rows:
                break;
            }
            return ops.conversations().byIds(ids);
        });
        result.rows = co_await reading;
    } catch (...) {
        // Its rows are read again, with all the others, after the next change.
        appLog().w(QStringLiteral("[conversas] leitura da barra lateral falhou"), std::current_exception());
        result.failed = true;
        result.failure = ErrorCause::describeException(std::current_exception());
    }
    // The worker answers in the order it was asked; the answers apply in that order too.
    m_readsDone.insert(number, std::move(result));
    while (!m_stopped && m_readsDone.contains(m_readsApplied + 1))
        applyRead(m_readsDone.take(++m_readsApplied));
}

void SidebarRowsReader::applyRead(const RowsRead& read)
{
    // A first page with fewer rows than asked for holds every row. Otherwise every row is
    // read once the page is in: while the page is being drawn, not before it (both answers
    // would apply at once).
    const bool partialPage = read.kind == ReadKind::FirstPage && (read.failed || read.rows.size() >= kFirstPageRows);
    if (partialPage)
        requestRead(ReadKind::Whole, {});
    if (read.failed) {
        if (read.kind != ReadKind::FirstPage)
            m_readAgainWhole = true;
        // A failed first page is read again whole (asked above); when that fails too and
        // nothing was ever read, the sidebar has failed.
        if (read.kind == ReadKind::Whole && !m_hasValue) {
            m_readFailure = read.failure;
            emit readFailed(read.failure);
        }
        return;
    }
    if (read.kind != ReadKind::Rows) {
        m_rows.clear();
        m_rows.reserve(read.rows.size());
        for (const ConversationCacheRow& row : read.rows)
            m_rows.insert(row.id, row);
        // Until every row is in, the lists' counts would count only some of them.
        m_loaded = !partialPage;
        m_hasValue = true;
        m_readFailure.reset();
        emit rowsReplaced(m_loaded);
        return;
    }
    if (!m_loaded)
        return; // the first whole read is still to come and sees these rows
    QHash<qint64, const ConversationCacheRow*> found;
    for (const ConversationCacheRow& row : read.rows)
        found.insert(row.id, &row);
    QList<qint64> changed;
    for (qint64 id : read.ids) {
        const ConversationCacheRow* row = found.value(id);
        const auto before = m_rows.constFind(id);
        if (row && before != m_rows.cend() && *before == *row)
            continue; // written again as it was
        if (!row && before == m_rows.cend())
            continue;
        if (row)
            m_rows.insert(id, *row);
        else
            m_rows.remove(id);
        changed.append(id);
    }
    if (!changed.isEmpty())
        emit rowsChanged(changed);
}
