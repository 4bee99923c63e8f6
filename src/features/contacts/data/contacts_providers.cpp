/*
 * Wires the contacts objects together: each provider builds its object from those it watches
 * through `ref`, and the nickname lookup by user name rests on the shared notifier.
 */
#include "features/contacts/data/contacts_providers.h"

#include "data/session/session_api_client_provider.h"
#include "data/storage/secure_storage_service.h"

const Provider<ContactsApi> contactsApiProvider("contactsApiProvider", [](Ref& ref) {
    return std::make_shared<ContactsApi>(ref.watch(sessionApiClientProvider));
});

const Provider<ContactsSearchQuery> contactsSearchQueryProvider("contactsSearchQueryProvider",
                                                                [](Ref&) { return std::make_shared<ContactsSearchQuery>(); });

const Provider<ContactNicknamesNotifier> contactNicknamesProvider("contactNicknamesProvider", [](Ref& ref) {
    auto notifier = std::make_shared<ContactNicknamesNotifier>(ref.watch(secureStorageServiceProvider));
    // Must follow `make_shared`, since loading takes a weak reference to the notifier; the
    // provider returns while the load is still running.
    notifier->build();
    return notifier;
});

const ProviderFamily<std::optional<QString>, QString> nicknameDisplayProvider(
    "nicknameDisplayProvider", [](Ref& ref, const QString& username) {
        auto notifier = ref.watch(contactNicknamesProvider);
        ref.invalidateOn(notifier.get(), &ContactNicknamesNotifier::changed);
        // The pointer is never null: a user without a listed nickname gets a pointer to an empty
        // optional.
        return std::make_shared<std::optional<QString>>(notifier->listedNickname(username));
    });
