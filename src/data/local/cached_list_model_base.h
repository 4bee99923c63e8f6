#pragma once

#include "data/local/cache_row_changes.h"

#include <QAbstractListModel>
#include <QString>

#include <memory>

class AppDatabase;

/// The untyped half of CachedListModel: the database it follows, the hub connection, the
/// state QML reads, and the bookkeeping of the reads in flight.
class CachedListModelBase : public QAbstractListModel {
    Q_OBJECT
    Q_PROPERTY(int count READ count NOTIFY countChanged)
    Q_PROPERTY(bool loading READ isLoading NOTIFY loadingChanged)
    Q_PROPERTY(QString error READ error NOTIFY errorChanged)
public:
    ~CachedListModelBase() override;

    /// The cache the list shows; null empties the list. Setting it starts the first read.
    void setDatabase(std::shared_ptr<AppDatabase> database);
    const std::shared_ptr<AppDatabase>& database() const { return m_database; }

    int count() const { return rowCount(); }
    /// True while the first page (after a start or a reset) has not arrived.
    bool isLoading() const { return m_loading; }
    /// The failure of the latest read, empty after a read that succeeded.
    QString error() const { return m_error; }
    /// Reads asked of the worker whose results have not been applied yet.
    int pendingReads() const { return m_pendingReads; }

signals:
    void countChanged();
    void loadingChanged();
    void errorChanged();
    /// Every read asked for has been applied.
    void settled();

protected:
    explicit CachedListModelBase(QObject* parent);

    /// The table whose changes the list follows.
    virtual CacheTable followedTable() const = 0;
    /// Drops what the list holds (without signals: called between begin/endResetModel or
    /// on an empty list) and starts the first read, when there is a database.
    virtual void restart() = 0;
    /// The followed table changed (never a reset: those restart the list).
    virtual void applyChanges(const CacheTableChanges& changes) = 0;

    /// Empties the list with one reset and reads the first page again.
    void reload();

    /// Bumped at every reload: results of reads asked for before it are dropped.
    quint64 generation() const { return m_generation; }
    void readStarted() { ++m_pendingReads; }
    void readFinished();
    void setLoading(bool loading);
    void setError(const QString& error);
    void emitCountChangedIf(int before);

private:
    void onTableChanged(CacheTable table, const CacheTableChanges& changes);

    std::shared_ptr<AppDatabase> m_database;
    QMetaObject::Connection m_hubConnection;
    quint64 m_generation = 0;
    int m_pendingReads = 0;
    bool m_loading = false;
    QString m_error;
};
