#pragma once

#include <QByteArray>
#include <QJsonObject>
#include <QList>

// Broadcast lists as the fake chat server keeps them.
struct FakeBroadcastState {
    /// Lists as served: {"id", "owner", "title", "members": [...], "member_count"}; "owner"
    /// is never served. Stored values of any kind are served as they are.
    QList<QJsonObject> lists;
    qint64 nextListId = 700;
    /// Accepted sends, their bodies as received (bytes, so the key order shows).
    QList<QByteArray> sends;
    qint64 nextSendId = 1;
};
