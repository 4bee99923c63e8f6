/*
 * Ties a list to one database at a time and turns each change of the followed table into either a
 * full reset or row updates made by the derived model. A new database and a reset change both go
 * through reload, where restart drops the rows and asks for the first page.
 */
#include "data/local/cached_list_model_base.h"

#include "data/local/app_database.h"

CachedListModelBase::CachedListModelBase(QObject* parent)
    : QAbstractListModel(parent)
{
}

CachedListModelBase::~CachedListModelBase() { disconnect(m_hubConnection); }

void CachedListModelBase::setDatabase(std::shared_ptr<AppDatabase> database)
{
    // Setting the same database again keeps the rows and starts no read.
    if (database == m_database)
        return;
    disconnect(m_hubConnection);
    m_database = std::move(database);
    if (m_database)
        m_hubConnection =
            connect(m_database->changes(), &CacheChangeHub::tableChanged, this, &CachedListModelBase::onTableChanged);
    reload();
}

void CachedListModelBase::reload()
{
    const int before = rowCount();
    // Raised before restart, so the first read carries the new number and answers to older reads
    // are dropped on arrival.
    ++m_generation;
    beginResetModel();
    restart();
    endResetModel();
    emitCountChangedIf(before);
}

void CachedListModelBase::onTableChanged(CacheTable table, const CacheTableChanges& changes)
{
    if (table != followedTable())
        return;
    if (changes.reset)
        reload();
    else if (changes.hasRows())
        applyChanges(changes);
}

void CachedListModelBase::readFinished()
{
    // Dropped answers count down here too, so settled waits for reads of earlier generations as
    // well.
    if (--m_pendingReads == 0)
        emit settled();
}

void CachedListModelBase::setLoading(bool loading)
{
    if (loading == m_loading)
        return;
    m_loading = loading;
    emit loadingChanged();
}

void CachedListModelBase::setError(const QString& error)
{
    if (error == m_error)
        return;
    m_error = error;
    emit errorChanged();
}

void CachedListModelBase::emitCountChangedIf(int before)
{
    if (rowCount() != before)
        emit countChanged();
}
