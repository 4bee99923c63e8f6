// The contacts pages: both tabs with the index bar, a search, the friend requests and the
// add-contact form, over the demo server's people.

#include "shot_registry.h"

#include "support/fake_server/fake_auth_endpoints.h"
#include "support/fake_server/fake_data_demo.h"
#include "core/time/clock_provider.h"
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

bool contactsShowing(QmlHarness& harness, const QString& objectName)
{
    return QTest::qWaitFor([&] {
        QQuickItem* item = harness.find(objectName);
        return item && item->isVisible();
    }, 5000);
}

void pressItem(QmlHarness& harness, const QString& objectName)
{
    if (QQuickItem* item = harness.find(objectName))
        harness.click(item);
}

const ShotRegistrar contactsShots({
    {"contacts", "/contacts", RouterSessionState::Authenticated, contactsServer,
     [](QmlHarness& harness) { contactsShowing(harness, "contactTile:bruno"); }},
    {"contacts-pending", "/contacts", RouterSessionState::Authenticated, contactsServer,
     [](QmlHarness& harness) {
         pressItem(harness, "contactsTab.pending");
         contactsShowing(harness, "sentTile:caio");
         QTest::qWait(300);
     }},
    {"contacts-search", "/contacts", RouterSessionState::Authenticated, contactsServer,
     [](QmlHarness& harness) {
         contactsShowing(harness, "contactTile:bruno");
         harness.type(harness.find("contactsSearch"), "ra");
         if (auto clock = std::dynamic_pointer_cast<FakeClock>(harness.container.read(clockProvider)))
             clock->advance(350ms);
         QTest::qWaitFor([&] {
             QQuickItem* bar = harness.find("alphabetIndexBar");
             return !bar || !bar->isVisible();
         }, 5000);
         contactsShowing(harness, "contactTile:diego");
     }},
    {"contacts-requests", "/contacts", RouterSessionState::Authenticated, contactsServer,
     [](QmlHarness& harness) {
         harness.load(QStringLiteral("features/contacts/presentation/FriendRequestsScreen.qml"), {},
                      harness.view()->size());
         contactsShowing(harness, "acceptRequest:lia");
     }},
    {"contacts-requests-sent", "/contacts", RouterSessionState::Authenticated, contactsServer,
     [](QmlHarness& harness) {
         harness.load(QStringLiteral("features/contacts/presentation/FriendRequestsScreen.qml"), {},
                      harness.view()->size());
         pressItem(harness, "requestsTab.sent");
         contactsShowing(harness, "sentTile:renata");
     }},
    {"contacts-add", "/contacts", RouterSessionState::Authenticated, contactsServer,
     [](QmlHarness& harness) {
         contactsShowing(harness, "addContactButton");
         pressItem(harness, "addContactButton");
         contactsShowing(harness, "addContactUsername");
         QTest::qWait(400); // the page's push transition
     }},
});

} // namespace
