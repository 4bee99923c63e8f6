/*
 * Builds the chat controller of a conversation id from the container's services and ties its
 * disposal to the provider's. The repository is watched while the peer is only read, so a change
 * there does not rebuild the controller.
 */
#include "screens/chat/controller/chat_controller_provider.h"

#include "features/chat/data/chat_media_services.h"
#include "features/chat/data/messages_repository_provider.h"
#include "features/conversations/data/conversations_providers.h"
#include "features/conversations/data/conversations_repository.h"
#include "services/session/session_providers.h"
#include "shared/audio/active_audio.h"

const ProviderFamily<ChatController, qint64> chatControllerProvider(
    "chatControllerProvider", [](Ref& ref, const qint64& conversationId) {
        ChatController::Services services;
        services.repository = ref.watch(messagesRepositoryProvider);
        const std::optional<QString> peer = ref.read(conversationsRepositoryProvider)->peerFor(conversationId);
        services.media = createMediaUploadService(ref.container());
        // The voice message that plays, if any, pauses (and stays loaded) for the recording.
        services.pauseAudio = [] { return ActiveAudio::pause(); };
        auto controller = std::make_shared<ChatController>(conversationId, peer, std::move(services));
        // The dispose callback holds no ownership, so it cannot keep the controller alive; if
        // another owner still has it, dispose() releases its media service at this point all the
        // same.
        std::weak_ptr<ChatController> weak = controller;
        ref.onDispose([weak] {
            if (const auto alive = weak.lock())
                alive->dispose();
        });
        return controller;
    });
