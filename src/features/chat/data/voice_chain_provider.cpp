#include "features/chat/data/voice_chain_provider.h"

#include "core/async/detached.h"
#include "data/local/app_database_provider.h"
#include "data/local/stores/messages_store.h"
#include "data/media/providers.h"
#include "features/auth/data/auth_providers.h"
#include "features/chat/data/message_cache_map.h"
#include "features/chat/data/messages_repository_provider.h"
#include "shared/audio/audio_playback_service_provider.h"

namespace {

QCoro::Task<QList<Message>> voiceChainMessagesFrom(std::shared_ptr<AppDatabase> db, qint64 id)
{
    auto reading = db->read([id](CacheOperations& ops) -> QList<MessageCacheRow> {
        const std::optional<MessageCacheRow> finished = ops.messages().byId(id);
        if (!finished)
            return {};
        return ops.messages().pageFrom(finished->conversationId, MessagePageKey{finished->timestamp, finished->id}, 2);
    });
    const QList<MessageCacheRow> rows = co_await reading;
    QList<Message> messages;
    messages.reserve(rows.size());
    for (const MessageCacheRow& row : rows)
        messages.append(MessageCacheMap::_rowToDomain(row));
    co_return messages;
}

} // namespace

const Provider<VoiceChain> voiceChainProvider("voiceChainProvider", [](Ref& ref) {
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
        detached([container, message] { return container->read(messagesRepositoryProvider)->markAudioPlayed(message); },
                 FailureLine::debug(QStringLiteral("[voz] markAudioPlayed falhou")));
    };
    services.me = [container] { return *container->read(currentUsernameProvider); };
    auto chain = std::make_shared<VoiceChain>(std::move(services));
    ref.onDispose([c = chain.get()] { c->dispose(); });
    return chain;
});
