#include "features/chat/presentation/timeline_model.h"

#include "core/providers/qml_services.h"
#include "data/local/app_database_provider.h"
#include "features/chat/domain/message_status.h"
#include "features/chat/domain/message_type.h"

namespace {

template <typename T>
QVariant optional(const std::optional<T>& value)
{
    return value ? QVariant::fromValue(*value) : QVariant();
}

} // namespace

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
        {IntegrationPayloadRole, "integrationPayload"},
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
    case IntegrationPayloadRole:
        return m.integrationPayload ? QVariant(m.integrationPayload->toVariantMap()) : QVariant();
    default:
        return {};
    }
}
