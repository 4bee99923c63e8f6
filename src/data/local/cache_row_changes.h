#pragma once

#include "data/local/cache_table.h"

#include <QHash>
#include <QList>

#include <array>

/// What happened to one row, as far as the cache can tell. Readers treat every kind but
/// Deleted as "read this row again": an insert over an existing key (INSERT OR REPLACE)
/// is reported as an insert.
enum class CacheRowChange : quint8 { Inserted, Updated, Deleted };

/// The rows of one table that changed, by key, as the change hub hands them out.
///
/// `reset` means the table changed in a way that names no rows (emptied, or written by a
/// statement the cache cannot follow row by row): a reader reads everything it shows
/// again. Keys reported together with a reset changed after it. A table whose rows have
/// no integer key (sync_state) reports only that it changed: no keys, no reset.
struct CacheTableChanges {
    QList<qint64> inserted;
    QList<qint64> updated;
    QList<qint64> deleted;
    bool reset = false;

    /// Every key whose row should be read again (inserted and updated).
    QList<qint64> upserted() const { return inserted + updated; }
    bool hasRows() const { return !inserted.isEmpty() || !updated.isEmpty() || !deleted.isEmpty(); }
};

/// The changed rows of every table, merged in commit order: a row inserted and then
/// updated is inserted; one deleted and written again is updated; a later delete wins.
class CacheChangeSet {
public:
    static constexpr int tableCount = 5;

    void record(CacheTable table, qint64 key, CacheRowChange change);
    /// The table changed as a whole (see CacheTableChanges::reset); earlier keys are dropped.
    void reset(CacheTable table);
    /// The table changed, without keys.
    void touch(CacheTable table);
    /// Applies the later set `next` on top of this one.
    void merge(const CacheChangeSet& next);

    bool isEmpty() const;
    CacheTables tables() const;
    CacheTableChanges changesOf(CacheTable table) const;

    static int indexOf(CacheTable table);
    static CacheTable tableAt(int index) { return CacheTable(1 << index); }

private:
    struct Table {
        QHash<qint64, CacheRowChange> rows;
        bool reset = false;
        bool touched = false;
    };
    static CacheRowChange combine(CacheRowChange earlier, CacheRowChange later);

    std::array<Table, tableCount> m_tables;
};
