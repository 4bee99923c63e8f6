// The conversation list (filters, a custom list, search, badges), a row's menu, the list
// dialogs and the archived screen, over the demo sidebar; both screens empty and with a
// cache that cannot be read.

#include "shot_registry.h"

#include "data/local/app_database_provider.h"
#include "support/fake_server/fake_data_demo.h"
#include "support/harness/await_task.h"
#include "support/harness/qml_harness.h"
#include "support/harness/sidebar_harness.h"

#include <QQuickItem>
#include <QTest>

namespace {

std::shared_ptr<void> convlistDemoSidebar(QmlHarness& harness)
{
    auto sidebar = std::make_shared<SidebarHarness>(harness.container, QStringLiteral("demo"),
                                                    std::make_shared<FakeClock>(QDateTime::currentMSecsSinceEpoch() * 1000));
    seedDemoConversations(sidebar->server().state());
    return sidebar;
}

// The same, with pictures for some people and a group (the others answer 404).
std::shared_ptr<void> convlistAvatarsSidebar(QmlHarness& harness)
{
    auto sidebar = convlistDemoSidebar(harness);
    seedDemoAvatars(std::static_pointer_cast<SidebarHarness>(sidebar)->server().state());
    return sidebar;
}

// The demo sidebar over a cache whose conversations cannot be read.
std::shared_ptr<void> convlistUnreadableCache(QmlHarness& harness)
{
    auto sidebar = convlistDemoSidebar(harness);
    awaitTask(harness.container.read(appDatabaseProvider)->conversationById(0)); // the schema made
    static_cast<SidebarHarness*>(sidebar.get())->hideConversationsTable(true);
    return sidebar;
}

// Waits until the screen's state with this name shows.
void convlistWaitFor(QmlHarness& harness, const QString& name)
{
    harness.waitUntilShown(name);
    harness.settle();
}

// Waits until the rows (or the archived rows) are drawn.
void convlistWaitForRows(QmlHarness& harness, const char* listName = "conversationRows")
{
    harness.waitForSteadyCount(QString::fromLatin1(listName));
    harness.settle();
}

void convlistClick(QmlHarness& harness, const QString& name)
{
    QTest::qWaitFor([&] { return harness.find(name) != nullptr; }, 3000);
    harness.click(harness.find(name));
    harness.waitUntilStill();
}

// A custom list chosen from "Mais filtros" (its chip may be scrolled out of a narrow row).
// The demo's lists are 1 "Trabalho", 2 "Família" and 3 "Amigos" (empty).
void convlistChooseList(QmlHarness& harness, int id)
{
    convlistClick(harness, QStringLiteral("moreFilters"));
    convlistClick(harness, QStringLiteral("menuEntry:list:%1").arg(id));
}

const ShotRegistrar convlistShots({
    {"convlist-list", "/", RouterSessionState::Authenticated, convlistDemoSidebar,
     [](QmlHarness& h) { convlistWaitForRows(h); }},
    {"convlist-avatars", "/", RouterSessionState::Authenticated, convlistAvatarsSidebar,
     [](QmlHarness& h) {
         convlistWaitForRows(h);
         h.waitUntilStill();
     }},
    {"convlist-unread-filter", "/", RouterSessionState::Authenticated, convlistDemoSidebar,
     [](QmlHarness& h) {
         convlistWaitForRows(h);
         convlistClick(h, QStringLiteral("chip:naoLidas"));
     }},
    {"convlist-custom-list", "/", RouterSessionState::Authenticated, convlistDemoSidebar,
     [](QmlHarness& h) {
         convlistWaitForRows(h);
         convlistChooseList(h, 1);
     }},
    {"convlist-empty-list", "/", RouterSessionState::Authenticated, convlistDemoSidebar,
     [](QmlHarness& h) {
         convlistWaitForRows(h);
         convlistChooseList(h, 3);
     }},
    {"convlist-search", "/", RouterSessionState::Authenticated, convlistDemoSidebar,
     [](QmlHarness& h) {
         convlistWaitForRows(h);
         h.type(h.find(QStringLiteral("conversationSearch")), QStringLiteral("li"));
         h.waitUntilStill();
     }},
    {"convlist-tile-menu", "/", RouterSessionState::Authenticated, convlistDemoSidebar,
     [](QmlHarness& h) {
         convlistWaitForRows(h);
         if (QQuickItem* button = QmlHarness::findUnder(h.find(QStringLiteral("conversationRows")), QStringLiteral("tileOptions"))) {
             h.click(button);
             h.waitUntilStill();
         }
     }},
    {"convlist-filters-menu", "/", RouterSessionState::Authenticated, convlistDemoSidebar,
     [](QmlHarness& h) {
         convlistWaitForRows(h);
         convlistClick(h, QStringLiteral("moreFilters"));
     }},
    {"convlist-new-list", "/", RouterSessionState::Authenticated, convlistDemoSidebar,
     [](QmlHarness& h) {
         convlistWaitForRows(h);
         convlistClick(h, QStringLiteral("moreFilters"));
         convlistClick(h, QStringLiteral("menuEntry:action:newList"));
     }},
    {"convlist-manage-lists", "/", RouterSessionState::Authenticated, convlistDemoSidebar,
     [](QmlHarness& h) {
         convlistWaitForRows(h);
         convlistClick(h, QStringLiteral("moreFilters"));
         convlistClick(h, QStringLiteral("menuEntry:action:manageLists"));
     }},
    {"convlist-add-to-list", "/", RouterSessionState::Authenticated, convlistDemoSidebar,
     [](QmlHarness& h) {
         convlistWaitForRows(h);
         convlistChooseList(h, 1);
         convlistClick(h, QStringLiteral("addToListFooter"));
         convlistClick(h, QStringLiteral("addCandidate:dm:ana"));
     }},
    {"convlist-archived", "/archived", RouterSessionState::Authenticated, convlistDemoSidebar,
     [](QmlHarness& h) { convlistWaitForRows(h, "archivedRows"); }},
    // Without a preparation the sidebar reads an empty fake server.
    {"convlist-no-rows", "/", RouterSessionState::Authenticated, nullptr,
     [](QmlHarness& h) { convlistWaitFor(h, QStringLiteral("conversationsEmpty")); }},
    {"convlist-archived-no-rows", "/archived", RouterSessionState::Authenticated, nullptr,
     [](QmlHarness& h) { convlistWaitFor(h, QStringLiteral("archivedEmpty")); }},
    {"convlist-error", "/", RouterSessionState::Authenticated, convlistUnreadableCache,
     [](QmlHarness& h) { convlistWaitFor(h, QStringLiteral("conversationsError")); }},
    {"convlist-archived-error", "/archived", RouterSessionState::Authenticated, convlistUnreadableCache,
     [](QmlHarness& h) { convlistWaitFor(h, QStringLiteral("archivedError")); }},
});

} // namespace
