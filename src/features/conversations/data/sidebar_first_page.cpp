/*
 * Reads the first rows in the background and hands them over at most once, if they are still
 * current. start() watches for table changes before it queues the read, and take() ends the watch
 * and judges the result. The worker and the owner share only the result, under its mutex.
 */
#include "features/conversations/data/sidebar_first_page.h"

#include "core/async/detached.h"
#include "data/local/app_database.h"
#include "features/conversations/data/sidebar_rows_model.h"
#include "features/conversations/data/sidebar_rows_source.h"

#include <QObject>

SidebarFirstPage::SidebarFirstPage(std::shared_ptr<AppDatabase> db)
    : m_db(std::move(db))
    , m_result(std::make_shared<Result>())
{
}

// The connection's context is the change hub, not this object, so it must be cut here or the
// lambda would use a dead pointer.
SidebarFirstPage::~SidebarFirstPage() { QObject::disconnect(m_changes); }

void SidebarFirstPage::start()
{
    // Without a database nothing starts, and take() later gives none.
    if (m_started || !m_db)
        return;
    m_started = true;
    // From here on a reported change to the table may be missing from the rows read.
    m_changes = QObject::connect(m_db->changes(), &CacheChangeHub::tableChanged, m_db->changes(),
                                 [this](CacheTable table, const CacheTableChanges&) {
                                     if (table == SidebarRowsSource::table)
                                         m_changed = true;
                                 });
    // The read captures the shared result and not this object, so it may finish after this object
    // is gone.
    const std::shared_ptr<Result> result = m_result;
    detached(m_db->read([result](CacheOperations& ops) {
        QList<ConversationCacheRow> page = SidebarRowsSource{}.page(ops, std::nullopt, SidebarRowsModel::kFirstPageRows);
        Rows rows;
        rows.reserve(size_t(page.size()));
        for (ConversationCacheRow& row : page)
            rows.push_back(std::make_unique<ConversationCacheRow>(std::move(row)));
        // Locked only to store the finished rows, so ready() and take() do not wait for the query.
        const std::lock_guard lock(result->mutex);
        result->rows = std::move(rows);
    }),
             QStringLiteral("[conversas] primeiras linhas da barra lateral"));
}

bool SidebarFirstPage::ready() const
{
    const std::lock_guard lock(m_result->mutex);
    return !m_asked && m_result->rows.has_value();
}

std::optional<SidebarFirstPage::Rows> SidebarFirstPage::take(const std::shared_ptr<AppDatabase>& db)
{
    if (m_asked)
        return std::nullopt;
    // Set before the checks, so a refused request also uses up the single chance.
    m_asked = true;
    QObject::disconnect(m_changes);
    const std::lock_guard lock(m_result->mutex);
    // Empties the shared result even when the rows are then refused; a read still running leaves
    // nothing to take.
    std::optional<Rows> rows = std::exchange(m_result->rows, std::nullopt);
    if (!m_started || m_changed || db != m_db)
        return std::nullopt;
    return rows;
}
