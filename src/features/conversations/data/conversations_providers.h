#pragma once

#include "core/providers/provider_container.h"
#include "features/conversations/data/sidebar_first_page.h"

/// The sidebar's first rows read ahead over the cache (SidebarFirstPage): start-up starts it
/// when a session is saved, the session's sidebar takes it. The sidebar itself, its streams
/// and the unread-mention set belong to the signed-in user's session scope
/// (services/session/session_providers.h), which builds the sidebar endpoints over its own
/// client.
extern const Provider<SidebarFirstPage> sidebarFirstPageProvider;
