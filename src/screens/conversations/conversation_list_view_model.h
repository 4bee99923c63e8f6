#pragma once

#include "screens/conversations/conversation_filter_row.h"
#include "screens/conversations/conversation_list_filter.h"
#include "screens/conversations/conversation_list_refresh.h"
#include "screens/conversations/conversation_list_rules.h"
#include "screens/conversations/conversation_list_sources.h"
#include "screens/conversations/conversation_row_actions.h"
#include "screens/conversations/conversation_rows_model.h"
#include "screens/conversations/custom_list_flows.h"

#include <QObject>
#include <QQmlParserStatus>
#include <QString>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

#include <optional>

class ProviderContainer;

/// The state and rules of the conversation list (the sidebar) and, with `archivedOnly`, of
/// the archived screen. It follows the sidebar's streams, narrows the rows by the search and
/// the chosen filter chip (archived rows never show in the list, only on the archived
/// screen), and runs the user's choices through the conversations repository: filters and
/// lists, pull to refresh, row actions, and the custom-list flows. Every outcome that the
/// user must read comes out once as `notice(text)`.
///
/// A front over single-job parts: ConversationListSources (the providers followed, loading
/// and failure), ConversationListFilter (which rows show and how they read, the empty
/// state), ConversationFilterRow (the chips and "Mais filtros"), ConversationRowActions (a
/// row's sheet and lists menu), CustomListFlows and ConversationListRefresh.
class ConversationListViewModel : public QObject, public QQmlParserStatus {
    Q_OBJECT
    QML_ELEMENT
    Q_INTERFACES(QQmlParserStatus)

    Q_PROPERTY(bool archivedOnly READ archivedOnly WRITE setArchivedOnly NOTIFY archivedOnlyChanged)
    Q_PROPERTY(ConversationRowsModel* rows READ rows CONSTANT)
    Q_PROPERTY(QString query READ query WRITE setQuery NOTIFY queryChanged)
    Q_PROPERTY(QString filter READ filterName NOTIFY filterChanged)
    Q_PROPERTY(bool listActive READ listActive NOTIFY listsChanged)
    /// The active list's id, 0 when none is active.
    Q_PROPERTY(qint64 activeListId READ activeListIdOrZero NOTIFY listsChanged)
    Q_PROPERTY(QString activeListTitle READ activeListTitle NOTIFY listsChanged)
    Q_PROPERTY(QVariantList chips READ chips NOTIFY chipsChanged)
    Q_PROPERTY(QVariantList customLists READ customListsForView NOTIFY listsChanged)
    /// True until the sidebar was first read (the network plays no part).
    Q_PROPERTY(bool loading READ loading NOTIFY loadingChanged)
    /// The sidebar could not be read: the error state replaces the rows.
    Q_PROPERTY(bool failed READ failed NOTIFY failureChanged)
    /// The failure's text form, made safe for plain text; empty unless `failed`.
    Q_PROPERTY(QString failureText READ loadFailureText NOTIFY failureChanged)
    Q_PROPERTY(bool busy READ busy NOTIFY busyChanged)
    Q_PROPERTY(bool refreshing READ refreshing NOTIFY refreshingChanged)
    Q_PROPERTY(QString emptyIcon READ emptyIcon NOTIFY emptyChanged)
    Q_PROPERTY(QString emptyTitle READ emptyTitle NOTIFY emptyChanged)
    Q_PROPERTY(QString emptySubtitle READ emptySubtitle NOTIFY emptyChanged)

public:
    explicit ConversationListViewModel(QObject* parent = nullptr);
    ~ConversationListViewModel() override;

    /// Follows the container's sidebar providers (QML: the engine's container, once the
    /// component is complete). Reads them again whenever one is rebuilt.
    void attach(ProviderContainer* container);

    bool archivedOnly() const { return m_filter.archivedOnly(); }
    void setArchivedOnly(bool archived) { m_filter.setArchivedOnly(archived); }
    ConversationRowsModel* rows() { return &m_rows; }
    QString query() const { return m_filter.queryText(); }
    void setQuery(const QString& text) { m_filter.setQuery(text); }
    ListFilter filter() const { return m_filter.filter(); }
    QString filterName() const { return conversation_list::filterName(m_filter.filter()); }
    bool listActive() const { return m_sources.activeListId().has_value(); }
    QString activeListTitle() const;
    std::optional<qint64> activeListId() const { return m_sources.activeListId(); }
    qint64 activeListIdOrZero() const { return m_sources.activeListId().value_or(0); }
    QVariantList chips() const { return m_filterRow.chips(); }
    QVariantList customListsForView() const;
    bool loading() const { return m_sources.loading(); }
    bool failed() const { return m_sources.failure().has_value(); }
    QString loadFailureText() const { return m_sources.failure().value_or(QString()); }
    bool busy() const { return m_flows.busy(); }
    bool refreshing() const { return m_refresh.refreshing(); }
    QString emptyIcon() const { return m_filter.empty().icon; }
    QString emptyTitle() const { return m_filter.empty().title; }
    QString emptySubtitle() const { return m_filter.empty().subtitle; }

    // --- The filter row and its menu -----------------------------------------------------
    /// A filter chip or "filter:<name>": the filter, then no active list.
    Q_INVOKABLE void chooseFilter(const QString& name);
    /// A list chip or "list:<id>": the filter tudo, then that list (none when it already is).
    Q_INVOKABLE void chooseList(qint64 listId);
    /// "Limpar pasta": no active list; the filter stays.
    Q_INVOKABLE void clearList();
    /// The entries of "Mais filtros" ({kind, value, label, icon, checked}).
    Q_INVOKABLE QVariantList filtersMenu() const;
    /// Runs a "Mais filtros" value; gives "newList" or "manageLists" for the dialogs the
    /// view opens, "" otherwise.
    Q_INVOKABLE QString chooseMenuValue(const QString& value);

    // --- Pull to refresh -----------------------------------------------------------------
    Q_INVOKABLE void refresh();
    /// "Tentar de novo" of the error state: the sidebar's stream is built again, which reads
    /// the cache again.
    Q_INVOKABLE void retry();

    // --- A row ---------------------------------------------------------------------------
    /// The options of a row ({key, label, icon}); empty for an id no row has.
    Q_INVOKABLE QVariantList sheetEntries(qint64 conversationId) const;
    /// Runs a sidebar action for the row (with the active list's id while one is active).
    Q_INVOKABLE void runAction(qint64 conversationId, const QString& key);
    /// The lists menu of a row ({listId, title, inList}).
    Q_INVOKABLE QVariantList listsMenu(qint64 conversationId) const;
    /// The lists menu as its popup draws it: a note when there are no lists, a check-box
    /// line per list (value "list:<id>:<1 when in the list, else 0>"), a divider and
    /// "Nova lista" ("action:newList").
    Q_INVOKABLE QVariantList listsMenuPopup(qint64 conversationId) const;
    /// Puts the row into a list or takes it out of one.
    Q_INVOKABLE void toggleList(qint64 conversationId, qint64 listId, bool add);
    /// Creates a list from a row's lists menu and adds the row to it.
    Q_INVOKABLE void createListFor(qint64 conversationId, const QString& name);

    // --- Custom-list flows ---------------------------------------------------------------
    /// Creates a list ("Nova lista" of "Mais filtros"); the new list does not become active.
    Q_INVOKABLE void createList(const QString& name);
    /// Deletes a list ("Gerenciar listas").
    Q_INVOKABLE void deleteList(qint64 listId);
    /// Starts adding conversations to a list: sets busy and gives {title, candidates}, the
    /// candidates being every conversation not yet in the list ({key, label, peer,
    /// avatarUrl, title}); an empty map (and nothing started) while busy or for an unknown
    /// list.
    Q_INVOKABLE QVariantMap beginAddToList(qint64 listId);
    /// Ends the flow with the chosen keys (none: nothing is sent).
    Q_INVOKABLE void finishAddToList(qint64 listId, const QStringList& keys);

signals:
    void archivedOnlyChanged();
    void queryChanged();
    void filterChanged();
    void listsChanged();
    void chipsChanged();
    void loadingChanged();
    void failureChanged();
    void busyChanged();
    void refreshingChanged();
    void emptyChanged();
    /// A text for the snack bar.
    void notice(const QString& text);

public:
    void classBegin() override {}
    void componentComplete() override;

private:
    bool m_attached = false;
    // Declared first: the other parts hold references to them.
    ConversationListSources m_sources;
    ConversationRowsModel m_rows;
    ConversationListFilter m_filter;
    ConversationFilterRow m_filterRow;
    ConversationRowActions m_rowActions;
    CustomListFlows m_flows;
    ConversationListRefresh m_refresh;
};
