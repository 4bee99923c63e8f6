#pragma once

#include "data/local/app_database_provider.h"
#include "features/auth/data/auth_providers.h"
#include "features/chat/data/messages_repository_provider.h"
#include "features/contacts/data/contacts_providers.h"
#include "platform/storage/key_value_store_provider.h"
#include "screens/chat/controller/chat_controller_provider.h"
#include "services/session/session_providers.h"
#include "services/ws/ws_event_router.h"
#include "services/ws/ws_event_router_provider.h"

#include "chat_controller_rig.h"

// The providers the chat screen reads, as a signed-in "eu" has them: the rig's controller,
// repository, cache and conversation list (its sidebar loaded first, as the conversation list
// does before a chat opens), the event router, the device's settings and the accepted
// contacts. Answers the contacts repository made for the screen; the caller disposes it.
inline std::shared_ptr<ContactsRepository> wireChatScreen(ProviderContainer& c, ChatControllerRig& rig,
                                                          std::shared_ptr<WsEventRouter> router,
                                                          std::shared_ptr<KeyValueStore> settings,
                                                          std::shared_ptr<ContactListStream> accepted)
{
    rig.rig.wire(c); // the clock, the folders and a cookie jar over them
    // The server answers for "eu" too: a 401 would end the screen's session, and with it
    // the client its requests go through.
    rig.rig.server->state().actingUser = QStringLiteral("eu");
    c.overrideWithValue(chatControllerProvider(ChatControllerRig::kGroup), rig.controller);
    c.overrideWithValue(messagesRepositoryProvider, rig.repo);
    c.overrideWithValue(appDatabaseProvider, rig.db);
    c.overrideWithValue(currentUsernameProvider, std::make_shared<QString>(QStringLiteral("eu")));
    rig.refreshConversations();
    c.overrideWithValue(conversationsRepositoryProvider, rig.conversations);
    c.overrideWithValue(wsEventRouterProvider, std::move(router));
    c.overrideWithValue<KeyValueStore>(keyValueStoreProvider, std::move(settings));
    c.overrideWithValue(acceptedContactsProvider, std::move(accepted));
    auto contacts = std::make_shared<ContactsRepository>(rig.rig.container->read(contactsApiProvider), rig.db);
    c.overrideWithValue(contactsRepositoryProvider, contacts);
    return contacts;
}
