#pragma once

#include "data/local/cached_list_model.h"
#include "data/local/message_page_key.h"
#include "features/chat/domain/message.h"

#include <QQmlParserStatus>
#include <QtQml/qqmlregistration.h>

/// One row of the timeline: a cached message, parsed on the database worker.
struct TimelineItem {
    qint64 id = 0;
    qint64 timestamp = 0; // the cache's milliseconds, the sort key
    Message message;
};

/// What the timeline shows: the messages of one conversation, newest first, read in
/// pages by key on (timestamp, id).
struct TimelineSource {
    using Item = TimelineItem;
    using SortKey = MessagePageKey;
    static constexpr CacheTable table = CacheTable::MessagesCache;

    qint64 conversationId = 0;

    static bool before(const SortKey& a, const SortKey& b)
    {
        return a.timestamp != b.timestamp ? a.timestamp > b.timestamp : a.id > b.id;
    }
    qint64 key(const Item& item) const { return item.id; }
    SortKey sortKey(const Item& item) const { return {item.timestamp, item.id}; }
    QList<Item> page(CacheOperations& ops, const std::optional<SortKey>& after, int limit) const;
    QList<Item> byKeys(CacheOperations& ops, const QList<qint64>& keys) const;
};

/// The history of one conversation as a window over the cache: row 0 is the newest
/// message (a ListView with `verticalLayoutDirection: ListView.BottomToTop` shows it at
/// the bottom). The newest page is read when the conversation is set; older pages come
/// with `fetchMore` (or `loadOlder()`), read by key, never by offset. Writes to the cache
/// arrive through its change hub as row inserts, moves, `dataChanged` and removals; every
/// statement runs on the database worker.
///
/// QML sets `conversationId`; the model takes the cache from the provider container.
/// C++ (and tests) give it with `setDatabase`.
class TimelineModel : public CachedListModel<TimelineSource>, public QQmlParserStatus {
    Q_OBJECT
    QML_ELEMENT
    Q_INTERFACES(QQmlParserStatus)
    Q_PROPERTY(qint64 conversationId READ conversationId WRITE setConversationId NOTIFY conversationIdChanged)

public:
    static constexpr int defaultPageSize = 50;
    static constexpr int defaultValueLimit = 1000;

    enum Role {
        IdRole = Qt::UserRole + 1,
        ConversationIdRole,
        SenderRole,
        BodyRole,
        TypeRole,
        TimestampRole,
        StatusRole,
        IsReadRole,
        FileNameRole,
        FileMimeRole,
        FileSizeRole,
        AudioDurationRole,
        AudioPlayedRole,
        CaptionRole,
        ReplyToIdRole,
        ForwardedFromRole,
        ClientNonceRole,
        MyReactionRole,
        IsFavoriteRole,
        EditedFromIdRole,
        LocalPathRole,
    };

    explicit TimelineModel(QObject* parent = nullptr);

    qint64 conversationId() const { return source().conversationId; }
    void setConversationId(qint64 conversationId);

    /// Reads the next older page (nothing when all is read or a page is on its way).
    Q_INVOKABLE void loadOlder() { fetchMore(); }

    /// The message of a row, when it is parsed and kept.
    std::optional<Message> messageAt(int row) const;

    QHash<int, QByteArray> roleNames() const override;
    void classBegin() override {}
    void componentComplete() override;

signals:
    void conversationIdChanged();

protected:
    QVariant itemData(const TimelineItem& item, int role) const override;
};
