#pragma once

#include "core/providers/provider_container.h"
#include "screens/chat/controller/chat_controller.h"

/// One ChatController per conversation id, kept while the container lives. It watches the
/// messages repository (a new repository, after a change of signed-in user, rebuilds it
/// and disposes the old one) and reads the peer of a direct conversation once, when it is
/// built, from the conversation list (`ConversationsRepository::peerFor`): none for a group
/// or a conversation the list does not know (yet), which is then addressed by its id.
extern const ProviderFamily<ChatController, qint64> chatControllerProvider;
