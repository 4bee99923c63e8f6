#include "features/conversations/data/conversations_providers.h"

#include "data/http/api_client_provider.h"
#include "data/local/app_database_provider.h"

const Provider<ConversationsApi> conversationsApiProvider("conversationsApiProvider", [](Ref& ref) {
    return std::make_shared<ConversationsApi>(ref.watch(apiClientProvider));
});

const Provider<SidebarFirstPage> sidebarFirstPageProvider("sidebarFirstPageProvider", [](Ref& ref) {
    return std::make_shared<SidebarFirstPage>(ref.watch(appDatabaseProvider));
});
