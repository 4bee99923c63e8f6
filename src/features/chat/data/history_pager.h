#pragma once

#include "core/time/server_clock.h"

#include <QJsonObject>
#include <QList>
#include <QString>

#include <QCoro/QCoroTask>

#include <functional>
#include <memory>

class AppDatabase;
class DmPeerDirectory;
class MessagesApi;
class StoredMessageEffects;

/// Fetches a conversation's history from the server into the cache: the newest page (by
/// id, or by peer for a direct conversation) and older pages before a message. A page the
/// cache already holds unchanged is not written, so the chat list stays still; a page
/// without a status or a played mark keeps the local ones.
class HistoryPager {
public:
    static constexpr int kNewestPage = 50;
    static constexpr int kOlderPage = 30;

    struct Parts {
        std::shared_ptr<MessagesApi> api;
        std::shared_ptr<AppDatabase> db;
        std::shared_ptr<ServerClock> serverClock;
        DmPeerDirectory* peers = nullptr;
        StoredMessageEffects* effects = nullptr;
        /// True once the owner is disposed: a page that arrives later is not written, and
        /// one written meanwhile has no effects (no media fetched, no acknowledgement).
        std::function<bool()> stopped;
    };

    explicit HistoryPager(Parts parts);

    /// The newest page of a conversation by id. Failures are logged and raised.
    QCoro::Task<> refresh(qint64 conversationId);
    /// The newest page of the direct conversation with a user. Failures are logged and raised.
    QCoro::Task<> refreshByPeer(QString peer);
    /// By peer when the conversation is a known direct one, else by id.
    QCoro::Task<> refreshActive(qint64 conversationId);
    /// The page before `beforeId`; true when a non-empty page was stored. Never fails.
    QCoro::Task<bool> loadOlder(qint64 conversationId, qint64 beforeId);

private:
    bool isStopped() const;
    QCoro::Task<> _insertAll(QList<QJsonObject> page, qint64 conversationId);

    Parts m_parts;
};
