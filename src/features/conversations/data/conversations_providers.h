#pragma once

#include "core/providers/provider_container.h"
#include "features/conversations/data/active_custom_list_id_stream.h"
#include "features/conversations/data/conversations_api.h"
#include "features/conversations/data/conversations_repository.h"
#include "features/conversations/data/conversations_session.h"
#include "features/conversations/data/conversations_stream.h"
#include "features/conversations/data/custom_lists_stream.h"
#include "features/conversations/data/unread_mention_conversation_ids.h"

/// The sidebar endpoints over the shared HTTP client.
extern const Provider<ConversationsApi> conversationsApiProvider;

/// The session as the sidebar sees it: follows the session controller's state and
/// signed-in user name. Tests override it to drive the sidebar without signing in.
extern const Provider<ConversationsSession> conversationsSessionProvider;

/// One repository per session state: rebuilt (and the old one disposed) whenever the
/// session's state changes, with the signed-in user's name or "".
extern const Provider<ConversationsRepository> conversationsRepositoryProvider;

/// The live sidebar of the current repository; each new listener starts a refresh.
extern const Provider<ConversationsStream> conversationsStreamProvider;

/// The active custom list id of the current repository.
extern const Provider<ActiveCustomListIdStream> activeCustomListIdProvider;

/// The custom lists of the current repository, with their counts.
extern const Provider<CustomListsStream> customListsStreamProvider;

/// The conversations with an unread mention of the signed-in user; rebuilt when the
/// signed-in user name changes.
extern const Provider<UnreadMentionConversationIds> unreadMentionConversationIdsProvider;
