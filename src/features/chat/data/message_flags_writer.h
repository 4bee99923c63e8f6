#pragma once

#include "core/time/server_clock.h"
#include "features/chat/data/signed_in_user.h"
#include "features/chat/domain/message.h"

#include <QList>
#include <QSet>
#include <QString>

#include <QCoro/QCoroTask>

#include <functional>
#include <memory>
#include <optional>

class AppDatabase;
class DmPeerDirectory;
class MessagesApi;

/// The user's marks on messages: reactions and favourites (shown at once, confirmed by the
/// server or put back as they were) and the played mark of voice messages of direct
/// conversations (reported once per message). A mark never changes a row's delivery status
/// nor its exact time.
class MessageFlagsWriter {
public:
    struct Parts {
        std::shared_ptr<MessagesApi> api;
        std::shared_ptr<AppDatabase> db;
        std::shared_ptr<ServerClock> serverClock;
        DmPeerDirectory* peers = nullptr;
        /// True once the owner is disposed: nothing more is reported as played.
        std::function<bool()> stopped;
    };

    MessageFlagsWriter(Parts parts, SignedInUser user);

    /// Reports a voice message of a direct conversation as played, once per message.
    QCoro::Task<> markAudioPlayed(Message message);
    /// Toggles the user's reaction: the same emoji again removes it. Never fails.
    QCoro::Task<> react(qint64 messageId, QString emoji);
    /// Marks or unmarks a favourite; put back and raised on failure.
    QCoro::Task<> setFavorite(qint64 messageId, bool favorite);
    /// The user's favourites of a direct conversation (by peer) or group (by id), not stored.
    QCoro::Task<QList<Message>> favorites(std::optional<qint64> conversationId, std::optional<QString> peer);

    /// Forgets which messages were reported as played.
    void dispose() { m_playedReported.clear(); }

private:
    QCoro::Task<std::optional<Message>> _currentMessage(qint64 id);
    QCoro::Task<> writeFlags(Message message);

    Parts m_parts;
    SignedInUser m_user;
    QSet<qint64> m_playedReported;
};
