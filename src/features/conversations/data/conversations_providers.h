#pragma once

#include "core/providers/provider_container.h"
#include "features/conversations/data/conversations_api.h"
#include "features/conversations/data/sidebar_first_page.h"

/// The sidebar endpoints over the session's HTTP client. The sidebar itself, its streams and
/// the unread-mention set belong to the signed-in user's session scope
/// (services/session/session_providers.h).
extern const Provider<ConversationsApi> conversationsApiProvider;

/// The sidebar's first rows read ahead over the cache (SidebarFirstPage): start-up starts it
/// when a session is saved, the session's sidebar takes it.
extern const Provider<SidebarFirstPage> sidebarFirstPageProvider;
