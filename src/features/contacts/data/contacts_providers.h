#pragma once

#include "core/providers/async_value.h"
#include "core/providers/provider_container.h"
#include "features/contacts/data/contact_list_stream.h"
#include "features/contacts/data/contact_nicknames_notifier.h"
#include "features/contacts/data/contacts_api.h"
#include "features/contacts/data/contacts_repository.h"
#include "features/contacts/data/contacts_search_query.h"

#include <QList>
#include <QString>

#include <optional>

/// The contacts endpoint over the shared HTTP client.
extern const Provider<ContactsApi> contactsApiProvider;

/// The contacts repository over the API and the cache. It lives as long as those two; a
/// change of session empties its received requests (see ContactsRepository).
extern const Provider<ContactsRepository> contactsRepositoryProvider;

/// The accepted contacts of the cache, live.
extern const Provider<ContactListStream> acceptedContactsProvider;

/// The received contact requests, live.
extern const Provider<ContactListStream> pendingIncomingContactsProvider;

/// The requests the user sent, asked of the server at every build; a failure is the
/// error state. Rebuilt when the session changes; a screen invalidates it to ask again.
extern const Provider<AsyncValue<QList<Contact>>> pendingSentContactsProvider;

/// The search text of the contacts screen.
extern const Provider<ContactsSearchQuery> contactsSearchQueryProvider;

/// The contacts screen's list: with a blank search text the accepted contacts (following
/// them as they change), otherwise the server's search for the trimmed text, whose Err text
/// is the error state. Rebuilt whenever the search text or the session changes.
extern const Provider<AsyncValue<QList<Contact>>> contactsSearchResultProvider;

/// The device-local nicknames.
extern const Provider<ContactNicknamesNotifier> contactNicknamesProvider;

/// The name that replaces the server's name of a user (by user name, any letter case):
/// the nickname's display override; nothing while the map loads or when it failed.
/// Rebuilt whenever the map changes.
extern const ProviderFamily<std::optional<QString>, QString> nicknameDisplayProvider;
