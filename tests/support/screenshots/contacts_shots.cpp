// The contacts pages: both tabs with the index bar, a search, the friend requests (opened
// from the settings hub) and the add-contact form, over the demo server's people.

#include "shot_registry.h"

#include "support/fake_server/fake_auth_endpoints.h"
#include "support/fake_server/fake_data_demo.h"
#include "support/fake_server/server_test_rig.h"
#include "support/harness/qml_harness.h"

#include <QQuickItem>
#include <QTest>

using namespace std::chrono_literals;

namespace {

std::shared_ptr<void> contactsServer(QmlHarness& harness)
{
    auto rig = std::make_shared<ServerTestRig>();
    FakeServerState& state = rig->server->state();
    seedDemoAccounts(state);
    seedDemoContactsAndGroups(state);
    seedDemoContacts(state);
    state.actingUser = QStringLiteral("demo");
    rig->wire(harness.container);
    return rig;
}

// The friend requests as the settings hub opens them, under the hub's page bar, once the
// page has slid in over the hub (a press while it slides is not taken).
void openFriendRequests(QmlHarness& harness)
{
    if (!harness.waitUntilShown(QStringLiteral("hubRow.requests")))
        return;
    QMetaObject::invokeMethod(harness.find(QStringLiteral("profileScreen")), "open",
                              Q_ARG(QVariant, QStringLiteral("requests")));
    QTest::qWaitFor([&] { return !harness.shows(QStringLiteral("hubRow.requests")); }, 5000);
}

const ShotRegistrar contactsShots({
    {"contacts", "/contacts", RouterSessionState::Authenticated, contactsServer,
     [](QmlHarness& harness) { harness.waitUntilShown("contactTile:bruno"); }},
    {"contacts-pending", "/contacts", RouterSessionState::Authenticated, contactsServer,
     [](QmlHarness& harness) {
         harness.click(harness.find("contactsTab.pending"));
         harness.waitUntilShown("sentTile:caio");
         harness.waitUntilStill();
     }},
    {"contacts-search", "/contacts", RouterSessionState::Authenticated, contactsServer,
     [](QmlHarness& harness) {
         harness.waitUntilShown("contactTile:bruno");
         harness.type(harness.find("contactsSearch"), "ra");
         advanceShotClock(harness, 350ms);
         QTest::qWaitFor([&] {
             QQuickItem* bar = harness.find("alphabetIndexBar");
             return !bar || !bar->isVisible();
         }, 5000);
         harness.waitUntilShown("contactTile:diego");
     }},
    {"contacts-requests", "/profile", RouterSessionState::Authenticated, contactsServer,
     [](QmlHarness& harness) {
         openFriendRequests(harness);
         harness.waitUntilShown("acceptRequest:lia");
         harness.waitUntilStill();
     }},
    {"contacts-requests-sent", "/profile", RouterSessionState::Authenticated, contactsServer,
     [](QmlHarness& harness) {
         openFriendRequests(harness);
         harness.click(harness.find("requestsTab.sent"));
         harness.waitUntilShown("sentTile:renata");
         harness.waitUntilStill();
     }},
    {"contacts-add", "/contacts", RouterSessionState::Authenticated, contactsServer,
     [](QmlHarness& harness) {
         harness.waitUntilShown("addContactButton");
         harness.click(harness.find("addContactButton"));
         harness.waitUntilShown("addContactUsername");
         harness.waitUntilStill();
     }},
});

} // namespace
