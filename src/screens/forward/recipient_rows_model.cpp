/*
 * Adds a selected role to the keyed row list. The ticks live in m_selected, outside the rows, so
 * data answers that role itself and leaves the others to the base class. Since the rows say
 * nothing about ticks, setRows and setSelected must announce tick changes themselves through
 * selectionChanged.
 */
#include "screens/forward/recipient_rows_model.h"

namespace {

// In the order of RecipientRowsModel::Role.
QList<KeyedListModel<RecipientRow>::Role> recipientRowRoles()
{
    using R = const RecipientRow&;
    // The positions have to agree with the enum: "kind" stands first for Qt::UserRole + 1 and
    // "selected" sixth for Qt::UserRole + 6.
    return {
        {"kind",
         [](R r) {
             return QVariant(r.kind == RecipientRow::Kind::header    ? QStringLiteral("header")
                             : r.kind == RecipientRow::Kind::contact ? QStringLiteral("contact")
                                                                     : QStringLiteral("group"));
         }},
        {"key", [](R r) { return QVariant(r.key); }},
        {"title", [](R r) { return QVariant(r.title); }},
        {"subtitle", [](R r) { return QVariant(r.subtitle); }},
        {"avatarUrl", [](R r) { return QVariant(r.avatarUrl); }},
        {"selected", [](R) { return QVariant(); }}, // the model's selection, see data()
    };
}

} // namespace

RecipientRowsModel::RecipientRowsModel(QObject* parent)
    : KeyedListModel([](const RecipientRow& row) { return row.key; }, recipientRowRoles(), parent)
{
}

QVariant RecipientRowsModel::data(const QModelIndex& index, int role) const
{
    if (role != SelectedRole)
        return KeyedListModel::data(index, role);
    // This branch does not go through the base class, so it checks the row before calling rowAt.
    if (!index.isValid() || index.row() < 0 || index.row() >= rowCount())
        return {};
    return m_selected.contains(rowAt(index.row()).key);
}

void RecipientRowsModel::setRows(QList<RecipientRow> rows, const QSet<QString>& selected)
{
    // The new selection is in place before the rows change, so a view that reads data during the
    // update already gets the new ticks.
    const QSet<QString> before = std::exchange(m_selected, selected);
    KeyedListModel::setRows(std::move(rows));
    // Only keys whose tick differs are announced. Going from {u:ana, u:bia} to {u:bia, g:5}
    // signals u:ana here and g:5 in the next loop, while u:bia stays quiet.
    for (const QString& key : before)
        if (!m_selected.contains(key))
            selectionChanged(key);
    for (const QString& key : m_selected)
        if (!before.contains(key))
            selectionChanged(key);
}

void RecipientRowsModel::setSelected(const QString& key, bool selected)
{
    if (selected == m_selected.contains(key))
        return;
    if (selected)
        m_selected.insert(key);
    else
        m_selected.remove(key);
    selectionChanged(key);
}

void RecipientRowsModel::selectionChanged(const QString& key)
{
    const int at = rowOfKey(key);
    // A selected key may have no row, for instance while a search hides it. Nothing is signalled
    // then, but the key stays in m_selected and the row shows its tick when it returns.
    if (at >= 0)
        emit dataChanged(index(at), index(at), {SelectedRole});
}
