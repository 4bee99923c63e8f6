/*
 * Builds the group endpoints on the HTTP client supplied by `apiClientProvider`.
 */
#include "features/groups/data/groups_providers.h"

#include "data/http/api_client_provider.h"

const Provider<GroupsApi> groupsApiProvider("groupsApiProvider", [](Ref& ref) {
    return std::make_shared<GroupsApi>(ref.watch(apiClientProvider));
});
