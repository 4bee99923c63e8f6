/*
 * Replaces the sidebar refresh with one that looks up the conversations repository at each call,
 * so it serves whoever is signed in then.
 */
#include "app/sidebar_refresh_override.h"

#include "data/sync/sidebar_refresh.h"
#include "features/conversations/data/conversations_providers.h"
#include "features/conversations/data/conversations_repository.h"

#include <QPointer>

namespace {

QCoro::Task<> refreshSignedInSidebar(QPointer<ProviderContainer> owner)
{
    if (!owner)
        co_return;
    // Held by the coroutine, so the repository stays alive while the refresh is suspended.
    std::shared_ptr<ConversationsRepository> sidebar;
    try {
        sidebar = owner->read(conversationsRepositoryProvider);
    } catch (const std::exception&) {
        co_return; // nobody signed in
    }
    auto refreshing = sidebar->refresh();
    co_await refreshing;
}

} // namespace

void installSidebarRefresh(ProviderContainer& container)
{
    container.overrideWithFactory(sidebarRefreshProvider, [](Ref& ref) {
        // The stored function may outlive the container; the QPointer then reads as null.
        QPointer<ProviderContainer> owner(&ref.container());
        return std::make_shared<SidebarRefresh>(SidebarRefresh{[owner] { return refreshSignedInSidebar(owner); }});
    });
}
