#pragma once

#include "data/local/app_database.h"
#include "data/local/cached_items.h"
#include "data/local/cached_list_model_base.h"

#include <QCache>
#include <QHash>
#include <QList>
#include <QMetaObject>
#include <QPointer>
#include <QSet>

#include <QCoro/QCoroTask>

#include <algorithm>
#include <climits>
#include <exception>
#include <functional>
#include <optional>
#include <utility>
#include <vector>

/// A list model over one table of the cache: a window of its rows in the list's order,
/// read page by page on the database worker and kept current from the change hub as row
/// inserts, moves, `dataChanged` and removals. Only a reset of the table itself (the
/// cache emptied at sign-out, say) or a new database resets the model.
///
/// `Source` says what the list is. It is a small copyable value that runs on the worker
/// (it must not touch objects of the model's thread):
///
///     using Item = ...;                      // what a row shows (parsed on the worker)
///     using SortKey = ...;                   // where a row stands, unique per row
///     static constexpr CacheTable table = ...;
///     static bool before(const SortKey& a, const SortKey& b);  // a comes first
///     qint64 key(const Item&) const;          // the row's key in the table
///     SortKey sortKey(const Item&) const;
///     // Up to `limit` items (all when limit <= 0) in list order, after `after` when given.
///     QList<Item> page(CacheOperations&, const std::optional<SortKey>& after, int limit) const;
///     // The items among these keys that belong to the list, in any order.
///     QList<Item> byKeys(CacheOperations&, const QList<qint64>& keys) const;
///
/// Either read may give `CachedItems<Item>` instead of a QList: items built in their own
/// allocations on the worker, which the model keeps as they are (a list's items are moved
/// into such allocations on the worker, so the UI thread never moves or copies an item).
///
/// The window: the first page is read at once; `fetchMore` reads the next one by key
/// (after the last sort key read, never by offset). A changed row that sorts past the
/// window's end is left for a later page. Parsed items are kept in a cache of
/// `valueLimit` entries (0: all); a row whose item was dropped is read again when a view
/// asks for it, and its roles are empty until then.
template <typename Source>
class CachedListModel : public CachedListModelBase {
public:
    using Item = typename Source::Item;
    using SortKey = typename Source::SortKey;
    using Items = CachedItems<Item>;

    explicit CachedListModel(Source source, QObject* parent = nullptr)
        : CachedListModelBase(parent)
        , m_source(std::move(source))
    {
        m_values.setMaxCost(INT_MAX);
    }

    /// Rows per page; 0 reads the whole list at once.
    void setPageSize(int rows) { m_pageSize = std::max(rows, 0); }
    int pageSize() const { return m_pageSize; }
    /// Parsed items kept at most; 0 keeps every loaded one.
    void setValueLimit(int items)
    {
        m_valueLimit = std::max(items, 0);
        m_values.setMaxCost(m_valueLimit == 0 ? INT_MAX : m_valueLimit);
    }
    int valueLimit() const { return m_valueLimit; }

    /// Replaces what the list shows (another conversation, say): the list resets.
    void setSource(Source source)
    {
        m_source = std::move(source);
        if (database())
            reload();
    }
    const Source& source() const { return m_source; }

    int rowCount(const QModelIndex& parent = QModelIndex()) const override
    {
        return parent.isValid() ? 0 : int(m_rows.size());
    }

    bool canFetchMore(const QModelIndex& parent = QModelIndex()) const override
    {
        return !parent.isValid() && database() && m_started && !m_complete && !m_fetching;
    }

    void fetchMore(const QModelIndex& parent = QModelIndex()) override
    {
        if (!canFetchMore(parent))
            return;
        m_fetching = true;
        readPage(m_floor);
    }

    /// The key of a row, or nothing out of range.
    std::optional<qint64> keyAt(int row) const
    {
        if (row < 0 || row >= int(m_rows.size()))
            return std::nullopt;
        return m_rows[size_t(row)].key;
    }
    /// The sort key of a row (known without parsing its item), or nothing out of range.
    std::optional<SortKey> sortKeyAt(int row) const
    {
        if (row < 0 || row >= int(m_rows.size()))
            return std::nullopt;
        return m_rows[size_t(row)].sort;
    }
    /// The row showing a key, or -1.
    int rowOf(qint64 key) const
    {
        const auto it = m_sortOf.constFind(key);
        return it == m_sortOf.constEnd() ? -1 : indexOf(*it);
    }
    /// The parsed item of a row, when it is in the item cache (without asking for it).
    const Item* itemAt(int row) const
    {
        const std::optional<qint64> key = keyAt(row);
        return key ? m_values.object(*key) : nullptr;
    }
    /// True when every row of the list has been read.
    bool isComplete() const { return m_complete; }

    QVariant data(const QModelIndex& index, int role) const override
    {
        if (!index.isValid() || index.row() >= int(m_rows.size()))
            return {};
        const qint64 key = m_rows[size_t(index.row())].key;
        if (const Item* item = m_values.object(key))
            return itemData(*item, role);
        const_cast<CachedListModel*>(this)->requestItem(key);
        return {};
    }

protected:
    /// As setDatabase, with the first page already read on `database`'s worker by someone
    /// who read it ahead (this source, from the top, `pageSize()` rows): the list has those
    /// rows at once and asks for no first read. The caller makes sure that no change made
    /// after that read has been reported yet (those reported from now on reach this model).
    void setDatabaseWithFirstPage(std::shared_ptr<AppDatabase> database, Items firstPage)
    {
        m_firstPageGiven = true;
        setDatabase(std::move(database));
        m_firstPageGiven = false;
        if (!this->database() || m_started)
            return;
        readStarted();
        setError(QString());
        applyPage(std::move(firstPage), m_pageSize);
        readApplied(true);
        readFinished();
    }

    /// A role's value for a parsed item.
    virtual QVariant itemData(const Item& item, int role) const = 0;
    /// The answer of one read was applied, every signal of it sent: a page (`page`), or the
    /// rows the change hub named or a view asked for.
    virtual void readApplied(bool page) { Q_UNUSED(page); }
    /// True when the source names no rows at all (a timeline without a conversation): the
    /// list is then empty and complete without a read.
    virtual bool showsNothing() const { return false; }

    CacheTable followedTable() const override { return Source::table; }

    void restart() override
    {
        m_rows.clear();
        m_sortOf.clear();
        m_values.clear();
        m_missing.clear();
        m_floor.reset();
        m_complete = false;
        m_fetching = false;
        m_started = false;
        setError(QString());
        if (database() && showsNothing()) {
            m_started = true;
            m_complete = true;
        }
        setLoading(bool(database()) && !m_started);
        if (database() && !m_started && !m_firstPageGiven)
            readPage(std::nullopt);
    }

    void applyChanges(const CacheTableChanges& changes) override
    {
        if (showsNothing())
            return;
        QList<qint64> keys = changes.upserted();
        for (qint64 key : changes.deleted)
            if (m_sortOf.contains(key) || pendingReads() > 0)
                keys.append(key);
        if (keys.isEmpty())
            return;
        readKeys(keys);
    }

private:
    struct Row {
        qint64 key;
        SortKey sort;
    };

    static bool rowBefore(const Row& row, const SortKey& sort) { return Source::before(row.sort, sort); }

    int indexOf(const SortKey& sort) const
    {
        const auto it = std::lower_bound(m_rows.begin(), m_rows.end(), sort, rowBefore);
        return int(it - m_rows.begin());
    }

    /// Whether a row standing at `sort` is inside the window read so far.
    bool inWindow(const SortKey& sort) const { return m_complete || !m_floor || !Source::before(*m_floor, sort); }

    template <typename R>
    void submit(std::function<R(CacheOperations&)> job, std::function<void(R)> apply, bool page)
    {
        readStarted();
        runRead<R>(database(), QPointer<CachedListModel>(this), generation(), std::move(job), std::move(apply), page);
    }

    template <typename R>
    static QCoro::Task<> runRead(std::shared_ptr<AppDatabase> db, QPointer<CachedListModel> self, quint64 generation,
                                 std::function<R(CacheOperations&)> job, std::function<void(R)> apply, bool page)
    {
        std::optional<R> result;
        QString failure;
        try {
            auto reading = db->read(std::move(job));
            result.emplace(co_await reading);
        } catch (const std::exception& e) {
            failure = QString::fromUtf8(e.what());
        } catch (...) {
            failure = QStringLiteral("The cache read failed");
        }
        if (!self)
            co_return;
        if (self->generation() == generation) {
            if (result) {
                self->setError(QString());
                apply(std::move(*result));
                if (!self)
                    co_return; // a receiver of the model's signals destroyed it
                self->readApplied(page);
                if (!self)
                    co_return;
            } else {
                self->setError(failure);
                self->m_fetching = false;
                self->setLoading(false);
            }
        }
        self->readFinished();
    }

    /// A source's answer as items the model can keep (on the worker).
    static Items owned(Items items) { return items; }
    static Items owned(QList<Item> list)
    {
        Items items;
        items.reserve(size_t(list.size()));
        for (Item& item : list)
            items.push_back(std::make_unique<Item>(std::move(item)));
        return items;
    }

    void readPage(std::optional<SortKey> after)
    {
        const Source source = m_source;
        const int limit = m_pageSize;
        submit<Items>([source, after, limit](CacheOperations& ops) { return owned(source.page(ops, after, limit)); },
                      [this, limit](Items items) { applyPage(std::move(items), limit); }, true);
    }

    void readKeys(const QList<qint64>& keys)
    {
        const Source source = m_source;
        submit<Items>([source, keys](CacheOperations& ops) { return owned(source.byKeys(ops, keys)); },
                      [this, keys](Items items) { applyRows(keys, std::move(items)); }, false);
    }

    void requestItem(qint64 key)
    {
        if (m_missing.contains(key))
            return;
        const bool first = m_missing.isEmpty();
        m_missing.insert(key);
        if (!first)
            return;
        // Every row a view asks for during this turn, in one read.
        QMetaObject::invokeMethod(
            this,
            [this] {
                const QList<qint64> keys = m_missing.values();
                if (database() && !keys.isEmpty())
                    readKeys(keys);
            },
            Qt::QueuedConnection);
    }

    void applyPage(Items items, int limit)
    {
        const int before = rowCount();
        const bool first = !m_started;
        m_started = true;
        m_fetching = false;
        if (limit <= 0 || qsizetype(items.size()) < limit)
            m_complete = true;
        if (!items.empty())
            m_floor = m_source.sortKey(*items.back());
        // A page continues the list: its rows go after the window's end in one insert.
        // (A row that is already shown was moved there by a change: it is updated instead.)
        size_t fresh = items.size();
        if (!m_sortOf.isEmpty()) {
            fresh = 0;
            for (std::unique_ptr<Item>& item : items) {
                if (m_sortOf.contains(m_source.key(*item)))
                    upsert(std::move(item));
                else
                    ++fresh;
            }
        }
        if (fresh > 0) {
            const int at = int(m_rows.size());
            // Room for the page at once, growing as a vector grows (pages keep coming).
            const size_t needed = m_rows.size() + fresh;
            if (m_rows.capacity() < needed)
                m_rows.reserve(std::max(needed, 2 * m_rows.capacity()));
            beginInsertRows(QModelIndex(), at, at + int(fresh) - 1);
            for (std::unique_ptr<Item>& item : items) {
                if (!item)
                    continue; // shown already, updated above
                const qint64 key = m_source.key(*item);
                const SortKey sort = m_source.sortKey(*item);
                m_rows.push_back(Row{key, sort});
                m_sortOf.insert(key, sort);
                m_values.insert(key, item.release());
            }
            endInsertRows();
        }
        if (first)
            setLoading(false);
        emitCountChangedIf(before);
    }

    void applyRows(const QList<qint64>& keys, Items items)
    {
        const int before = rowCount();
        QSet<qint64> found;
        for (std::unique_ptr<Item>& item : items) {
            const qint64 key = m_source.key(*item);
            found.insert(key);
            m_missing.remove(key);
            if (inWindow(m_source.sortKey(*item)))
                upsert(std::move(item));
            else
                remove(key);
        }
        for (qint64 key : keys) {
            if (!found.contains(key)) {
                m_missing.remove(key);
                remove(key);
            }
        }
        emitCountChangedIf(before);
    }

    void upsert(std::unique_ptr<Item> item)
    {
        const qint64 key = m_source.key(*item);
        const SortKey sort = m_source.sortKey(*item);
        const auto known = m_sortOf.constFind(key);
        if (known == m_sortOf.constEnd()) {
            const int at = indexOf(sort);
            beginInsertRows(QModelIndex(), at, at);
            m_rows.insert(m_rows.begin() + at, Row{key, sort});
            m_sortOf.insert(key, sort);
            m_values.insert(key, item.release());
            endInsertRows();
            return;
        }
        const int from = indexOf(*known);
        m_values.insert(key, item.release());
        // Where the row goes among the others (its own place left out).
        int to = indexOf(sort);
        if (to > from)
            --to;
        if (to != from) {
            beginMoveRows(QModelIndex(), from, from, QModelIndex(), to > from ? to + 1 : to);
            m_rows.erase(m_rows.begin() + from);
            m_rows.insert(m_rows.begin() + to, Row{key, sort});
            m_sortOf.insert(key, sort);
            endMoveRows();
        } else {
            m_rows[size_t(from)].sort = sort;
            m_sortOf.insert(key, sort);
        }
        const QModelIndex changed = index(to);
        emit dataChanged(changed, changed);
    }

    void remove(qint64 key)
    {
        const auto known = m_sortOf.constFind(key);
        if (known == m_sortOf.constEnd())
            return;
        const int at = indexOf(*known);
        beginRemoveRows(QModelIndex(), at, at);
        m_rows.erase(m_rows.begin() + at);
        m_sortOf.remove(key);
        m_values.remove(key);
        endRemoveRows();
    }

    Source m_source;
    std::vector<Row> m_rows;           // in list order
    QHash<qint64, SortKey> m_sortOf;    // key -> where it stands
    mutable QCache<qint64, Item> m_values;
    QSet<qint64> m_missing;            // rows a view asked for whose item was dropped
    std::optional<SortKey> m_floor;    // the last sort key read: the window's end
    int m_pageSize = 0;
    int m_valueLimit = 0;
    bool m_started = false;
    bool m_complete = false;
    bool m_fetching = false;
    bool m_firstPageGiven = false; // setDatabaseWithFirstPage: the first page needs no read
};
