#pragma once

#include "screens/conversations/conversation_tile_row.h"

#include <QAbstractListModel>
#include <QDate>
#include <QList>
#include <QtQml/qqmlregistration.h>

#include <optional>

/// The rows of the conversation list (or of the archived screen) as a list model, in
/// sidebar order. Each new list is applied row by row: rows that left are removed, rows
/// that came are inserted (a run of them at once), a row whose place changed is moved and
/// a row whose content changed gets `dataChanged`, so a view keeps its delegates and its
/// scroll position. Only a wholesale reorder resets. A few changed rows are applied
/// without a whole list: `place` and `remove` keep the order with one signal or two.
class ConversationRowsModel : public QAbstractListModel {
    Q_OBJECT
    QML_ANONYMOUS
    Q_PROPERTY(int count READ count NOTIFY countChanged)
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

    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

    int count() const { return int(m_rows.size()); }
    const QList<ConversationTileRow>& rows() const { return m_rows; }
    /// The conversation of a row id, as last applied.
    std::optional<Conversation> conversation(qint64 id) const;

    /// Makes the model show `next`, in its order, with row-level changes.
    void apply(const QList<ConversationTileRow>& next);
    /// Shows this row where the sidebar's order puts it among the others: an insert when
    /// it is new, else one move when its place changed and `dataChanged` when its content
    /// did. The rows must be in sidebar order (as every list of the repository is).
    void place(const ConversationTileRow& row);
    /// Takes the row of this conversation away; nothing when there is none.
    void remove(qint64 conversationId);
    /// The local date the time texts are counted from; a new day redraws every time.
    void setToday(const QDate& today);

signals:
    void countChanged();

private:
    void updateAt(int row, const ConversationTileRow& value);
    int rowOf(qint64 conversationId) const;

    QList<ConversationTileRow> m_rows;
    QDate m_today;
};
