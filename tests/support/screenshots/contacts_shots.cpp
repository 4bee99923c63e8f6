// The contacts pages: both tabs with the index bar, a search, the friend requests and the
// add-contact form, over the demo server's people.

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
    {"contacts-requests", "/contacts", RouterSessionState::Authenticated, contactsServer,
     [](QmlHarness& harness) {
         harness.load(QStringLiteral("screens/contacts/FriendRequestsScreen.qml"), {},
                      harness.view()->size());
         harness.waitUntilShown("acceptRequest:lia");
     }},
    {"contacts-requests-sent", "/contacts", RouterSessionState::Authenticated, contactsServer,
     [](QmlHarness& harness) {
         harness.load(QStringLiteral("screens/contacts/FriendRequestsScreen.qml"), {},
                      harness.view()->size());
         harness.click(harness.find("requestsTab.sent"));
         harness.waitUntilShown("sentTile:renata");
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
