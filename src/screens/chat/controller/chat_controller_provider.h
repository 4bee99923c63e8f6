#pragma once

#include "core/providers/provider_container.h"
#include "screens/chat/controller/chat_controller.h"

#include <QString>

#include <functional>
#include <optional>

/// Who the other person of a direct conversation is, as the conversation list remembers
/// it: none for a group or a conversation not known (yet). The list sits above the chat,
/// so start-up installs the real lookup (an override of chatPeerSourceProvider); without
/// it no peer is known and every conversation is addressed by its id.
struct ChatPeerSource {
    std::function<std::optional<QString>(qint64 conversationId)> peerFor;
};

extern const Provider<ChatPeerSource> chatPeerSourceProvider;

/// One ChatController per conversation id, kept while the container lives. It watches the
/// messages repository (a new repository, after a change of signed-in user, rebuilds it
/// and disposes the old one) and reads the peer once, when it is built.
extern const ProviderFamily<ChatController, qint64> chatControllerProvider;
