/*
 * Keeps sidebar rows as raw JSON and finds them by a key computed from the row itself at lookup
 * time, so a row whose peer or id is edited is at once found under its new key. Lookups are linear
 * scans in which the first match wins.
 */
#include "support/fake_server/fake_sidebar.h"

#include <QJsonValue>

QString FakeSidebar::targetKeyOf(const QJsonObject& row)
{
    // Going through QVariant lets a numeric id 42 and the text "42" both give "group:42".
    if (row.value(QLatin1StringView("type")).toString() == QLatin1StringView("group"))
        return QStringLiteral("group:") + row.value(QLatin1StringView("conversation_id")).toVariant().toString();
    return QStringLiteral("dm:") + row.value(QLatin1StringView("peer")).toString();
}

QJsonObject* FakeSidebar::rowFor(const QString& target)
{
    for (QJsonObject& row : rows)
        if (targetKeyOf(row) == target)
            return &row;
    return nullptr;
}

FakeSidebar::CustomList* FakeSidebar::customList(qint64 id)
{
    for (CustomList& list : customLists)
        if (list.id == id)
            return &list;
    return nullptr;
}

// The reference points into `rows` and holds only until that list next changes, so further keys
// should be set before another row is added.
QJsonObject& FakeSidebar::addDm(const QString& peer, const QString& title, qint64 lastMsgTs)
{
    QJsonObject row{{"type", "dm"}, {"peer", peer}, {"title", title}, {"unread_count", 0}};
    // Without a positive time the row has no "last_msg_ts" key at all, rather than a zero.
    if (lastMsgTs > 0)
        row.insert(QStringLiteral("last_msg_ts"), lastMsgTs);
    rows.append(row);
    return rows.last();
}

QJsonObject& FakeSidebar::addGroup(qint64 conversationId, const QString& title, qint64 lastMsgTs)
{
    QJsonObject row{{"type", "group"}, {"conversation_id", conversationId}, {"title", title}, {"unread_count", 0}};
    if (lastMsgTs > 0)
        row.insert(QStringLiteral("last_msg_ts"), lastMsgTs);
    rows.append(row);
    return rows.last();
}

qint64 FakeSidebar::addCustomList(const QString& title, const QStringList& items)
{
    const qint64 id = nextCustomListId++;
    customLists.append({id, title, items});
    return id;
}
