/*
 * Wires the voice chain to the playback service, the cache, the downloader and the messages
 * engine. The player is fixed when the chain is built; the other services are looked up through
 * the container on each call, so a chain that lives across sign-ins reaches the current user's
 * objects.
 */
#include "services/session/voice_chain_provider.h"

#include "core/async/detached.h"
#include "data/local/app_database_provider.h"
#include "data/media/providers.h"
#include "features/auth/data/auth_providers.h"
#include "features/chat/data/message_cache_map.h"
#include "services/session/session_providers.h"
#include "shared/audio/audio_playback_service_provider.h"

namespace {

// Yields the finished message followed by its successor, the finished one alone when it is the
// last, or an empty list when the id is not in the cache. The database pointer is taken by value
// so that the coroutine holds it across its suspensions.
QCoro::Task<QList<Message>> voiceChainMessagesFrom(std::shared_ptr<AppDatabase> db, qint64 id)
{
    auto readingFinished = db->messageById(id);
    const std::optional<MessageCacheRow> finished = co_await readingFinished;
    if (!finished)
        co_return QList<Message>{};
    // The message right after it in the conversation's (timestamp, id) order.
    const qint64 conversationId = finished->conversationId;
    const qint64 timestamp = finished->timestamp;
    const qint64 finishedId = finished->id;
    // The id breaks ties between equal timestamps: after (1000, 7) comes (1000, 9), even if (1001,
    // 8) exists.
    auto readingNext = db->read([conversationId, timestamp, finishedId](CacheOperations& ops) {
        return ops.messages().nextInConversation(conversationId, timestamp, finishedId);
    });
    const std::optional<MessageCacheRow> next = co_await readingNext;
    QList<Message> messages{MessageCacheMap::_rowToDomain(*finished)};
    if (next)
        messages.append(MessageCacheMap::_rowToDomain(*next));
    co_return messages;
}

} // namespace

const Provider<VoiceChain> voiceChainProvider("voiceChainProvider", [](Ref& ref) {
    // The callbacks run long after this factory has returned, so they capture the container and
    // not ref. The container has to outlive the chain's use of them.
    ProviderContainer* container = &ref.container();
    VoiceChain::Services services;
    services.player = ref.read(audioPlaybackServiceProvider);
    services.messagesFrom = [container](qint64 id) {
        return voiceChainMessagesFrom(container->read(appDatabaseProvider), id);
    };
    services.localAudio = [container](qint64 id, const QString& extension) {
        return container->read(mediaDownloaderProvider)->localAudioPathIfExists(id, extension);
    };
    services.fetchAudio = [container](QString extension, qint64 id) {
        return container->read(mediaDownloaderProvider)->ensureLocalAudio(std::move(extension), id);
    };
    services.markPlayed = [container](const Message& message) {
        // Playback does not wait for the mark, and a failure only leaves a debug line. The message
        // is captured by copy because the caller's reference may be gone before the task ends.
        detached([container, message] { return container->read(messagesRepositoryProvider)->markAudioPlayed(message); },
                 FailureLine::debug(QStringLiteral("[voz] markAudioPlayed falhou")));
    };
    services.me = [container] { return *container->read(currentUsernameProvider); };
    auto chain = std::make_shared<VoiceChain>(std::move(services));
    ref.onDispose([c = chain.get()] { c->dispose(); });
    return chain;
});
