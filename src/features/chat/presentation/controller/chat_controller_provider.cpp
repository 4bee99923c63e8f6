#include "features/chat/presentation/controller/chat_controller_provider.h"

#include "features/chat/data/chat_media_services.h"
#include "features/chat/data/messages_repository_provider.h"
#include "shared/audio/audio_playback_service_provider.h"

const Provider<ChatPeerSource> chatPeerSourceProvider("chatPeerSourceProvider", [](Ref&) {
    return std::make_shared<ChatPeerSource>(
        ChatPeerSource{[](qint64) -> std::optional<QString> { return std::nullopt; }});
});

namespace {

QCoro::Task<> pauseVoicePlayback(std::weak_ptr<AudioPlaybackService> weak)
{
    const std::shared_ptr<AudioPlaybackService> player = weak.lock();
    if (!player)
        co_return;
    auto pausing = player->parar();
    co_await pausing;
}

} // namespace

const ProviderFamily<ChatController, qint64> chatControllerProvider(
    "chatControllerProvider", [](Ref& ref, const qint64& conversationId) {
        ChatController::Services services;
        services.repository = ref.watch(messagesRepositoryProvider);
        const std::shared_ptr<ChatPeerSource> peers = ref.read(chatPeerSourceProvider);
        const std::optional<QString> peer = peers->peerFor ? peers->peerFor(conversationId) : std::nullopt;
        services.media = createMediaUploadService(ref.container());
        std::weak_ptr<AudioPlaybackService> player = ref.read(audioPlaybackServiceProvider);
        services.pauseAudio = [player] { return pauseVoicePlayback(player); };
        auto controller = std::make_shared<ChatController>(conversationId, peer, std::move(services));
        std::weak_ptr<ChatController> weak = controller;
        ref.onDispose([weak] {
            if (const auto alive = weak.lock())
                alive->dispose();
        });
        return controller;
    });
