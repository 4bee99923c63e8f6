#pragma once

#include "core/providers/provider_container.h"
#include "features/contacts/data/contact_nicknames_notifier.h"
#include "features/contacts/data/contacts_api.h"
#include "features/contacts/data/contacts_search_query.h"

#include <QList>
#include <QString>

#include <optional>

/// The contacts endpoint over the session's HTTP client. The signed-in user's repository and
/// lists are in services/session/session_providers.h.
extern const Provider<ContactsApi> contactsApiProvider;

/// The search text of the contacts screen.
extern const Provider<ContactsSearchQuery> contactsSearchQueryProvider;

/// The device-local nicknames.
extern const Provider<ContactNicknamesNotifier> contactNicknamesProvider;

/// The name that replaces the server's name of a user (by user name, any letter case):
/// the nickname's display override; nothing while the map loads or when it failed.
/// Rebuilt whenever the map changes.
extern const ProviderFamily<std::optional<QString>, QString> nicknameDisplayProvider;
