/*
 * Serves a conversation's cached messages to QML by role and works out where a sender's run or a
 * day begins. data() answers those two roles by comparing a row with the next, older one, and
 * leaves the rest to the base class and itemData(). The constructor's handlers follow inserts,
 * removals, moves and changes, because these can give a row a different older neighbour. The
 * source comes from setConversationId(), the database from componentComplete() unless one was set
 * before.
 */
#include "screens/chat/timeline_model.h"

#include "core/providers/qml_services.h"
#include "core/time/local_time_zone.h"
#include "data/local/app_database_provider.h"
#include "features/chat/domain/message_status.h"
#include "features/chat/domain/message_type.h"
#include "screens/chat/bubble_keys.h"

#include <QDateTime>

namespace {

// An absent value becomes an invalid QVariant, which QML reads as undefined, so it stays distinct
// from an empty string or zero.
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
    // Rows inserted at 3 to 5 give row 2 a new older neighbour, row 3. An insert at 0 asks for row
    // -1, which the clamping drops.
    connect(this, &QAbstractItemModel::rowsInserted, this,
            [this](const QModelIndex&, int first, int) { announceNeighbourRoles(first - 1, first - 1); });
    // After rows 3 to 5 are gone, row 2 is followed by the former row 6.
    connect(this, &QAbstractItemModel::rowsRemoved, this,
            [this](const QModelIndex&, int first, int) { announceNeighbourRoles(first - 1, first - 1); });
    connect(this, &QAbstractItemModel::rowsMoved, this,
            [this](const QModelIndex&, int from, int, const QModelIndex&, int to) {
                // Covers both ends in either direction: a move from 5 to 2 announces rows 1 to 6.
                announceNeighbourRoles(std::min(from, to) - 1, std::max(from, to) + 1);
            });
    connect(this, &QAbstractItemModel::dataChanged, this,
            [this](const QModelIndex& topLeft, const QModelIndex& bottomRight, const QList<int>& roles) {
                // The announcement below is itself a dataChanged and comes back here; without this
                // test it would set off another for the row before it, and so on up to row 0. An
                // empty role list means that all roles may have changed, so it must not pass as
                // neighbour roles only.
                const bool onlyNeighbourRoles = !roles.isEmpty() && std::all_of(roles.begin(), roles.end(), [](int role) {
                    return role == StartsRunRole || role == StartsDayRole;
                });
                if (!onlyNeighbourRoles)
                    announceNeighbourRoles(topLeft.row() - 1, bottomRight.row() - 1);
            });
}

void TimelineModel::announceNeighbourRoles(int first, int last)
{
    first = std::max(first, 0);
    last = std::min(last, rowCount() - 1);
    if (first > last)
        return;
    emit dataChanged(index(first), index(last), {StartsRunRole, StartsDayRole});
}

QVariant TimelineModel::data(const QModelIndex& index, int role) const
{
    if (role != StartsRunRole && role != StartsDayRole)
        return CachedListModel::data(index, role);
    if (!index.isValid() || index.row() >= rowCount())
        return {};
    const int row = index.row();
    const std::optional<MessagePageKey> own = sortKeyAt(row);
    const std::optional<MessagePageKey> older = sortKeyAt(row + 1);
    // The oldest loaded row has no older key, so it starts both a day and a run until an older
    // page is inserted after it.
    if (!own || !older)
        return true;
    // The sort keys are enough here, so the day needs no parsed message. Messages at 23:59 and
    // 00:01 local time fall on different days.
    if (role == StartsDayRole)
        return LocalTimeZone::dateOf(own->timestamp) != LocalTimeZone::dateOf(older->timestamp);
    const TimelineItem* mine = itemAt(row);
    const TimelineItem* neighbour = itemAt(row + 1);
    if (!neighbour)
        CachedListModel::data(this->index(row + 1), SenderRole); // asks for it; it announces itself
    // Stands in until both messages are held; a dataChanged for row + 1 then announces this row
    // again and the senders are compared.
    if (!mine || !neighbour)
        return true;
    return mine->message.sender != neighbour->message.sender;
}

void TimelineModel::setConversationId(qint64 conversationId)
{
    if (conversationId == this->conversationId())
        return;
    // The source is replaced before the signal, because conversationId() reads it and handlers
    // must see the new id.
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

std::optional<Message> TimelineModel::messageForKey(const QString& key) const
{
    // A key with a server id is looked up directly. Any other key, or one whose row holds no
    // parsed message, falls through to comparing the keys of the held rows one by one.
    const qint64 id = BubbleKeys::serverIdOfKey(key).value_or(0);
    if (const TimelineItem* item = id > 0 ? itemAt(rowOf(id)) : nullptr)
        return item->message;
    for (int row = 0; row < rowCount(); ++row) {
        const TimelineItem* item = itemAt(row);
        if (item && BubbleKeys::messageKey(item->message) == key)
            return item->message;
    }
    return std::nullopt;
}

QHash<int, QByteArray> TimelineModel::roleNames() const
{
    // Delegates bind to these strings, so renaming one breaks QML without a compile error.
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
        {ReactionsRole, "reactions"},
        {ReplyMissingRole, "replyMissing"},
        {ReplySourceConversationIdRole, "replySourceConversationId"},
        {ForwardedFromDisplayNameRole, "forwardedFromDisplayName"},
        {MessageKeyRole, "messageKey"},
        {LinkPreviewRole, "linkPreview"},
        {StartsRunRole, "startsRun"},
        {StartsDayRole, "startsDay"},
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
    // QML gets a list of maps with emoji and count; no reactions give an empty list, not
    // undefined.
    case ReactionsRole: {
        QVariantList reactions;
        for (const MessageReaction& reaction : m.reactions)
            reactions.append(QVariantMap{{QStringLiteral("emoji"), reaction.emoji}, {QStringLiteral("count"), reaction.count}});
        return reactions;
    }
    case ReplyMissingRole:
        return m.replyMissing;
    case ReplySourceConversationIdRole:
        return optional(m.replySourceConversationId);
    case ForwardedFromDisplayNameRole:
        return optional(m.forwardedFromDisplayName);
    case MessageKeyRole:
        return BubbleKeys::messageKey(m);
    case LinkPreviewRole:
        return m.linkPreview ? QVariant(m.linkPreview->toVariantMap()) : QVariant();
    // startsRun and startsDay have no case here, since data() answers them before the base class
    // is asked.
    default:
        return {};
    }
}
