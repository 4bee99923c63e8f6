#pragma once

#include "core/providers/async_value.h"
#include "core/providers/provider_container.h"
#include "features/calls/data/calls_repository.h"
#include "features/calls/data/mesh_webrtc_call_service.h"
#include "features/chat/data/messages_repository.h"
#include "features/contacts/data/contact_list_stream.h"
#include "features/contacts/data/contacts_repository.h"
#include "features/conversations/data/active_custom_list_id_stream.h"
#include "features/conversations/data/conversations_repository.h"
#include "features/conversations/data/conversations_stream.h"
#include "features/conversations/data/custom_lists_stream.h"
#include "features/conversations/data/unread_mention_conversation_ids.h"
#include "features/groups/data/create_group_draft_notifier.h"
#include "features/groups/data/groups_repository.h"
#include "features/share/data/share_send_service.h"

#include <QList>
#include <QString>

// The signed-in user's objects, each a thin read of the session scope
// (sessionScopeProvider): they are rebuilt together when the user changes, and what is
// derived from one of them (a stream, a list, a server read) with it.

/// The messages engine of the signed-in user. Build one by hand with
/// `MessagesRepository::create`. The outbox, being rows of the cache, outlives it and is
/// drained by the next one.
extern const Provider<MessagesRepository> messagesRepositoryProvider;

/// The live message list of one conversation, from the current engine.
extern const ProviderFamily<MessagesWatch, qint64> messagesStreamProvider;

/// The sidebar of the signed-in user (the user name is "" when nobody is signed in).
extern const Provider<ConversationsRepository> conversationsRepositoryProvider;

/// The live sidebar of the current repository; each new listener starts a refresh.
extern const Provider<ConversationsStream> conversationsStreamProvider;

/// The active custom list id of the current repository.
extern const Provider<ActiveCustomListIdStream> activeCustomListIdProvider;

/// The custom lists of the current repository, with their counts.
extern const Provider<CustomListsStream> customListsStreamProvider;

/// The conversations with an unread mention of the signed-in user.
extern const Provider<UnreadMentionConversationIds> unreadMentionConversationIdsProvider;

/// The contacts repository of the signed-in user (their received requests go with them).
extern const Provider<ContactsRepository> contactsRepositoryProvider;

/// The accepted contacts of the cache, live.
extern const Provider<ContactListStream> acceptedContactsProvider;

/// The received contact requests, live.
extern const Provider<ContactListStream> pendingIncomingContactsProvider;

/// The requests the user sent, asked of the server at every build; a failure is the
/// error state. Rebuilt with the session; a screen invalidates it to ask again.
extern const Provider<AsyncValue<QList<Contact>>> pendingSentContactsProvider;

/// The contacts screen's list: with a blank search text the accepted contacts (following
/// them as they change), otherwise the server's search for the trimmed text, whose Err text
/// is the error state. Rebuilt whenever the search text or the session changes.
extern const Provider<AsyncValue<QList<Contact>>> contactsSearchResultProvider;

/// The calls repository of the signed-in user; each build starts with no recording flags.
extern const Provider<CallsRepository> callsRepositoryProvider;

/// The call history by contact user name (the empty name: every call), loaded when the first
/// screen leases it. A value stays while leased, until invalidated or until the session
/// changes; an Err text is its error state. The last lease's end disposes it.
extern const LeasedProviderFamily<AsyncValue<QList<CallHistoryEntry>>, QString> callHistoryProvider;

/// The call engine of the signed-in user; the session's end hangs up its call.
extern const Provider<MeshWebrtcCallService> meshCallEngineProvider;

/// The groups repository of the signed-in user: what it learns from the server after their
/// session ended is not written.
extern const Provider<GroupsRepository> groupsRepositoryProvider;

/// A group by conversation id, loaded when the first screen leases it and kept while leased,
/// until invalidated (the group screens do after every change) or until the session
/// changes; an Err text is its error state. The last lease's end disposes it.
extern const LeasedProviderFamily<AsyncValue<Group>, qint64> groupProvider;

/// The create-group wizard's draft, kept while the signed-in user stays the same (another
/// user starts with an empty draft).
extern const Provider<CreateGroupDraftNotifier> createGroupDraftProvider;

/// One share service over the signed-in user's messages engine and their session's HTTP client.
extern const Provider<ShareSendService> shareSendServiceProvider;

class ContactNames;
class QObject;

/// A ContactNames over the signed-in user's accepted contacts and the device's nicknames;
/// a part that cannot be had is logged and left out. For a screen's factory.
ContactNames* contactNamesFor(ProviderContainer& container, QObject* parent);
