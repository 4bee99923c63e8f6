#pragma once

#include "shared/models/keyed_list_model_base.h"

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QSet>
#include <QString>

#include <algorithm>
#include <functional>
#include <utility>

/// An in-memory list of typed rows, each with a unique key, that its owner replaces as a
/// whole (`setRows`) or changes a row at a time (`setRow`, `place`, `removeKey`). The view
/// is told only what changed, matched by key: rows that left are removed (a run at once),
/// rows that came are inserted (a run at once), a row whose place changed is moved and a
/// row whose content changed gets `dataChanged`, so a view keeps its delegates and its
/// scroll position. Only a wholesale reorder (more than `kMovesBeforeReset` moves in one
/// list) resets, as that is cheaper for the view. A repeated key keeps its first row.
///
/// The roles are a small table per row type: each role's name (what QML reads) and how a
/// row gives its value, Qt::UserRole + 1 onwards in table order. Rows compare with `==`
/// to find the ones whose content changed.
///
/// For lists over a cache table use CachedListModel, which reads its rows on the worker.
template <typename Row, typename Key = QString>
class KeyedListModel : public KeyedListModelBase {
public:
    /// One role: the name QML reads and how a row gives its value.
    struct Role {
        QByteArray name;
        std::function<QVariant(const Row&)> value;
    };
    using KeyOf = std::function<Key(const Row&)>;

    /// Past this many moves in one list the model resets instead: cheaper for the view.
    static constexpr int kMovesBeforeReset = 256;

    KeyedListModel(KeyOf keyOf, QList<Role> roles, QObject* parent = nullptr)
        : KeyedListModelBase(parent)
        , m_keyOf(std::move(keyOf))
        , m_roles(std::move(roles))
    {
        for (qsizetype i = 0; i < m_roles.size(); ++i)
            m_roleNames.insert(Qt::UserRole + 1 + int(i), m_roles.at(i).name);
    }

    int rowCount(const QModelIndex& parent = {}) const override { return parent.isValid() ? 0 : int(m_rows.size()); }

    QVariant data(const QModelIndex& index, int role) const override
    {
        if (!index.isValid() || index.row() < 0 || index.row() >= m_rows.size())
            return {};
        if (role == Qt::DisplayRole)
            role = m_displayRole;
        const qsizetype slot = role - (Qt::UserRole + 1);
        if (slot < 0 || slot >= m_roles.size())
            return {};
        return m_roles.at(slot).value(m_rows.at(index.row()));
    }

    QHash<int, QByteArray> roleNames() const override { return m_roleNames; }

    /// The role Qt::DisplayRole stands for (none by default).
    void setDisplayRole(int role) { m_displayRole = role; }
    /// The role of a name in the table; -1 when there is none.
    int roleOf(const QByteArray& name) const { return m_roleNames.key(name, -1); }

    const QList<Row>& rows() const { return m_rows; }
    const Row& rowAt(int row) const { return m_rows.at(row); }
    Key keyOf(const Row& row) const { return m_keyOf(row); }

    /// The row with this key; -1 when there is none.
    int rowOfKey(const Key& key) const
    {
        for (qsizetype i = 0; i < m_rows.size(); ++i)
            if (m_keyOf(m_rows.at(i)) == key)
                return int(i);
        return -1;
    }

    /// Makes `next` the list, in its order, with row-level changes.
    void setRows(QList<Row> next)
    {
        QHash<Key, int> nextIndex;
        nextIndex.reserve(next.size());
        bool repeated = false;
        for (qsizetype i = 0; i < next.size() && !repeated; ++i)
            repeated = !tryInsert(nextIndex, m_keyOf(next.at(i)), int(i));
        if (repeated)
            dropRepeatedKeys(next, nextIndex);

        const int before = int(m_rows.size());
        if (m_rows.isEmpty()) {
            // The first list: one insert for every row.
            if (!next.isEmpty()) {
                beginInsertRows({}, 0, int(next.size()) - 1);
                m_rows = std::move(next);
                endInsertRows();
                emit countChanged();
            }
            return;
        }

        // Rows that left, from the end so that the indexes ahead stay right.
        for (int i = int(m_rows.size()) - 1; i >= 0; --i) {
            if (nextIndex.contains(m_keyOf(m_rows.at(i))))
                continue;
            int first = i;
            while (first > 0 && !nextIndex.contains(m_keyOf(m_rows.at(first - 1))))
                --first;
            beginRemoveRows({}, first, i);
            m_rows.remove(first, i - first + 1);
            endRemoveRows();
            i = first;
        }

        // What is left are rows the new list keeps.
        QSet<Key> kept;
        kept.reserve(m_rows.size());
        for (const Row& row : std::as_const(m_rows))
            kept.insert(m_keyOf(row));

        int moves = 0;
        for (int i = 0; i < next.size(); ++i) {
            const Row& wanted = next.at(i);
            const Key key = m_keyOf(wanted);
            if (i < m_rows.size() && m_keyOf(m_rows.at(i)) == key) {
                updateAt(i, wanted);
                continue;
            }
            if (!kept.contains(key)) {
                // A new row, maybe the first of a run of them: one insert for the run.
                int last = i;
                while (last + 1 < next.size() && !kept.contains(m_keyOf(next.at(last + 1))))
                    ++last;
                beginInsertRows({}, i, last);
                if (i == m_rows.size() && last == next.size() - 1) {
                    m_rows = next; // the rows above already match: the new list itself, shared, not copied
                } else {
                    m_rows.insert(i, last - i + 1, Row());
                    std::copy(next.cbegin() + i, next.cbegin() + last + 1, m_rows.begin() + i);
                }
                endInsertRows();
                i = last;
                continue;
            }
            if (++moves > kMovesBeforeReset) {
                beginResetModel();
                m_rows = next;
                endResetModel();
                break;
            }
            // The row here went further down (its wanted row follows it): move it to its place.
            if (i + 1 < m_rows.size() && m_keyOf(m_rows.at(i + 1)) == key) {
                const int target = std::min(nextIndex.value(m_keyOf(m_rows.at(i)), i + 1), int(m_rows.size()) - 1);
                if (target > i) {
                    beginMoveRows({}, i, i, {}, target + 1);
                    m_rows.move(i, target);
                    endMoveRows();
                    --i; // look at this place again
                    continue;
                }
            }
            // The wanted row is further down: bring it up.
            int from = i + 1;
            while (from < m_rows.size() && m_keyOf(m_rows.at(from)) != key)
                ++from;
            if (from < m_rows.size()) {
                beginMoveRows({}, from, from, {}, i);
                m_rows.move(from, i);
                endMoveRows();
                updateAt(i, wanted);
            } else {
                beginInsertRows({}, i, i);
                m_rows.insert(i, wanted);
                endInsertRows();
            }
        }
        if (int(m_rows.size()) != before)
            emit countChanged();
    }

    /// Replaces the row of `value`'s key with it (`dataChanged` when it differs); nothing
    /// when the list has no such row.
    void setRow(const Row& value)
    {
        const int at = rowOfKey(m_keyOf(value));
        if (at >= 0)
            updateAt(at, value);
    }

    /// Shows this row where the list's order puts it among the others: `above(other)` tells
    /// whether `other` comes before it (the list must be in that order). An insert when it
    /// is new, else one move when its place changed and `dataChanged` when its content did.
    /// Searched by halves.
    template <typename Above>
    void place(const Row& row, Above above)
    {
        const int from = rowOfKey(m_keyOf(row));
        // How many of the other rows stand above it: its index once it is in place.
        const int others = int(m_rows.size()) - (from >= 0 ? 1 : 0);
        const auto other = [&](int i) -> const Row& { return m_rows.at(from >= 0 && i >= from ? i + 1 : i); };
        int low = 0;
        int high = others;
        while (low < high) {
            const int middle = low + (high - low) / 2;
            if (above(other(middle)))
                low = middle + 1;
            else
                high = middle;
        }
        const int to = low;
        if (from < 0) {
            beginInsertRows({}, to, to);
            m_rows.insert(to, row);
            endInsertRows();
            emit countChanged();
            return;
        }
        if (to != from) {
            beginMoveRows({}, from, from, {}, to > from ? to + 1 : to);
            m_rows.move(from, to);
            endMoveRows();
        }
        updateAt(to, row);
    }

    /// Takes the row of this key away; false when there is none.
    bool removeKey(const Key& key)
    {
        const int at = rowOfKey(key);
        if (at < 0)
            return false;
        beginRemoveRows({}, at, at);
        m_rows.remove(at);
        endRemoveRows();
        emit countChanged();
        return true;
    }

protected:
    /// Every row's `roles` changed outside the rows (a value the roles read from the model).
    void allRowsChanged(const QList<int>& roles)
    {
        if (!m_rows.isEmpty())
            emit dataChanged(index(0), index(int(m_rows.size()) - 1), roles);
    }

    int rowOfKeyValue(const QVariant& key) const override
    {
        if (!key.canConvert<Key>())
            return -1;
        return rowOfKey(key.value<Key>());
    }

private:
    void updateAt(int row, const Row& value)
    {
        if (m_rows.at(row) == value)
            return;
        m_rows[row] = value;
        emit dataChanged(index(row), index(row));
    }

    /// Adds `key` at `row`; false (and nothing changed) when the key is there already.
    static bool tryInsert(QHash<Key, int>& index, const Key& key, int row)
    {
        if (index.contains(key))
            return false;
        index.insert(key, row);
        return true;
    }

    void dropRepeatedKeys(QList<Row>& next, QHash<Key, int>& nextIndex) const
    {
        QList<Row> unique;
        unique.reserve(next.size());
        nextIndex.clear();
        for (Row& row : next)
            if (tryInsert(nextIndex, m_keyOf(row), int(unique.size())))
                unique.append(std::move(row));
        next = std::move(unique);
    }

    KeyOf m_keyOf;
    QList<Role> m_roles;
    QHash<int, QByteArray> m_roleNames;
    QList<Row> m_rows;
    int m_displayRole = -1;
};

/// Gives every repeated text key an occurrence suffix ("k", "k#1", "k#2"...), so that each
/// names one row: for lists whose rows may repeat (the rows otherwise keep their first).
template <typename Row>
void makeKeysUnique(QList<Row>& rows, QString Row::*key)
{
    QHash<QString, int> seen;
    for (Row& row : rows) {
        const int n = seen[row.*key]++;
        if (n > 0)
            row.*key += QStringLiteral("#%1").arg(n);
    }
}
