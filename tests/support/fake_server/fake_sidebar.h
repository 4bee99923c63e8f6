#pragma once

#include <QJsonObject>
#include <QList>
#include <QString>
#include <QStringList>

// The signed-in user's sidebar as the fake chat server keeps it.
struct FakeSidebar {
    struct CustomList {
        qint64 id = 0;
        QString title;
        QStringList items; // target keys
    };

    /// Conversation rows exactly as "/api/conversations.php" sends them: "type" ("group" or
    /// "dm"), "conversation_id" (groups), "peer" (direct conversations), "title", the last
    /// message, "unread_count" and the flags. A row goes to "archived_dms" or
    /// "archived_groups" when its "is_archived" is set.
    QList<QJsonObject> rows;
    QList<CustomList> customLists;
    qint64 nextCustomListId = 1;

    /// "group:<conversation_id>" for a group row, "dm:<peer>" for any other.
    static QString targetKeyOf(const QJsonObject& row);
    /// The row a target key addresses; nullptr when there is none.
    QJsonObject* rowFor(const QString& target);
    CustomList* customList(qint64 id);

    /// Adds a direct conversation row and gives it for further keys.
    QJsonObject& addDm(const QString& peer, const QString& title, qint64 lastMsgTs = 0);
    /// Adds a group row and gives it for further keys.
    QJsonObject& addGroup(qint64 conversationId, const QString& title, qint64 lastMsgTs = 0);
    /// Adds a custom list and gives its id.
    qint64 addCustomList(const QString& title, const QStringList& items = {});
};
