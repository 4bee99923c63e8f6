#pragma once

#include "data/local/conversation_cache_row.h"
#include "features/conversations/data/conv_meta.h"
#include "features/conversations/domain/add_items_result.h"
#include "features/conversations/domain/conversation.h"
#include "features/conversations/domain/conversations_delta.h"
#include "features/conversations/domain/custom_list.h"

#include <QHash>
#include <QJsonObject>
#include <QJsonValue>
#include <QList>
#include <QObject>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QVariantMap>

#include <QCoro/QCoroTask>

#include <memory>
#include <optional>

class AppDatabase;
class ConversationsApi;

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
/// Streams: `watch`, `watchCustomLists` and `watchActiveCustomListId` give the current
/// value; later values arrive through the matching signals; `closed` ends them all.
///
/// Owned through a shared_ptr (its provider builds it so): an operation in flight keeps
/// the repository alive until it finishes, even after `dispose`.
///
/// What message traffic calls (sending, receiving, the WebSocket events):
/// - `applyIncomingMessage` moves a conversation's preview, last message and sender
///   forward and can add 1 to its unread count; the change reaches the sidebar through
///   the cache.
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
    /// True once a read of the cache gave the sidebar, an empty one too: from then on the
    /// list is known, whatever the network does.
    bool hasValue() const { return m_hasValue; }
    /// The text form of the failure of the cache's read while the sidebar was never read
    /// (`readFailed`); none otherwise, and none again from the next `watch`.
    const std::optional<QString>& readFailure() const { return m_readFailure; }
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
    std::optional<qint64> watchActiveCustomListId() const { return m_activeListId; }
    /// The lists as fetched (every count 0); later values, with counts, come through
    /// `customListsChanged`.
    QList<CustomList> watchCustomLists() const { return m_customLists; }

    /// Ends the cache subscription and the streams (`closed`); later publications are
    /// skipped. Operations in flight still finish, but write nothing more to the cache:
    /// the session they worked for has ended.
    void dispose();
    bool isDisposed() const { return m_closed; }

    // --- Rules -----------------------------------------------------------------------------

    /// The map written to the cache for one server row.
    QVariantMap _normalizeForCache(const QJsonObject& row) const;
    /// A stored file path as an absolute address: full http(s) addresses stay, "uploads/..."
    /// hangs off the base, a bare name lives in "/uploads/<folder>/". Blank gives none.
    static std::optional<QString> _absoluteUrl(const QJsonValue& value, const QString& folder, const QString& base);
    /// The avatar address of a user: ".../api/serve_avatar.php?user=<name, form-encoded>".
    static std::optional<QString> _avatarUrl(const std::optional<QString>& peer, const QString& base);
    /// Pinned first; then newest last message first (no time counts as 0). Stable.
    static QList<Conversation> _sortPinnedFirst(QList<Conversation> conversations);
    /// How many of the list's conversations are not archived (0 for a list without items).
    static qint64 contarConversasDaLista(const CustomList& list, const QList<Conversation>& conversations);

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
    void _ensureDbSubscription();
    /// What one read of the cache asks for: the first rows in sidebar order, every row, or
    /// the rows of some ids.
    enum class ReadKind { FirstPage, Whole, Rows };
    struct RowsRead {
        ReadKind kind = ReadKind::Rows;
        bool failed = false;
        QString failure; // the failure's text form
        QList<qint64> ids;
        QList<ConversationCacheRow> rows;
    };
    void _requestRead(ReadKind kind, QList<qint64> ids);
    QCoro::Task<> _read(quint64 number, ReadKind kind, QList<qint64> ids);
    void _applyRead(const RowsRead& read);
    /// Builds the whole list again from the cached rows and publishes it as a whole, with
    /// the custom lists and their counts unless `withLists` is false.
    void _publishWhole(bool withLists = true);
    /// Puts these conversations back in their place (or takes them out) and publishes
    /// what changed; with `always`, even when nothing did.
    void _publishIds(const QList<qint64>& ids, bool always);
    void _emitCustomLists();
    QList<CustomList> _countedLists() const;
    /// Adds `by` to the count move of every list that counts this conversation.
    void _moveListCounts(const Conversation& conversation, qint64 by, QList<qint64>& moves) const;
    Conversation _rowToDomain(const ConversationCacheRow& row) const;
    QList<Conversation> _applyActiveFilter(const QList<Conversation>& conversations) const;
    /// The target keys of the active list; absent when no list narrows the sidebar.
    std::optional<QSet<QString>> _activeItems() const;
    std::optional<ConvMeta> _metaForAction(const Conversation& conversation, const QString& acao) const;
    QCoro::Task<std::optional<QString>> _resolveDmPeer(qint64 id);
    void setActiveId(std::optional<qint64> id);

    std::shared_ptr<ConversationsApi> m_api;
    QString m_me;
    std::shared_ptr<AppDatabase> m_db;
    QString m_base; // server base address without a trailing "/"

    QHash<qint64, QString> m_peers;
    QHash<qint64, ConvMeta> m_overrides;
    QList<CustomList> m_customLists;
    QList<CustomList> m_lastCountedLists;
    std::optional<qint64> m_activeListId;
    bool m_closed = false;

    // The cache's rows as last read, by id.
    QHash<qint64, ConversationCacheRow> m_rows;
    // Every conversation (archived ones too), in sidebar order.
    QList<Conversation> m_sorted;
    // What was last published: m_sorted narrowed by the active list.
    QList<Conversation> m_shown;
    // Reading the cache: one read per change the hub reports, applied in the order asked.
    bool m_subscribed = false;
    bool m_loaded = false; // every row read (not only the first page)
    bool m_hasValue = false; // a first page or every row read
    std::optional<QString> m_readFailure;
    bool m_readAgainWhole = false;
    quint64 m_readsAsked = 0;
    quint64 m_readsApplied = 0;
    QHash<quint64, RowsRead> m_readsDone;
    QMetaObject::Connection m_hubConnection;
};
