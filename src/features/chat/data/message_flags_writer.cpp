/*
 * Sets the user's marks on cached messages and reports them to the server. A reaction or favourite
 * is read from the cache, changed there, sent, and then either overwritten with the server's
 * answer or put back from the copy read at the start. Both write through writeFlags, which leaves
 * status and time out. The played mark goes one way, cache and then server, with a set of ids in
 * memory against double reports. The favourites list comes straight from the server and touches no
 * row.
 */
#include "features/chat/data/message_flags_writer.h"

#include "core/conversation/dm_conversation_id.h"
#include "core/json/json_read.h"
#include "core/logger/app_logger.h"
#include "data/local/app_database.h"
#include "features/chat/data/dm_peer_directory.h"
#include "features/chat/data/message_cache_map.h"
#include "features/chat/data/message_rules.h"
#include "features/chat/data/messages_api.h"

MessageFlagsWriter::MessageFlagsWriter(Parts parts, SignedInUser user)
    : m_parts(std::move(parts))
    , m_user(std::move(user))
{
}

QCoro::Task<> MessageFlagsWriter::markAudioPlayed(Message message)
{
    // Ids of 0 or less have no server counterpart to report on. These checks need no database, so
    // most calls that have nothing to report end before the first wait.
    if (!message.id || *message.id <= 0 || message.type != MessageType::audio || m_user.isMe(message.sender) ||
        m_playedReported.contains(*message.id) || m_parts.stopped())
        co_return;
    const qint64 id = *message.id;
    bool direct = m_parts.peers->contains(message.conversationId);
    // The directory answers from memory; the sidebar row is read only when it does not know the
    // conversation. A failed read counts as not direct, so nothing is reported.
    if (!direct) {
        try {
            auto readingSidebar = m_parts.db->conversationById(message.conversationId);
            const std::optional<ConversationCacheRow> row = co_await readingSidebar;
            direct = row && row->type == QLatin1String("dm");
        } catch (...) {
            direct = false;
        }
    }
    // Voice messages of groups are never reported as played.
    if (!direct || m_playedReported.contains(id))
        co_return;
    // The set was asked again just above because another call for the same message may have passed
    // during the sidebar read. The id goes in before the next wait, so a second call finds it.
    m_playedReported.insert(id);
    try {
        auto markingPlayed = m_parts.db->markAudioPlayedLocal(id);
        co_await markingPlayed;
        auto reporting = m_parts.api->markPlayed(id);
        co_await reporting;
    } catch (...) {
        // Taking the id out lets a later play try again, whether the cache or the server failed.
        // The failure ends here, in the log.
        m_playedReported.remove(id);
        appLog().d(QStringLiteral("[chat] markPlayed falhou"), std::current_exception());
    }
}

QCoro::Task<std::optional<Message>> MessageFlagsWriter::_currentMessage(qint64 id)
{
    // A failed read and a missing row give the same empty result, on which react and setFavorite
    // stop before asking the server.
    try {
        auto reading = m_parts.db->messageById(id);
        const std::optional<MessageCacheRow> row = co_await reading;
        co_return row ? std::optional<Message>(MessageCacheMap::_rowToDomain(*row)) : std::nullopt;
    } catch (...) {
        appLog().d(QStringLiteral("[chat] messageById(%1) falhou").arg(id), std::current_exception());
    }
    co_return std::nullopt;
}

QCoro::Task<> MessageFlagsWriter::writeFlags(Message message)
{
    MessageWrite write = MessageCacheMap::messageWrite(message);
    // A reaction or a favourite changes neither the delivery status (which a receipt may
    // have raised meanwhile) nor the message's exact time.
    write.status = {};
    write.timestamp = {};
    // Returns normally without writing, so after a stop the confirming and restoring writes are
    // skipped as well.
    if (m_parts.stopped())
        co_return; // the engine stopped while the server answered: its session is over
    auto writing = m_parts.db->insertMessage(write);
    co_await writing;
}

QCoro::Task<> MessageFlagsWriter::react(qint64 messageId, QString emoji)
{
    auto reading = _currentMessage(messageId);
    const std::optional<Message> current = co_await reading;
    if (!current)
        co_return;
    // With "A" stored, choosing "A" gives "" (remove) and choosing "B" gives "B" (replace).
    const QString newReaction = emoji == current->myReaction.value_or(QString()) ? QString() : emoji;
    // Cleared only after the confirmed write completes, so an exception, a reply without success
    // and a failed confirming write all lead to the restore below.
    bool restore = true;
    std::exception_ptr failure;
    try {
        auto showing = writeFlags(MessageRules::_applyReactionLocally(*current, newReaction));
        co_await showing;
        auto asking = m_parts.api->react(messageId, newReaction);
        const QJsonObject reply = co_await asking;
        if (reply.value(QLatin1StringView("success")).toBool()) {
            // Built on the copy read at the start, not on the local guess: reaction and counts are
            // then the server's own.
            Message confirmed = *current;
            confirmed.myReaction = JsonRead::textOrEmpty(reply.value(QLatin1StringView("my_reaction")));
            confirmed.reactions = Message::parseReactions(reply.value(QLatin1StringView("reactions")));
            auto confirming = writeFlags(confirmed);
            co_await confirming;
            restore = false;
        }
    } catch (...) {
        // A coroutine cannot await inside a catch handler, so the failure is kept and handled
        // after it.
        failure = std::current_exception();
    }
    if (failure)
        appLog().w(QStringLiteral("Falha ao reagir"), failure);
    if (restore) {
        try {
            auto restoring = writeFlags(*current);
            co_await restoring;
        } catch (...) {
            appLog().w(QStringLiteral("Falha ao reagir"), std::current_exception());
        }
    }
}

QCoro::Task<> MessageFlagsWriter::setFavorite(qint64 messageId, bool favorite)
{
    auto reading = _currentMessage(messageId);
    const std::optional<Message> current = co_await reading;
    if (!current)
        co_return;
    std::exception_ptr failure;
    bool restore = true;
    try {
        // When the flag already has the wanted value there is nothing to show, but the server is
        // still asked and its answer stored.
        if (favorite != current->isFavorite) {
            Message wanted = *current;
            wanted.isFavorite = favorite;
            auto showing = writeFlags(wanted);
            co_await showing;
        }
        auto asking = m_parts.api->favorite(messageId, favorite);
        const QJsonObject reply = co_await asking;
        if (reply.value(QLatin1StringView("success")).toBool()) {
            const QJsonValue favorited = reply.value(QLatin1StringView("favorited"));
            Message confirmed = *current;
            // Accepts true, 1 or "true"; any other value, or none, is stored as not a favourite.
            confirmed.isFavorite = (favorited.isBool() && favorited.toBool()) ||
                                   (favorited.isDouble() && favorited.toDouble() == 1) ||
                                   (favorited.isString() && favorited.toString() == QLatin1String("true"));
            auto confirming = writeFlags(confirmed);
            co_await confirming;
            restore = false;
        }
    } catch (...) {
        failure = std::current_exception();
    }
    if (failure)
        appLog().w(QStringLiteral("Falha ao favoritar"), failure);
    if (restore) {
        auto restoring = writeFlags(*current);
        co_await restoring;
    }
    if (failure)
        std::rethrow_exception(failure);
}

QCoro::Task<QList<Message>> MessageFlagsWriter::favorites(std::optional<qint64> conversationId, std::optional<QString> peer)
{
    // A non-empty peer decides the conversation id and wins over conversationId; with neither, the
    // id is 0.
    const bool byPeer = peer && !peer->isEmpty();
    auto fetching = m_parts.api->favoriteList(conversationId, peer);
    const QList<QJsonObject> list = co_await fetching;
    const qint64 target = byPeer ? dmConversationId(*peer) : conversationId.value_or(0);
    QList<Message> out;
    out.reserve(list.size());
    for (const QJsonObject& raw : list) {
        Message message = MessageRules::_rawToDomain(raw, target, m_parts.serverClock->agora());
        message.isFavorite = true;
        out.append(std::move(message));
    }
    co_return out;
}
