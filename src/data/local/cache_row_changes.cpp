/*
 * Collects, per cache table, which row keys were written and folds repeated writes to a row into
 * one net change. Changes enter through record, reset and touch, or from a later set through
 * merge; each of these also marks the table touched, the flag that isEmpty, tables and merge go
 * by. Readers then take sorted key lists from changesOf.
 */
#include "data/local/cache_row_changes.h"

#include <algorithm>

int CacheChangeSet::indexOf(CacheTable table)
{
    // Counts the shifts that bring the flag down to 1, so 8 gives 3. Expects a single flag: with
    // several bits set only the highest would count.
    int index = 0;
    for (int bits = int(table); bits > 1; bits >>= 1)
        ++index;
    return index;
}

CacheRowChange CacheChangeSet::combine(CacheRowChange earlier, CacheRowChange later)
{
    // Holds even for a row inserted earlier in the same set, so a reader may be told of a deleted
    // key it never held.
    if (later == CacheRowChange::Deleted)
        return CacheRowChange::Deleted;
    if (earlier == CacheRowChange::Inserted)
        return CacheRowChange::Inserted;
    // Deleted or updated, then written: the row is there and differs from what a reader holds.
    return CacheRowChange::Updated;
}

void CacheChangeSet::record(CacheTable table, qint64 key, CacheRowChange change)
{
    Table& t = m_tables[size_t(indexOf(table))];
    t.touched = true;
    auto it = t.rows.find(key);
    if (it == t.rows.end())
        t.rows.insert(key, change);
    else
        *it = combine(*it, change);
}

void CacheChangeSet::reset(CacheTable table)
{
    Table& t = m_tables[size_t(indexOf(table))];
    // Earlier row changes are dropped, while rows recorded afterwards gather beside the reset
    // flag.
    t.rows.clear();
    t.reset = true;
    t.touched = true;
}

void CacheChangeSet::touch(CacheTable table) { m_tables[size_t(indexOf(table))].touched = true; }

void CacheChangeSet::merge(const CacheChangeSet& next)
{
    for (size_t i = 0; i < m_tables.size(); ++i) {
        const Table& later = next.m_tables[i];
        if (!later.touched)
            continue;
        Table& t = m_tables[i];
        // The later reset came after everything gathered here, so these rows must go before its
        // own are added.
        if (later.reset) {
            t.rows.clear();
            t.reset = true;
        }
        if (t.rows.isEmpty()) {
            // Nothing to combine with (a transaction's rows reaching the committed set, a
            // job's reaching an empty hub): the keys are shared, not copied one by one.
            t.rows = later.rows;
            t.touched = true;
            continue;
        }
        for (auto it = later.rows.cbegin(); it != later.rows.cend(); ++it) {
            auto mine = t.rows.find(it.key());
            if (mine == t.rows.end())
                t.rows.insert(it.key(), it.value());
            else
                *mine = combine(*mine, it.value());
        }
        t.touched = true;
    }
}

bool CacheChangeSet::isEmpty() const
{
    return std::none_of(m_tables.begin(), m_tables.end(), [](const Table& t) { return t.touched; });
}

CacheTables CacheChangeSet::tables() const
{
    CacheTables out;
    for (size_t i = 0; i < m_tables.size(); ++i)
        if (m_tables[i].touched)
            out |= tableAt(int(i));
    return out;
}

CacheTableChanges CacheChangeSet::changesOf(CacheTable table) const
{
    // A table that was only touched yields three empty lists and no reset.
    const Table& t = m_tables[size_t(indexOf(table))];
    CacheTableChanges out;
    out.reset = t.reset;
    for (auto it = t.rows.cbegin(); it != t.rows.cend(); ++it) {
        switch (it.value()) {
        case CacheRowChange::Inserted:
            out.inserted.append(it.key());
            break;
        case CacheRowChange::Updated:
            out.updated.append(it.key());
            break;
        case CacheRowChange::Deleted:
            out.deleted.append(it.key());
            break;
        }
    }
    // Hash order is arbitrary: hand the keys out sorted, so the same changes read the same.
    std::sort(out.inserted.begin(), out.inserted.end());
    std::sort(out.updated.begin(), out.updated.end());
    std::sort(out.deleted.begin(), out.deleted.end());
    return out;
}
