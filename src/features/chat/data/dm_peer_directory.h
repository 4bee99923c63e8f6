#pragma once

#include "features/chat/data/signed_in_user.h"

#include <QHash>
#include <QString>

#include <QCoro/QCoroTask>

#include <memory>
#include <optional>

class AppDatabase;

/// Who the other person of a direct conversation is, by conversation id: learnt from sends,
/// events and refreshes, else looked up in the cache (the sidebar row, the messages, the
/// contacts). Forgets everything when its engine is disposed and learns nothing after.
class DmPeerDirectory {
public:
    DmPeerDirectory(std::shared_ptr<AppDatabase> db, SignedInUser user);

    /// Records the peer of a direct conversation (nothing once forgotten).
    void remember(qint64 conversationId, const QString& peer);
    /// The peer recorded for the conversation, or "".
    QString known(qint64 conversationId) const { return m_peers.value(conversationId); }
    bool contains(qint64 conversationId) const { return m_peers.contains(conversationId); }

    /// The peer of a direct conversation, or none (a group, or nothing known).
    QCoro::Task<std::optional<QString>> resolve(qint64 conversationId);

    /// Forgets every peer; later ones are not recorded.
    void forget();

private:
    std::shared_ptr<AppDatabase> m_db;
    SignedInUser m_user;
    QHash<qint64, QString> m_peers;
    bool m_forgotten = false;
};
