#include "features/chat/presentation/timeline_model.h"

#include "app/qml_services.h"
#include "data/local/app_database_provider.h"
#include "features/chat/data/message_cache_map.h"
#include "features/chat/domain/message_status.h"
#include "features/chat/domain/message_type.h"

#include <algorithm>

namespace {

TimelineItem toItem(const MessageCacheRow& row)
{
    return TimelineItem{row.id, row.timestamp, MessageCacheMap::_rowToDomain(row)};
}

template <typename T>
QVariant optional(const std::optional<T>& value)
{
    return value ? QVariant::fromValue(*value) : QVariant();
}

} // namespace

QList<TimelineItem> TimelineSource::page(CacheOperations& ops, const std::optional<SortKey>& after, int limit) const
{
    // messagesPage gives ascending order; the list is newest first.
    const QList<MessageCacheRow> rows = limit > 0 ? ops.messagesPage(conversationId, limit, after)
                                                  : ops.messagesByConversation(conversationId);
    QList<TimelineItem> items;
    items.reserve(rows.size());
    for (auto it = rows.crbegin(); it != rows.crend(); ++it)
        if (!after || before(*after, MessagePageKey{it->timestamp, it->id}))
            items.append(toItem(*it));
    return items;
}

QList<TimelineItem> TimelineSource::byKeys(CacheOperations& ops, const QList<qint64>& keys) const
{
    const QHash<qint64, MessageCacheRow> rows = ops.messagesByIds(keys);
    QList<TimelineItem> items;
    for (const MessageCacheRow& row : rows)
        if (row.conversationId == conversationId)
            items.append(toItem(row));
    return items;
}

TimelineModel::TimelineModel(QObject* parent)
    : CachedListModel(TimelineSource{}, parent)
{
    setPageSize(defaultPageSize);
    setValueLimit(defaultValueLimit);
}

void TimelineModel::setConversationId(qint64 conversationId)
{
    if (conversationId == this->conversationId())
        return;
    setSource(TimelineSource{conversationId});
    emit conversationIdChanged();
}

void TimelineModel::componentComplete()
{
    if (database())
        return;
    if (ProviderContainer* container = QmlServices::container(this))
        setDatabase(container->read(appDatabaseProvider));
}

std::optional<Message> TimelineModel::messageAt(int row) const
{
    const TimelineItem* item = itemAt(row);
    return item ? std::optional<Message>(item->message) : std::nullopt;
}

QHash<int, QByteArray> TimelineModel::roleNames() const
{
    static const QHash<int, QByteArray> names{
        {IdRole, "messageId"},
        {ConversationIdRole, "conversationId"},
        {SenderRole, "sender"},
        {BodyRole, "body"},
        {TypeRole, "msgType"},
        {TimestampRole, "timestamp"},
        {StatusRole, "status"},
        {IsReadRole, "isRead"},
        {FileNameRole, "fileName"},
        {FileMimeRole, "fileMime"},
        {FileSizeRole, "fileSize"},
        {AudioDurationRole, "audioDuration"},
        {AudioPlayedRole, "audioPlayed"},
        {CaptionRole, "caption"},
        {ReplyToIdRole, "replyToId"},
        {ForwardedFromRole, "forwardedFrom"},
        {ClientNonceRole, "clientNonce"},
        {MyReactionRole, "myReaction"},
        {IsFavoriteRole, "isFavorite"},
        {EditedFromIdRole, "editedFromId"},
        {LocalPathRole, "localPath"},
    };
    return names;
}

QVariant TimelineModel::itemData(const TimelineItem& item, int role) const
{
    const Message& m = item.message;
    switch (role) {
    case IdRole:
        return item.id;
    case ConversationIdRole:
        return m.conversationId;
    case SenderRole:
        return m.sender;
    case BodyRole:
        return m.body;
    case TypeRole:
        return messageTypeName(m.type);
    case TimestampRole:
        return m.timestamp;
    case StatusRole:
        return messageStatusName(m.status);
    case IsReadRole:
        return m.isRead;
    case FileNameRole:
        return optional(m.fileName);
    case FileMimeRole:
        return optional(m.fileMime);
    case FileSizeRole:
        return optional(m.fileSize);
    case AudioDurationRole:
        return optional(m.audioDuration);
    case AudioPlayedRole:
        return m.audioPlayed;
    case CaptionRole:
        return optional(m.caption);
    case ReplyToIdRole:
        return optional(m.replyToId);
    case ForwardedFromRole:
        return optional(m.forwardedFrom);
    case ClientNonceRole:
        return m.clientNonce;
    case MyReactionRole:
        return optional(m.myReaction);
    case IsFavoriteRole:
        return m.isFavorite;
    case EditedFromIdRole:
        return optional(m.editedFromId);
    case LocalPathRole:
        return optional(m.localPath);
    default:
        return {};
    }
}
