#include "screens/chat/controller/chat_controller_provider.h"

#include "features/chat/data/chat_media_services.h"
#include "features/chat/data/messages_repository_provider.h"
#include "shared/audio/active_audio.h"

const Provider<ChatPeerSource> chatPeerSourceProvider("chatPeerSourceProvider", [](Ref&) {
    return std::make_shared<ChatPeerSource>(
        ChatPeerSource{[](qint64) -> std::optional<QString> { return std::nullopt; }});
});

const ProviderFamily<ChatController, qint64> chatControllerProvider(
    "chatControllerProvider", [](Ref& ref, const qint64& conversationId) {
        ChatController::Services services;
        services.repository = ref.watch(messagesRepositoryProvider);
        const std::shared_ptr<ChatPeerSource> peers = ref.read(chatPeerSourceProvider);
        const std::optional<QString> peer = peers->peerFor ? peers->peerFor(conversationId) : std::nullopt;
        services.media = createMediaUploadService(ref.container());
        // The voice message that plays, if any, pauses (and stays loaded) for the recording.
        services.pauseAudio = [] { return ActiveAudio::pause(); };
        auto controller = std::make_shared<ChatController>(conversationId, peer, std::move(services));
        std::weak_ptr<ChatController> weak = controller;
        ref.onDispose([weak] {
            if (const auto alive = weak.lock())
                alive->dispose();
        });
        return controller;
    });
