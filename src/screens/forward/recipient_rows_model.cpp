#include "screens/forward/recipient_rows_model.h"

int RecipientRowsModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : static_cast<int>(m_rows.size());
}

QVariant RecipientRowsModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() >= m_rows.size())
        return {};
    const RecipientRow& row = m_rows.at(index.row());
    switch (role) {
    case KindRole:
        return row.kind == RecipientRow::Kind::header    ? QStringLiteral("header")
               : row.kind == RecipientRow::Kind::contact ? QStringLiteral("contact")
                                                         : QStringLiteral("group");
    case KeyRole:
        return row.key;
    case TitleRole:
        return row.title;
    case SubtitleRole:
        return row.subtitle;
    case AvatarUrlRole:
        return row.avatarUrl;
    case SelectedRole:
        return m_selected.contains(row.key);
    default:
        return {};
    }
}

QHash<int, QByteArray> RecipientRowsModel::roleNames() const
{
    return {{KindRole, "kind"},         {KeyRole, "key"},             {TitleRole, "title"},
            {SubtitleRole, "subtitle"}, {AvatarUrlRole, "avatarUrl"}, {SelectedRole, "selected"}};
}

void RecipientRowsModel::setRows(QList<RecipientRow> rows, const QSet<QString>& selected)
{
    bool sameKeys = rows.size() == m_rows.size();
    for (qsizetype i = 0; sameKeys && i < rows.size(); ++i)
        sameKeys = rows.at(i).key == m_rows.at(i).key;
    const QSet<QString> before = m_selected;
    m_selected = selected;
    if (!sameKeys) {
        beginResetModel();
        m_rows = std::move(rows);
        endResetModel();
        return;
    }
    for (qsizetype i = 0; i < rows.size(); ++i) {
        const bool changed = !(rows.at(i) == m_rows.at(i))
                             || before.contains(rows.at(i).key) != m_selected.contains(rows.at(i).key);
        m_rows[i] = rows.at(i);
        if (changed)
            emit dataChanged(index(static_cast<int>(i)), index(static_cast<int>(i)));
    }
}

void RecipientRowsModel::setSelected(const QString& key, bool selected)
{
    if (selected == m_selected.contains(key))
        return;
    if (selected)
        m_selected.insert(key);
    else
        m_selected.remove(key);
    for (qsizetype i = 0; i < m_rows.size(); ++i)
        if (m_rows.at(i).key == key)
            emit dataChanged(index(static_cast<int>(i)), index(static_cast<int>(i)), {SelectedRole});
}
