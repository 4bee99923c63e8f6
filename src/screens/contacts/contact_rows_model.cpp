#include "screens/contacts/contact_rows_model.h"

#include <QHash>
#include <QSet>

QString contactRowKindName(ContactRow::Kind kind)
{
    switch (kind) {
    case ContactRow::Kind::SectionHeader:
        return QStringLiteral("header");
    case ContactRow::Kind::SectionTitle:
        return QStringLiteral("title");
    case ContactRow::Kind::Contact:
        return QStringLiteral("contact");
    case ContactRow::Kind::ReceivedRequest:
        return QStringLiteral("received");
    case ContactRow::Kind::SentRequest:
        return QStringLiteral("sent");
    }
    return QStringLiteral("contact");
}

int ContactRowsModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : static_cast<int>(m_rows.size());
}

QVariant ContactRowsModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() < 0 || index.row() >= m_rows.size())
        return {};
    const ContactRow& row = m_rows.at(index.row());
    switch (role) {
    case KindRole:
        return contactRowKindName(row.kind);
    case KeyRole:
        return row.key;
    case Qt::DisplayRole:
    case TitleRole:
        return row.title;
    case SubtitleRole:
        return row.subtitle;
    case AvatarUrlRole:
        return row.avatarUrl;
    case ContactNameRole:
        return row.contactName;
    case IdRole:
        return row.id;
    case UnreadBadgeRole:
        return row.unreadBadge;
    case BusyRole:
        return row.busy;
    default:
        return {};
    }
}

QHash<int, QByteArray> ContactRowsModel::roleNames() const
{
    return {{KindRole, "kind"},
            {KeyRole, "rowKey"},
            {TitleRole, "title"},
            {SubtitleRole, "subtitle"},
            {AvatarUrlRole, "avatarUrl"},
            {ContactNameRole, "contactName"},
            {IdRole, "contactId"},
            {UnreadBadgeRole, "unreadBadge"},
            {BusyRole, "busy"}};
}

int ContactRowsModel::indexOfKey(const QString& key) const
{
    for (qsizetype i = 0; i < m_rows.size(); ++i)
        if (m_rows.at(i).key == key)
            return static_cast<int>(i);
    return -1;
}

void ContactRowsModel::setRows(QList<ContactRow> rows)
{
    // Repeated keys get an occurrence suffix, so every key names one row.
    QHash<QString, int> seen;
    for (ContactRow& row : rows) {
        const int n = seen[row.key]++;
        if (n > 0)
            row.key += QStringLiteral("#%1").arg(n);
    }
    const int before = count();

    QSet<QString> wanted;
    for (const ContactRow& row : rows)
        wanted.insert(row.key);
    for (qsizetype i = m_rows.size() - 1; i >= 0; --i) {
        if (wanted.contains(m_rows.at(i).key))
            continue;
        qsizetype first = i;
        while (first > 0 && !wanted.contains(m_rows.at(first - 1).key))
            --first;
        beginRemoveRows({}, static_cast<int>(first), static_cast<int>(i));
        m_rows.remove(first, i - first + 1);
        endRemoveRows();
        i = first;
    }

    for (qsizetype i = 0; i < rows.size(); ++i) {
        const ContactRow& next = rows.at(i);
        qsizetype at = -1;
        for (qsizetype j = i; j < m_rows.size(); ++j) {
            if (m_rows.at(j).key == next.key) {
                at = j;
                break;
            }
        }
        if (at < 0) {
            beginInsertRows({}, static_cast<int>(i), static_cast<int>(i));
            m_rows.insert(i, next);
            endInsertRows();
            continue;
        }
        if (at != i) {
            beginMoveRows({}, static_cast<int>(at), static_cast<int>(at), {}, static_cast<int>(i));
            m_rows.move(at, i);
            endMoveRows();
        }
        if (!(m_rows.at(i) == next)) {
            m_rows[i] = next;
            const QModelIndex changed = index(static_cast<int>(i));
            emit dataChanged(changed, changed);
        }
    }
    if (count() != before)
        emit countChanged();
}
