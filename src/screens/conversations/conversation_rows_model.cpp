#include "screens/conversations/conversation_rows_model.h"

#include "features/conversations/domain/sidebar_order.h"
#include "shared/dates/relative_day_time.h"

#include <QHash>
#include <QSet>

namespace {

// Past this many moves in one list the model resets instead: cheaper for the view.
constexpr int kMovesBeforeReset = 256;

QString badgeKindName(conversation_list::BadgeKind kind)
{
    switch (kind) {
    case conversation_list::BadgeKind::mention:
        return QStringLiteral("mention");
    case conversation_list::BadgeKind::dot:
        return QStringLiteral("dot");
    case conversation_list::BadgeKind::count:
        return QStringLiteral("count");
    case conversation_list::BadgeKind::none:
        break;
    }
    return QStringLiteral("none");
}

} // namespace

ConversationRowsModel::ConversationRowsModel(QObject* parent)
    : QAbstractListModel(parent)
{
}

int ConversationRowsModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : int(m_rows.size());
}

QVariant ConversationRowsModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() < 0 || index.row() >= m_rows.size())
        return {};
    const ConversationTileRow& row = m_rows.at(index.row());
    const Conversation& c = row.conversation;
    switch (role) {
    case IdRole:
        return c.id;
    case NameRole:
        return row.name;
    case AvatarNameRole:
        return row.avatarName;
    case AvatarUrlRole:
        return c.avatarUrl.value_or(QString());
    case PreviewRole:
        return row.preview;
    case TimeTextRole:
        return c.lastMessageAt ? relativeDayTimeText(c.lastMessageAt->toLocalTime(), m_today) : QString();
    case HasTimeRole:
        return c.lastMessageAt.has_value();
    case UnreadRole:
        return conversation_list::isUnread(c);
    case BadgeKindRole:
        return badgeKindName(row.badge.kind);
    case BadgeTextRole:
        return row.badge.text;
    case PinnedRole:
        return c.isPinned;
    case MutedRole:
        return c.isMuted;
    case ArchivedRole:
        return c.isArchived;
    case PeerRole:
        return c.peer.value_or(QString());
    default:
        return {};
    }
}

QHash<int, QByteArray> ConversationRowsModel::roleNames() const
{
    static const QHash<int, QByteArray> names{
        {IdRole, "conversationId"}, {NameRole, "name"},         {AvatarNameRole, "avatarName"},
        {AvatarUrlRole, "avatarUrl"}, {PreviewRole, "preview"}, {TimeTextRole, "timeText"},
        {HasTimeRole, "hasTime"},     {UnreadRole, "unread"},   {BadgeKindRole, "badgeKind"},
        {BadgeTextRole, "badgeText"}, {PinnedRole, "pinned"},   {MutedRole, "muted"},
        {ArchivedRole, "archived"},   {PeerRole, "peer"},
    };
    return names;
}

std::optional<Conversation> ConversationRowsModel::conversation(qint64 id) const
{
    for (const ConversationTileRow& row : m_rows)
        if (row.conversation.id == id)
            return row.conversation;
    return std::nullopt;
}

void ConversationRowsModel::setToday(const QDate& today)
{
    if (today == m_today)
        return;
    m_today = today;
    if (!m_rows.isEmpty())
        emit dataChanged(index(0), index(int(m_rows.size()) - 1), {TimeTextRole});
}

void ConversationRowsModel::updateAt(int row, const ConversationTileRow& value)
{
    if (m_rows.at(row) == value)
        return;
    m_rows[row] = value;
    emit dataChanged(index(row), index(row));
}

int ConversationRowsModel::rowOf(qint64 conversationId) const
{
    for (int i = 0; i < m_rows.size(); ++i)
        if (m_rows.at(i).conversation.id == conversationId)
            return i;
    return -1;
}

void ConversationRowsModel::remove(qint64 conversationId)
{
    const int at = rowOf(conversationId);
    if (at < 0)
        return;
    beginRemoveRows({}, at, at);
    m_rows.remove(at);
    endRemoveRows();
    emit countChanged();
}

void ConversationRowsModel::place(const ConversationTileRow& row)
{
    const SidebarOrderKey key = sidebar_order::keyOf(row.conversation);
    const int from = rowOf(row.conversation.id);
    // How many of the other rows stand above it: its index once it is in place. Searched
    // by halves over the rows without this one.
    const int others = int(m_rows.size()) - (from >= 0 ? 1 : 0);
    const auto other = [&](int i) -> const ConversationTileRow& { return m_rows.at(from >= 0 && i >= from ? i + 1 : i); };
    int low = 0;
    int high = others;
    while (low < high) {
        const int middle = low + (high - low) / 2;
        if (sidebar_order::before(sidebar_order::keyOf(other(middle).conversation), key))
            low = middle + 1;
        else
            high = middle;
    }
    const int to = low;
    if (from < 0) {
        beginInsertRows({}, to, to);
        m_rows.insert(to, row);
        endInsertRows();
        emit countChanged();
        return;
    }
    if (to != from) {
        beginMoveRows({}, from, from, {}, to > from ? to + 1 : to);
        m_rows.move(from, to);
        endMoveRows();
    }
    updateAt(to, row);
}

void ConversationRowsModel::apply(const QList<ConversationTileRow>& next)
{
    const int before = int(m_rows.size());
    if (m_rows.isEmpty()) {
        // The first list: one insert for every row.
        if (!next.isEmpty()) {
            beginInsertRows({}, 0, int(next.size()) - 1);
            m_rows = next;
            endInsertRows();
            emit countChanged();
        }
        return;
    }
    QHash<qint64, int> nextIndex;
    nextIndex.reserve(next.size());
    for (int i = 0; i < next.size(); ++i)
        nextIndex.insert(next.at(i).conversation.id, i);

    // Rows that left, from the end so that the indexes ahead stay right.
    for (int i = int(m_rows.size()) - 1; i >= 0; --i) {
        if (nextIndex.contains(m_rows.at(i).conversation.id))
            continue;
        int first = i;
        while (first > 0 && !nextIndex.contains(m_rows.at(first - 1).conversation.id))
            --first;
        beginRemoveRows({}, first, i);
        m_rows.remove(first, i - first + 1);
        endRemoveRows();
        i = first;
    }

    // What is left are rows the new list keeps.
    QSet<qint64> kept;
    kept.reserve(m_rows.size());
    for (const ConversationTileRow& row : std::as_const(m_rows))
        kept.insert(row.conversation.id);

    int moves = 0;
    for (int i = 0; i < next.size(); ++i) {
        const ConversationTileRow& wanted = next.at(i);
        const qint64 id = wanted.conversation.id;
        if (i < m_rows.size() && m_rows.at(i).conversation.id == id) {
            updateAt(i, wanted);
            continue;
        }
        if (!kept.contains(id)) {
            // A new row, maybe the first of a run of them: one insert for the run.
            int last = i;
            while (last + 1 < next.size() && !kept.contains(next.at(last + 1).conversation.id))
                ++last;
            beginInsertRows({}, i, last);
            if (i == m_rows.size() && last == next.size() - 1) {
                m_rows = next; // the rows above already match: the new list itself, shared, not copied
            } else {
                m_rows.insert(i, last - i + 1, ConversationTileRow());
                std::copy(next.cbegin() + i, next.cbegin() + last + 1, m_rows.begin() + i);
            }
            endInsertRows();
            i = last;
            continue;
        }
        if (++moves > kMovesBeforeReset) {
            beginResetModel();
            m_rows = next;
            endResetModel();
            break;
        }
        // The row here went further down (its wanted row follows it): move it to its place.
        if (i + 1 < m_rows.size() && m_rows.at(i + 1).conversation.id == id) {
            const int target = std::min(nextIndex.value(m_rows.at(i).conversation.id, i + 1), int(m_rows.size()) - 1);
            if (target > i) {
                beginMoveRows({}, i, i, {}, target + 1);
                m_rows.move(i, target);
                endMoveRows();
                --i; // look at this place again
                continue;
            }
        }
        // The wanted row is further down: bring it up (a list naming a row twice gets it
        // twice).
        int from = i + 1;
        while (from < m_rows.size() && m_rows.at(from).conversation.id != id)
            ++from;
        if (from < m_rows.size()) {
            beginMoveRows({}, from, from, {}, i);
            m_rows.move(from, i);
            endMoveRows();
            updateAt(i, wanted);
        } else {
            beginInsertRows({}, i, i);
            m_rows.insert(i, wanted);
            endInsertRows();
        }
    }
    if (int(m_rows.size()) != before)
        emit countChanged();
}
