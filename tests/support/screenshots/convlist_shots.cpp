// The conversation list (filters, a custom list, search, badges), a row's menu, the list
// dialogs and the archived screen, over the demo sidebar.

#include "shot_registry.h"

#include "support/fake_server/fake_data_demo.h"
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

// Waits until the rows (or the archived rows) are drawn.
void convlistWaitForRows(QmlHarness& harness, const char* listName = "conversationRows")
{
    QTest::qWaitFor([&] {
        QQuickItem* rows = harness.find(QString::fromLatin1(listName));
        return rows && rows->property("count").toInt() > 0;
    }, 5000);
    harness.settle();
}

void convlistClick(QmlHarness& harness, const QString& name)
{
    QTest::qWaitFor([&] { return harness.find(name) != nullptr; }, 3000);
    harness.click(harness.find(name));
    QTest::qWait(350); // let a popup's opening transition finish
}

// The id of the demo's first custom list ("Trabalho") is 1.
const QString kConvlistWorkChip = QStringLiteral("chip:list:1");

const ShotRegistrar convlistShots({
    {"convlist-list", "/", RouterSessionState::Authenticated, convlistDemoSidebar,
     [](QmlHarness& h) { convlistWaitForRows(h); }},
    {"convlist-unread-filter", "/", RouterSessionState::Authenticated, convlistDemoSidebar,
     [](QmlHarness& h) {
         convlistWaitForRows(h);
         convlistClick(h, QStringLiteral("chip:naoLidas"));
     }},
    {"convlist-custom-list", "/", RouterSessionState::Authenticated, convlistDemoSidebar,
     [](QmlHarness& h) {
         convlistWaitForRows(h);
         convlistClick(h, kConvlistWorkChip);
     }},
    {"convlist-empty-list", "/", RouterSessionState::Authenticated, convlistDemoSidebar,
     [](QmlHarness& h) {
         convlistWaitForRows(h);
         convlistClick(h, QStringLiteral("chip:list:3"));
     }},
    {"convlist-search", "/", RouterSessionState::Authenticated, convlistDemoSidebar,
     [](QmlHarness& h) {
         convlistWaitForRows(h);
         h.type(h.find(QStringLiteral("conversationSearch")), QStringLiteral("li"));
         QTest::qWait(100);
     }},
    {"convlist-tile-menu", "/", RouterSessionState::Authenticated, convlistDemoSidebar,
     [](QmlHarness& h) {
         convlistWaitForRows(h);
         QQuickItem* rows = h.find(QStringLiteral("conversationRows"));
         if (QQuickItem* button = rows ? rows->findChild<QQuickItem*>(QStringLiteral("tileOptions")) : nullptr) {
             h.click(button);
             QTest::qWait(350);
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
         convlistClick(h, kConvlistWorkChip);
         convlistClick(h, QStringLiteral("addToListFooter"));
         convlistClick(h, QStringLiteral("addCandidate:dm:ana"));
     }},
    {"convlist-archived", "/archived", RouterSessionState::Authenticated, convlistDemoSidebar,
     [](QmlHarness& h) { convlistWaitForRows(h, "archivedRows"); }},
});

} // namespace
