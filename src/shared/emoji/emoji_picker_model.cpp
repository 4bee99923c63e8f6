/*
 * Fills the emoji grid from one of three sources, chosen in rebuild(): search results while the
 * query holds more than white space, else the recents for category 0, else one catalogue category.
 * The setters ignore an unchanged value; otherwise they store it and emit their signal before any
 * rebuild, so a directly connected handler still sees the old rows. A rebuild makes the whole list
 * afresh and hands it to the keyed base class.
 */
#include "shared/emoji/emoji_picker_model.h"

namespace {

// In the order of EmojiPickerModel::Role.
QList<KeyedListModel<EmojiPickerCell>::Role> emojiPickerCellRoles()
{
    using R = const EmojiPickerCell&;
    return {
        {"emoji", [](R c) { return QVariant(c.emoji); }},
        {"name", [](R c) { return QVariant(c.name); }},
        {"tones", [](R c) { return QVariant(c.tones); }},
    };
}

// `entry` may be null, which leaves the name and tones empty. A recent emoji that is itself a tone
// variant gets its entry's name but no tones, as only the base emoji carries them.
EmojiPickerCell emojiPickerCell(const QString& emoji, const EmojiEntry* entry)
{
    EmojiPickerCell cell{emoji, {}, {}};
    if (entry) {
        cell.name = entry->name;
        if (emoji == entry->emoji)
            cell.tones = entry->tones;
    }
    return cell;
}

} // namespace

EmojiPickerModel::EmojiPickerModel(QObject* parent)
    : EmojiPickerModel(EmojiCatalog::shared(), parent)
{
}

EmojiPickerModel::EmojiPickerModel(std::shared_ptr<const EmojiCatalog> catalogue, QObject* parent)
    : KeyedListModel([](const EmojiPickerCell& cell) { return cell.emoji; }, emojiPickerCellRoles(), parent)
    , m_catalogue(std::move(catalogue))
{
    setDisplayRole(EmojiRole);
    rebuild();
}

void EmojiPickerModel::setCategory(int category)
{
    // With ten categories, 12 becomes 9 and -1 becomes 0. Clamping comes before the comparison, so
    // a repeated out-of-range value emits nothing.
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
    // Under a search or another category the recents are not on screen; the stored list is read by
    // the next rebuild that shows it.
    if (m_category == kRecentCategory && m_query.trimmed().isEmpty())
        rebuild();
}

QString EmojiPickerModel::emojiAt(int row) const
{
    return row >= 0 && row < count() ? rowAt(row).emoji : QString();
}

QStringList EmojiPickerModel::toneChoices(const QString& emoji) const
{
    const EmojiEntry* entry = m_catalogue->find(emoji);
    if (!entry || entry->tones.isEmpty())
        return {};
    return QStringList{entry->emoji} + entry->tones;
}

void EmojiPickerModel::rebuild()
{
    QList<EmojiPickerCell> cells;
    if (!m_query.trimmed().isEmpty()) {
        for (const EmojiEntry* entry : m_catalogue->search(m_query))
            cells.append(emojiPickerCell(entry->emoji, entry));
    } else if (m_category == kRecentCategory) {
        for (const QString& emoji : m_recents)
            cells.append(emojiPickerCell(emoji, m_catalogue->find(emoji)));
    } else {
        // The grid's category 1 is the catalogue's category 0, because "recent" takes the first
        // place.
        for (const EmojiEntry* entry : m_catalogue->inCategory(m_category - 1))
            cells.append(emojiPickerCell(entry->emoji, entry));
    }
    setRows(std::move(cells));
}
