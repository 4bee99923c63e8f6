#pragma once

#include "data/local/cached_list_model.h"
#include "features/chat/data/timeline_source.h"

#include <QQmlParserStatus>
#include <QtQml/qqmlregistration.h>

/// The history of one conversation as a window over the cache: row 0 is the newest
/// message (a ListView with `verticalLayoutDirection: ListView.BottomToTop` shows it at
/// the bottom). The newest page is read when the conversation is set; older pages come
/// with `fetchMore` (or `loadOlder()`), read by key, never by offset. Writes to the cache
/// arrive through its change hub as row inserts, moves, `dataChanged` and removals; every
/// statement runs on the database worker.
///
/// Two roles look at the older neighbour (the next row): `startsRun` (no older message, or
/// one from another sender) and `startsDay` (no older message, or one of another local
/// day); a row whose neighbour changes announces them again.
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
        IntegrationPayloadRole,
        ReactionsRole,
        ReplyMissingRole,
        ReplySourceConversationIdRole,
        ForwardedFromDisplayNameRole,
        MessageKeyRole,
        // The preview the server attached to the message's link ("linkPreview"): its JSON
        // map ("url", "title", "description", "site_name", "image"), undefined when none.
        LinkPreviewRole,
        // Roles that also depend on the older neighbour (the next row).
        StartsRunRole,
        StartsDayRole,
    };

    explicit TimelineModel(QObject* parent = nullptr);

    qint64 conversationId() const { return source().conversationId; }
    void setConversationId(qint64 conversationId);

    /// Reads the next older page (nothing when all is read or a page is on its way).
    Q_INVOKABLE void loadOlder() { fetchMore(); }

    /// The message of a row, when it is parsed and kept.
    std::optional<Message> messageAt(int row) const;
    /// The parsed message of a history key (`BubbleKeys::messageKey`), when it is loaded.
    std::optional<Message> messageForKey(const QString& key) const;

    QVariant data(const QModelIndex& index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;
    void classBegin() override {}
    void componentComplete() override;

signals:
    void conversationIdChanged();

protected:
    QVariant itemData(const TimelineItem& item, int role) const override;
    /// Without a conversation there is nothing to read.
    bool showsNothing() const override { return conversationId() == 0; }

private:
    // The neighbour roles of the rows just newer than a change are announced again.
    void announceNeighbourRoles(int first, int last);
};
