/*
 * Supplies a refresh that completes without doing anything, so run is callable before a real one
 * is installed.
 */
#include "data/sync/sidebar_refresh.h"

namespace {

QCoro::Task<> sidebarRefreshNotInstalled()
{
    co_return;
}

} // namespace

const Provider<SidebarRefresh> sidebarRefreshProvider("sidebarRefreshProvider", [](Ref&) {
    return std::make_shared<SidebarRefresh>(SidebarRefresh{&sidebarRefreshNotInstalled});
});
