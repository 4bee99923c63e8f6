/*
 * Holds rows as maps and lets QML read them by role name, while setRows turns a whole new list
 * into the smallest row signals it can match by key. Roles are numbered by their position in
 * m_roles, so data and roleNames share one formula. m_rows changes between the begin and end
 * calls, as QAbstractItemModel requires.
 */
#include "shared/models/keyed_rows_model.h"

#include <QSet>

namespace {

QString keyedRowKey(const QVariantMap& row)
{
    return row.value(QStringLiteral("key")).toString();
}

} // namespace

KeyedRowsModel::KeyedRowsModel(QByteArrayList roles, QObject* parent)
    : QAbstractListModel(parent)
    , m_roles(std::move(roles))
{
    // The key role goes first when missing, which happens before any role number is given out.
    if (!m_roles.contains(QByteArrayLiteral("key")))
        m_roles.prepend(QByteArrayLiteral("key"));
}

int KeyedRowsModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : static_cast<int>(m_rows.size());
}

QVariant KeyedRowsModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() < 0 || index.row() >= m_rows.size())
        return {};
    // Reverses the numbering in roleNames: Qt::UserRole + 1 is slot 0, and built-in roles such as
    // Qt::DisplayRole give a negative slot and an empty value.
    const qsizetype slot = role - (Qt::UserRole + 1);
    if (slot < 0 || slot >= m_roles.size())
        return {};
    return m_rows[index.row()].value(QString::fromLatin1(m_roles[slot]));
}

QHash<int, QByteArray> KeyedRowsModel::roleNames() const
{
    QHash<int, QByteArray> names;
    for (qsizetype i = 0; i < m_roles.size(); ++i)
        names.insert(Qt::UserRole + 1 + static_cast<int>(i), m_roles[i]);
    return names;
}

int KeyedRowsModel::indexOfKey(const QString& key) const
{
    for (qsizetype i = 0; i < m_rows.size(); ++i)
        if (keyedRowKey(m_rows[i]) == key)
            return static_cast<int>(i);
    return -1;
}

void KeyedRowsModel::setRows(QList<QVariantMap> rows)
{
    QList<QVariantMap> wanted;
    QSet<QString> seen;
    for (QVariantMap& row : rows) {
        const QString key = keyedRowKey(row);
        if (seen.contains(key))
            continue;
        seen.insert(key);
        wanted << std::move(row);
    }
    const int before = count();

    // Before step i, rows 0 to i-1 already match. Going from a, b, c to c, a: c is found at 2 and
    // moved to 0, a is then in place at 1, and b is left for the removal below.
    for (qsizetype i = 0; i < wanted.size(); ++i) {
        const QString key = keyedRowKey(wanted[i]);
        qsizetype at = -1;
        for (qsizetype j = i; j < m_rows.size(); ++j) {
            if (keyedRowKey(m_rows[j]) == key) {
                at = j;
                break;
            }
        }
        if (at < 0) {
            beginInsertRows({}, static_cast<int>(i), static_cast<int>(i));
            m_rows.insert(i, wanted[i]);
            endInsertRows();
            continue;
        }
        if (at != i) {
            // The search starts at i, so a move goes towards the front, where the destination row
            // equals the final index.
            beginMoveRows({}, static_cast<int>(at), static_cast<int>(at), {}, static_cast<int>(i));
            m_rows.move(at, i);
            endMoveRows();
        }
        if (m_rows[i] != wanted[i]) {
            m_rows[i] = wanted[i];
            const QModelIndex changed = index(static_cast<int>(i));
            emit dataChanged(changed, changed);
        }
    }
    if (m_rows.size() > wanted.size()) {
        beginRemoveRows({}, static_cast<int>(wanted.size()), static_cast<int>(m_rows.size() - 1));
        m_rows.resize(wanted.size());
        endRemoveRows();
    }
    if (count() != before)
        emit countChanged();
}
