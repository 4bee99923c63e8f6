#pragma once

#include "screens/conversations/conversation_tile_row.h"
#include "shared/models/keyed_list_model.h"

#include <QDate>
#include <QList>
#include <QtQml/qqmlregistration.h>

#include <optional>

/// The rows of the conversation list (or of the archived screen) as a keyed list in
/// sidebar order, keyed by conversation id. A whole new list is applied row by row
/// (`apply`); a few changed rows are applied without one: `place` and `remove` keep the
/// order with one signal or two. The time text is worked out only for a row a view asks
/// for, counted from `setToday`.
class ConversationRowsModel : public KeyedListModel<ConversationTileRow, qint64> {
    Q_OBJECT
    QML_ANONYMOUS
public:
    enum Role {
        IdRole = Qt::UserRole + 1,
        NameRole,
        AvatarNameRole,
        AvatarUrlRole,
        PreviewRole,
        TimeTextRole,
        HasTimeRole,
        UnreadRole,
        BadgeKindRole, // "none", "mention", "dot", "count"
        BadgeTextRole,
        PinnedRole,
        MutedRole,
        ArchivedRole,
        PeerRole,
    };

    explicit ConversationRowsModel(QObject* parent = nullptr);

    QVariant data(const QModelIndex& index, int role) const override;

    /// The conversation of a row id, as last applied.
    std::optional<Conversation> conversation(qint64 id) const;

    /// Makes the model show `next`, in its order, with row-level changes.
    void apply(const QList<ConversationTileRow>& next) { setRows(next); }
    /// Shows this row where the sidebar's order puts it among the others. The rows must be
    /// in sidebar order (as every list of the repository is).
    void place(const ConversationTileRow& row);
    /// Takes the row of this conversation away; nothing when there is none.
    void remove(qint64 conversationId) { removeKey(conversationId); }
    /// The local date the time texts are counted from; a new day redraws every time.
    void setToday(const QDate& today);

private:
    QDate m_today;
};
