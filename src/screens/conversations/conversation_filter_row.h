#pragma once

#include <QObject>
#include <QString>
#include <QVariantList>

#include <optional>

class ConversationListFilter;
class ConversationListSources;

/// The filter row of the conversation list and its "Mais filtros" menu: the chips (the four
/// filters, then the custom lists with their counts, then "Limpar pasta" while a list is
/// active) and what choosing one does. A filter and a list exclude each other: a filter
/// clears the active list, a list puts the filter back to "tudo" (and is not drawn
/// selected then).
class ConversationFilterRow : public QObject {
    Q_OBJECT
public:
    ConversationFilterRow(ConversationListSources& sources, ConversationListFilter& filter, QObject* parent = nullptr);

    /// [{kind, label, selected, value | listId}].
    QVariantList chips() const { return m_chips; }
    /// Words the chips again; announces only a change.
    void rebuild();

    /// A filter by name: that filter, then no active list.
    void chooseFilter(const QString& name);
    /// The filter "tudo", then that list (none when it already is the active one).
    void chooseList(qint64 listId);
    /// No active list; the filter stays.
    void clearList();
    /// The entries of "Mais filtros" ({kind, value, label, icon, checked}).
    QVariantList filtersMenu() const;
    /// Runs a "Mais filtros" value; gives "newList" or "manageLists" for the dialogs the
    /// view opens, "" otherwise.
    QString chooseMenuValue(const QString& value);

signals:
    void chipsChanged();

private:
    void setActiveList(std::optional<qint64> listId);

    ConversationListSources& m_sources;
    ConversationListFilter& m_filter;
    QVariantList m_chips;
};
