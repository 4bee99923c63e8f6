/*
 * Turns conversation rows into model roles for QML and keeps them in sidebar order. The keyed base
 * model holds the rows and answers for the plain roles, while the time text is computed on request
 * from the stored day. Changing that day therefore needs only a signal, not new rows.
 */
#include "screens/conversations/conversation_rows_model.h"

#include "features/conversations/domain/sidebar_order.h"
#include "shared/dates/relative_day_time.h"

namespace {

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
        // There is no default case, so a compiler can warn when a new kind is left out.
        break;
    }
    return QStringLiteral("none");
}

// In the order of ConversationRowsModel::Role.
QList<KeyedListModel<ConversationTileRow, qint64>::Role> conversationTileRoles()
{
    using R = const ConversationTileRow&;
    // Position ties an entry to its role: timeText is sixth, matching TimeTextRole at Qt::UserRole
    // + 6. A role must be added at the same place in both.
    return {
        {"conversationId", [](R r) { return QVariant(r.conversation.id); }},
        {"name", [](R r) { return QVariant(r.name); }},
        {"avatarName", [](R r) { return QVariant(r.avatarName); }},
        {"avatarUrl", [](R r) { return QVariant(r.conversation.avatarUrl.value_or(QString())); }},
        {"preview", [](R r) { return QVariant(r.preview); }},
        {"timeText", [](R) { return QVariant(); }}, // counted from the model's day, see data()
        {"hasTime", [](R r) { return QVariant(r.conversation.lastMessageAt.has_value()); }},
        {"unread", [](R r) { return QVariant(conversation_list::isUnread(r.conversation)); }},
        {"badgeKind", [](R r) { return QVariant(badgeKindName(r.badge.kind)); }},
        {"badgeText", [](R r) { return QVariant(r.badge.text); }},
        {"pinned", [](R r) { return QVariant(r.conversation.isPinned); }},
        {"muted", [](R r) { return QVariant(r.conversation.isMuted); }},
        {"archived", [](R r) { return QVariant(r.conversation.isArchived); }},
        {"peer", [](R r) { return QVariant(r.conversation.peer.value_or(QString())); }},
    };
}

} // namespace

ConversationRowsModel::ConversationRowsModel(QObject* parent)
    : KeyedListModel([](const ConversationTileRow& row) { return row.conversation.id; }, conversationTileRoles(),
                     parent)
{
}

QVariant ConversationRowsModel::data(const QModelIndex& index, int role) const
{
    if (role != TimeTextRole)
        return KeyedListModel::data(index, role);
    // This branch bypasses the base class, so it checks the index itself before rowAt().
    if (!index.isValid() || index.row() < 0 || index.row() >= rowCount())
        return {};
    const Conversation& c = rowAt(index.row()).conversation;
    // The day is compared in local time: at UTC-3, a message of 01:30 UTC on the 2nd belongs to
    // the 1st, at 22:30. No last message gives an empty text.
    return c.lastMessageAt ? relativeDayTimeText(c.lastMessageAt->toLocalTime(), m_today) : QString();
}

std::optional<Conversation> ConversationRowsModel::conversation(qint64 id) const
{
    const int at = rowOfKey(id);
    return at >= 0 ? std::optional<Conversation>(rowAt(at).conversation) : std::nullopt;
}

void ConversationRowsModel::place(const ConversationTileRow& row)
{
    // The key of the placed row is computed once; the predicate is true for rows that belong above
    // it.
    const SidebarOrderKey key = sidebar_order::keyOf(row.conversation);
    KeyedListModel::place(row, [&key](const ConversationTileRow& other) {
        return sidebar_order::before(sidebar_order::keyOf(other.conversation), key);
    });
}

void ConversationRowsModel::setToday(const QDate& today)
{
    if (today == m_today)
        return;
    // The day is stored before the signal because a view may call data() while handling it. Only
    // the time role is named, so the other roles need not be read again.
    m_today = today;
    allRowsChanged({TimeTextRole});
}
