/*
 * Builds the sidebar's read-ahead over the database it gets by watching appDatabaseProvider.
 */
#include "features/conversations/data/conversations_providers.h"

#include "data/local/app_database_provider.h"

const Provider<SidebarFirstPage> sidebarFirstPageProvider("sidebarFirstPageProvider", [](Ref& ref) {
    return std::make_shared<SidebarFirstPage>(ref.watch(appDatabaseProvider));
});
