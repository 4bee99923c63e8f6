/*
 * Answers the chat's question about a conversation's peer from the conversations repository.
 */
#include "app/chat_peer_source_override.h"

#include "screens/chat/controller/chat_controller_provider.h"
#include "features/conversations/data/conversations_providers.h"
#include "features/conversations/data/conversations_repository.h"

void installChatPeerSource(ProviderContainer& container)
{
    container.overrideWithFactory(chatPeerSourceProvider, [](Ref& ref) {
        // Held weakly, so the peer source does not keep the repository alive; once it is gone the
        // answer is nullopt.
        std::weak_ptr<ConversationsRepository> conversations = ref.watch(conversationsRepositoryProvider);
        return std::make_shared<ChatPeerSource>(ChatPeerSource{[conversations](qint64 id) -> std::optional<QString> {
            const auto repository = conversations.lock();
            return repository ? repository->peerFor(id) : std::nullopt;
        }});
    });
}
