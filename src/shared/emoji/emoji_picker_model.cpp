#include "shared/emoji/emoji_picker_model.h"

EmojiPickerModel::EmojiPickerModel(QObject* parent)
    : EmojiPickerModel(EmojiCatalog::shared(), parent)
{
}

EmojiPickerModel::EmojiPickerModel(std::shared_ptr<const EmojiCatalog> catalogue, QObject* parent)
    : QAbstractListModel(parent)
    , m_catalogue(std::move(catalogue))
{
    rebuild();
}

void EmojiPickerModel::setCategory(int category)
{
    category = std::clamp(category, 0, categoryCount() - 1);
    if (category == m_category)
        return;
    m_category = category;
    emit categoryChanged();
    rebuild();
}

void EmojiPickerModel::setQuery(const QString& query)
{
    if (query == m_query)
        return;
    m_query = query;
    emit queryChanged();
    rebuild();
}

void EmojiPickerModel::setRecents(const QStringList& recents)
{
    if (recents == m_recents)
        return;
    m_recents = recents;
    emit recentsChanged();
    if (m_category == kRecentCategory && m_query.trimmed().isEmpty())
        rebuild();
}

QString EmojiPickerModel::emojiAt(int row) const
{
    return row >= 0 && row < count() ? m_rows[size_t(row)].emoji : QString();
}

QStringList EmojiPickerModel::toneChoices(const QString& emoji) const
{
    const EmojiEntry* entry = m_catalogue->find(emoji);
    if (!entry || entry->tones.isEmpty())
        return {};
    return QStringList{entry->emoji} + entry->tones;
}

int EmojiPickerModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : count();
}

QVariant EmojiPickerModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() >= count())
        return {};
    const Row& row = m_rows[size_t(index.row())];
    switch (role) {
    case Qt::DisplayRole:
    case EmojiRole:
        return row.emoji;
    case NameRole:
        return row.entry ? row.entry->name : QString();
    case TonesRole:
        return row.entry && row.emoji == row.entry->emoji ? row.entry->tones : QStringList();
    default:
        return {};
    }
}

QHash<int, QByteArray> EmojiPickerModel::roleNames() const
{
    return {{EmojiRole, "emoji"}, {NameRole, "name"}, {TonesRole, "tones"}};
}

void EmojiPickerModel::rebuild()
{
    const int before = count();
    beginResetModel();
    m_rows.clear();
    if (!m_query.trimmed().isEmpty()) {
        for (const EmojiEntry* entry : m_catalogue->search(m_query))
            m_rows.push_back({entry->emoji, entry});
    } else if (m_category == kRecentCategory) {
        for (const QString& emoji : m_recents)
            m_rows.push_back({emoji, m_catalogue->find(emoji)});
    } else {
        for (const EmojiEntry* entry : m_catalogue->inCategory(m_category - 1))
            m_rows.push_back({entry->emoji, entry});
    }
    endResetModel();
    if (count() != before)
        emit countChanged();
}
