#pragma once

#include "features/conversations/domain/conversation.h"
#include "features/conversations/domain/conversations_delta.h"
#include "features/conversations/domain/custom_list.h"
#include "screens/conversations/conversation_list_rules.h"
#include "screens/conversations/conversation_rows_model.h"

#include <QObject>
#include <QPointer>
#include <QQmlParserStatus>
#include <QSet>
#include <QString>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

#include <QCoro/QCoroTask>

#include <memory>
#include <optional>

class ActiveCustomListIdStream;
class Clock;
class ContactNicknamesNotifier;
class ConversationsRepository;
class ConversationsStream;
class CustomListsStream;
class ProviderContainer;
class UnreadMentionConversationIds;

/// The state and rules of the conversation list (the sidebar) and, with `archivedOnly`, of
/// the archived screen. It follows the sidebar's streams, narrows the rows by the search and
/// the chosen filter chip (archived rows never show in the list, only on the archived
/// screen), and runs the user's choices through the conversations repository: filters and
/// lists, pull to refresh, row actions, and the custom-list flows. Every outcome that the
/// user must read comes out once as `notice(text)`.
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

    bool archivedOnly() const { return m_archivedOnly; }
    void setArchivedOnly(bool archived);
    ConversationRowsModel* rows() { return &m_rows; }
    QString query() const { return m_queryText; }
    void setQuery(const QString& text);
    ListFilter filter() const { return m_filter; }
    QString filterName() const { return conversation_list::filterName(m_filter); }
    bool listActive() const { return m_activeListId.has_value(); }
    QString activeListTitle() const;
    std::optional<qint64> activeListId() const { return m_activeListId; }
    qint64 activeListIdOrZero() const { return m_activeListId.value_or(0); }
    QVariantList chips() const { return m_chips; }
    QVariantList customListsForView() const;
    bool loading() const { return m_loading; }
    bool failed() const { return m_failure.has_value(); }
    QString loadFailureText() const { return m_failure.value_or(QString()); }
    bool busy() const { return m_busy; }
    bool refreshing() const { return m_refreshing; }
    QString emptyIcon() const { return m_empty.icon; }
    QString emptyTitle() const { return m_empty.title; }
    QString emptySubtitle() const { return m_empty.subtitle; }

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
    void bind();
    void unbind();
    void rebuildRows();
    /// Applies a few changed rows of the published list to the rows model.
    void applyDelta(const ConversationsDelta& delta);
    bool showsRow(const Conversation& c, bool hasNicknames) const;
    ConversationTileRow tileRowFor(const Conversation& c, bool hasNicknames) const;
    void followToday();
    void rebuildChips();
    void updateEmpty();
    void setBusy(bool busy);
    void setLoading(bool loading);
    void setFailure(std::optional<QString> failure);
    QString nicknameOf(const Conversation& c) const;
    std::optional<QString> displayOverrideOf(const Conversation& c) const;
    std::optional<Conversation> conversationById(qint64 id) const;
    std::optional<CustomList> listById(qint64 id) const;

    QCoro::Task<> runRefresh();
    QCoro::Task<> runSidebarAction(Conversation conversation, QString key, std::optional<qint64> listId);
    QCoro::Task<> runToggle(Conversation conversation, qint64 listId, bool add);
    QCoro::Task<> runCreateFor(Conversation conversation, QString name);
    QCoro::Task<> runCreate(QString name);
    QCoro::Task<> runDelete(qint64 listId);
    QCoro::Task<> runAdd(qint64 listId, QString title, QStringList keys, QHash<QString, QString> labels);

    QPointer<ProviderContainer> m_container;
    std::shared_ptr<ConversationsRepository> m_repository;
    std::shared_ptr<ConversationsStream> m_stream;
    std::shared_ptr<CustomListsStream> m_listsStream;
    std::shared_ptr<ActiveCustomListIdStream> m_activeStream;
    std::shared_ptr<UnreadMentionConversationIds> m_mentions;
    std::shared_ptr<ContactNicknamesNotifier> m_nicknames;
    std::shared_ptr<Clock> m_clock;
    QList<QMetaObject::Connection> m_connections;
    bool m_rebindQueued = false;

    ConversationRowsModel m_rows;
    bool m_archivedOnly = false;
    QString m_queryText;
    QString m_query;
    ListFilter m_filter = ListFilter::tudo;
    QList<Conversation> m_conversations;
    QList<CustomList> m_lists;
    std::optional<qint64> m_activeListId;
    QSet<qint64> m_mentionIds; // the mention set the rows were last built with
    QVariantList m_chips;
    conversation_list::EmptyStateText m_empty;
    bool m_loading = true;
    std::optional<QString> m_failure;
    bool m_busy = false;
    bool m_refreshing = false;
};
