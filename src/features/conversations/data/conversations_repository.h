#pragma once

#include "features/conversations/data/conversation_row_normalizer.h"
#include "features/conversations/domain/add_items_result.h"
#include "features/conversations/domain/conversation.h"
#include "features/conversations/domain/conversations_delta.h"
#include "features/conversations/domain/custom_list.h"

#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>

#include <QCoro/QCoroTask>

#include <memory>
#include <optional>

class AppDatabase;
class ConversationReadMarker;
class ConversationsApi;
class CustomListRequests;
class SidebarActions;
class SidebarFirstPage;
class SidebarCustomLists;
class SidebarFlagOverrides;
class SidebarListPublisher;
class SidebarPeers;
class SidebarRowsModel;

/// The data behind the sidebar, for one session.
///
/// It fetches the sidebar from the server into the cache and publishes a live list of
/// conversations built from the cache, in sidebar order (`sidebar_order`). The list is
/// kept in memory: the cache's first rows in sidebar order are read and published first
/// (a list to show at once, however many rows the cache holds; its custom lists wait for
/// every row), then the cache is read whole once, then the cache's change hub names the
/// rows that changed, only those are read again (off the UI thread) and put back in their
/// place, and each publication says which rows changed (`ConversationsDelta`). The
/// user's flag changes (pin, archive, favourite, mute, read, unread) show at once through
/// in-memory overrides; a refused change is rolled back, and the next successful refresh
/// replaces every override with the server's flags. It also keeps the user's custom lists
/// and the active one, which narrows the published list.
///
/// A front over single-job parts: ConversationRowNormalizer (server rows into cache
/// rows), SidebarRowsModel (the cache's rows, read and followed), SidebarListPublisher
/// (the published list and the lists' counts), SidebarFlagOverrides (the optimistic
/// flags), SidebarCustomLists (the lists and the active one), SidebarActions (row
/// actions), ConversationReadMarker (mark read), CustomListRequests (list changes) and
/// SidebarPeers (the peers of direct conversations).
///
/// Streams: `watch`, `watchCustomLists` and `watchActiveCustomListId` give the current
/// value; later values arrive through the matching signals; `closed` ends them all.
///
/// Owned through a shared_ptr (its provider builds it so): an operation in flight keeps
/// the repository alive until it finishes, even after `dispose`.
///
/// What message traffic calls (sending, receiving, the WebSocket events):
/// - `applyIncomingMessage` moves a conversation's preview, last message and sender
///   forward and can add 1 to its unread count, in the cache's transaction of the live
///   events of this turn, together with the message it names; the change reaches the
///   sidebar through the cache.
/// - `markRead` when a chat is opened, and again while new messages arrive in the open
///   chat: the unread count drops to 0 at once, in the cache and at the server.
/// - `refresh` to fetch the whole sidebar again (after a "ws:ready", a new message...).
/// - `lookupIgnorandoFiltro` to read a conversation (its muted flag) whatever the active
///   list, and `peerFor` for the remembered peer of a direct conversation.
class ConversationsRepository : public QObject, public std::enable_shared_from_this<ConversationsRepository> {
    Q_OBJECT
public:
    /// `me` is the signed-in user's name, empty when nobody is signed in.
    ConversationsRepository(std::shared_ptr<ConversationsApi> api, QString me, std::shared_ptr<AppDatabase> db,
                            QObject* parent = nullptr);
    ~ConversationsRepository() override;

    const QString& me() const { return m_me; }

    // --- The sidebar ---------------------------------------------------------------------

    /// Fetches the sidebar and writes every row into the cache, one at a time; then the
    /// server's flags replace every override, the custom lists are replaced and the lists
    /// and conversations are published. An active list the server no longer has becomes
    /// absent. A failure is logged and passed on; overrides and lists then stay as they were.
    QCoro::Task<> refresh();

    /// The sidebar as it is now (filtered by the active custom list, sorted), starting the
    /// cache subscription on first use; every later list comes through
    /// `conversationsChanged` (and, with what changed, `conversationsUpdated`). Empty until
    /// the cache has answered. After a failed first read (`readFailure`) it reads the cache
    /// again.
    QList<Conversation> watch();
    /// The sidebar's first rows read ahead at start-up, for the first `watch` (see
    /// SidebarFirstPage). Before `watch`; later it does nothing.
    void setFirstPageReadAhead(std::shared_ptr<SidebarFirstPage> readAhead);
    /// True once a read of the cache gave the sidebar, an empty one too: from then on the
    /// list is known, whatever the network does.
    bool hasValue() const;
    /// The text form of the failure of the cache's read while the sidebar was never read
    /// (`readFailed`); none otherwise, and none again from the next `watch`.
    const std::optional<QString>& readFailure() const;
    /// Every cached conversation, archived ones included, sorted, without the list filter.
    QList<Conversation> allConversations() const;
    /// The conversation with this id as last published, whatever the active list.
    std::optional<Conversation> lookupIgnorandoFiltro(qint64 id) const;
    /// The remembered peer of a direct conversation (no lookup).
    std::optional<QString> peerFor(qint64 id) const;

    // --- Changes ---------------------------------------------------------------------------

    /// Marks the conversation read: unread 0 and no manual unread mark at once (kept even
    /// when the server refuses), the cache's count set to 0, and the server told. Never
    /// fails to its caller.
    QCoro::Task<> markRead(qint64 id);

    /// Sends a sidebar action for the conversation. A flag action ("pin", "unpin",
    /// "archive", "unarchive", "favoritar", "desfavoritar", "silenciar", "dessilenciar",
    /// "marcar_lida", "marcar_nao_lida") shows at once; if the request fails the previous
    /// state is restored and the failure (SidebarActionException, or the HTTP client's
    /// error) is passed on. Any other action (such as "custom_list_remove_item" with
    /// `listId`) changes nothing locally and refreshes the sidebar after it succeeded.
    QCoro::Task<> performSidebarAction(Conversation conversation, QString acao, std::optional<qint64> listId = std::nullopt);

    /// A message reached a conversation: moves its last message forward (only when
    /// `timeMs` is not older than the cached one) and adds 1 to its unread count when
    /// `bumpUnread`. Nothing is published here: the cache's change reaches the sidebar.
    /// A failure is logged and swallowed.
    QCoro::Task<> applyIncomingMessage(qint64 conversationId, bool bumpUnread, std::optional<qint64> lastMsgId,
                                       std::optional<QString> preview, std::optional<QString> sender, qint64 timeMs);

    // --- Custom lists ----------------------------------------------------------------------

    /// Creates a list (title trimmed) and gives it as the server returns it after a refresh;
    /// absent when that refresh fails or shows no new list. A refused creation is passed on.
    QCoro::Task<std::optional<CustomList>> createCustomList(QString title);
    /// Deletes a list; an active list that is deleted stops being active. Fails with the
    /// request's failure (nothing changes then) or with the refresh's.
    QCoro::Task<> deleteCustomList(qint64 listId);
    /// Adds the conversations one request at a time, then refreshes once. Never fails:
    /// each refused key is reported in the result.
    QCoro::Task<AddItemsResult> addItemsToCustomList(qint64 listId, QStringList targetKeys);
    /// Narrows the sidebar to one list (absent: no filter); publishes at once.
    void setActiveCustomListId(std::optional<qint64> id);
    /// The active list id now; changes come through `activeCustomListIdChanged`.
    std::optional<qint64> watchActiveCustomListId() const;
    /// The lists as fetched (every count 0); later values, with counts, come through
    /// `customListsChanged`.
    QList<CustomList> watchCustomLists() const;

    /// Ends the cache subscription and the streams (`closed`); later publications are
    /// skipped. Operations in flight still finish, but write nothing more to the cache:
    /// the session they worked for has ended.
    void dispose();
    bool isDisposed() const { return m_closed; }

    /// Pinned first; then newest last message first (no time counts as 0). Stable.
    static QList<Conversation> sortPinnedFirst(QList<Conversation> conversations);

signals:
    /// A new list, with how it differs from the one before; emitted just before
    /// `conversationsChanged`.
    void conversationsUpdated(const QList<Conversation>& conversations, const ConversationsDelta& delta);
    void conversationsChanged(const QList<Conversation>& conversations);
    void customListsChanged(const QList<CustomList>& lists);
    void activeCustomListIdChanged(std::optional<qint64> id);
    /// The cache could not be read and the sidebar was never read: the failure's text form.
    void readFailed(const QString& failure);
    /// The repository was disposed: no value follows on any stream.
    void closed();

private:
    std::shared_ptr<ConversationsRepository> keepAlive();
    /// Drops the overrides of these conversations that their cached rows have caught up with.
    void settleOverrides(const QList<qint64>& ids);
    void setActiveId(std::optional<qint64> id);

    std::shared_ptr<ConversationsApi> m_api;
    QString m_me;
    std::shared_ptr<AppDatabase> m_db;
    ConversationRowNormalizer m_normalizer;
    bool m_closed = false;

    std::unique_ptr<SidebarPeers> m_peers;
    std::unique_ptr<SidebarFlagOverrides> m_overrides;
    std::unique_ptr<SidebarCustomLists> m_lists;
    std::unique_ptr<SidebarRowsModel> m_rows;
    std::unique_ptr<SidebarListPublisher> m_list;
    std::unique_ptr<SidebarActions> m_actions;
    std::unique_ptr<ConversationReadMarker> m_readMarker;
    std::unique_ptr<CustomListRequests> m_listRequests;
};
