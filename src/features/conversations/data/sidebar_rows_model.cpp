#include "features/conversations/data/sidebar_rows_model.h"

#include "core/logger/app_logger.h"
#include "data/local/app_database.h"
#include "features/conversations/data/sidebar_first_page.h"

SidebarRowsModel::SidebarRowsModel(std::shared_ptr<AppDatabase> db, QObject* parent)
    : CachedListModel(SidebarRowsSource{}, parent)
    , m_db(std::move(db))
{
    setPageSize(kFirstPageRows);
    setValueLimit(0);
    connect(this, &QAbstractItemModel::rowsInserted, this,
            [this](const QModelIndex&, int first, int last) { noteRows(first, last, true); });
    connect(this, &QAbstractItemModel::dataChanged, this,
            [this](const QModelIndex& from, const QModelIndex& to) { noteRows(from.row(), to.row(), false); });
    connect(this, &QAbstractItemModel::rowsAboutToBeRemoved, this, [this](const QModelIndex&, int first, int last) {
        for (int at = first; at <= last; ++at)
            if (const std::optional<qint64> key = keyAt(at)) {
                m_reported.remove(*key);
                m_changed.append(*key);
            }
    });
    connect(this, &QAbstractItemModel::modelReset, this, [this] {
        m_reported.clear();
        m_changed.clear();
    });
    connect(this, &CachedListModelBase::errorChanged, this, &SidebarRowsModel::onError);
}

SidebarRowsModel::~SidebarRowsModel() = default;

const ConversationCacheRow* SidebarRowsModel::row(qint64 id) const
{
    const int at = rowOf(id);
    return at < 0 ? nullptr : itemAt(at);
}

void SidebarRowsModel::follow()
{
    if (m_stopped)
        return;
    if (!m_following) {
        m_following = true;
        // The top of the sidebar, shown at once: read ahead when it could be, else read now.
        if (m_readAhead) {
            if (std::optional<SidebarFirstPage::Rows> rows = std::exchange(m_readAhead, nullptr)->take(m_db)) {
                setDatabaseWithFirstPage(m_db, std::move(*rows));
                return;
            }
        }
        setDatabase(m_db);
        return;
    }
    if (m_readFailure) {
        // A new subscriber after the sidebar could not be read: the cache is read again.
        m_readFailure.reset();
        readFromTheTop(kFirstPageRows);
    }
}

void SidebarRowsModel::setFirstPageReadAhead(std::shared_ptr<SidebarFirstPage> readAhead)
{
    if (!m_following)
        m_readAhead = std::move(readAhead);
}

void SidebarRowsModel::stop()
{
    m_stopped = true;
    setDatabase(nullptr);
}

void SidebarRowsModel::readFromTheTop(int pageSize)
{
    m_readAgainWhole = false;
    setPageSize(pageSize);
    reload();
}

void SidebarRowsModel::applyChanges(const CacheTableChanges& changes)
{
    if (m_readAgainWhole) {
        // A read failed earlier: its rows are read again, with all the others.
        readFromTheTop(0);
        return;
    }
    CachedListModel::applyChanges(changes);
}

void SidebarRowsModel::noteRows(int first, int last, bool always)
{
    for (int at = first; at <= last; ++at) {
        const std::optional<qint64> key = keyAt(at);
        const ConversationCacheRow* item = itemAt(at);
        if (!key || !item)
            continue;
        const size_t hash = qHash(*item);
        const auto known = m_reported.constFind(*key);
        if (!always && known != m_reported.cend() && *known == hash)
            continue; // written again as it was
        m_reported.insert(*key, hash);
        m_changed.append(*key);
    }
}

void SidebarRowsModel::readApplied(bool page)
{
    if (m_stopped)
        return;
    const QList<qint64> changed = std::exchange(m_changed, {});
    if (page) {
        // The first rows are in: every other row is read now, while they are drawn.
        if (!isComplete() && pageSize() > 0) {
            setPageSize(0);
            fetchMore();
        }
        m_hasValue = true;
        m_readFailure.reset();
        emit rowsReplaced(isComplete());
        return;
    }
    if (!changed.isEmpty())
        emit rowsChanged(changed);
}

void SidebarRowsModel::onError()
{
    const QString failure = error();
    if (failure.isEmpty() || m_stopped)
        return;
    appLog().w(QStringLiteral("[conversas] leitura da barra lateral falhou"), failure);
    if (m_hasValue) {
        m_readAgainWhole = true; // after the next change
        return;
    }
    if (pageSize() > 0) {
        // The first rows could not be read: the whole table is tried (on the next turn,
        // once this read has ended).
        QMetaObject::invokeMethod(
            this,
            [this] {
                if (!m_stopped && !m_hasValue)
                    readFromTheTop(0);
            },
            Qt::QueuedConnection);
        return;
    }
    m_readFailure = failure;
    emit readFailed(failure);
}
