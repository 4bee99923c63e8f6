#include "features/conversations/data/conversations_providers.h"

#include "data/local/app_database_provider.h"
#include "data/session/session_api_client_provider.h"

const Provider<ConversationsApi> conversationsApiProvider("conversationsApiProvider", [](Ref& ref) {
    return std::make_shared<ConversationsApi>(ref.watch(sessionApiClientProvider));
});

const Provider<SidebarFirstPage> sidebarFirstPageProvider("sidebarFirstPageProvider", [](Ref& ref) {
    return std::make_shared<SidebarFirstPage>(ref.watch(appDatabaseProvider));
});
