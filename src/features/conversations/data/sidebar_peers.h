#pragma once

#include "features/chat/data/dm_peer_directory.h"

#include <QString>

#include <QCoro/QCoroTask>

#include <memory>
#include <optional>

class AppDatabase;

/// The peers of the sidebar's direct conversations, by conversation id: learnt from the
/// sidebar's rows, else looked up in the cache like every other direct conversation's peer
/// (DmPeerDirectory: the sidebar row, the messages, the contacts). A peer once known stays
/// known for the life of the session.
///
/// A lookup under way uses this object after it waits: its owner outlives it.
class SidebarPeers {
public:
    /// `me` is the signed-in user's name, empty when nobody is signed in.
    SidebarPeers(std::shared_ptr<AppDatabase> db, QString me);

    void remember(qint64 conversationId, const QString& peer) { m_directory.remember(conversationId, peer); }
    /// The remembered peer (no lookup).
    std::optional<QString> peerFor(qint64 conversationId) const;

    /// The peer of a direct conversation, remembered once found; none for a group or when
    /// nothing is known. A failure of the cache is logged at debug level and gives none.
    QCoro::Task<std::optional<QString>> resolve(qint64 conversationId);

private:
    DmPeerDirectory m_directory;
};
