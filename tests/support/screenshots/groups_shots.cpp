// The group screens and the broadcast lists: the three wizard steps, a group's information
// as an admin and as a plain member, its settings, the invite link with its QR code, and
// the broadcast lists, compose and create pages, over the demo server's groups.

#include "services/session/session_providers.h"
#include "shot_registry.h"

#include "core/time/clock_provider.h"
#include "features/auth/data/auth_providers.h"
#include "features/contacts/data/contacts_providers.h"
#include "support/fake_server/fake_auth_endpoints.h"
#include "support/fake_server/fake_data_demo.h"
#include "support/harness/await_task.h"
#include "support/harness/qml_harness.h"
#include "support/harness/sidebar_harness.h"

#include <QQuickItem>
#include <QTest>

namespace {

// The demo's first group ("Time de Produto", "demo" an admin) and second ("Clube do Livro").
constexpr qint64 kShotProductGroup = 5000;
// The member shots open this group and the admin shots the other one, so the same pages are drawn
// for both roles.
constexpr qint64 kShotClubGroup = 5001;

// Seeds the server before anything is read from it, then sets the user on both sides and loads the
// contacts. The returned harness owns the server and must outlive the shot.
std::shared_ptr<void> groupsServer(QmlHarness& harness)
{
    auto sidebar = std::make_shared<SidebarHarness>(harness.container, QStringLiteral("demo"), std::make_shared<FakeClock>());
    FakeServerState& state = sidebar->server().state();
    seedDemoAccounts(state);
    seedDemoContacts(state);
    seedDemoGroupsAndBroadcasts(state);
    // This is the user the server answers as; the provider below is the user the app believes is
    // signed in. The two must name the same account.
    state.actingUser = QStringLiteral("demo");
    harness.container.overrideWithValue(currentUsernameProvider, std::make_shared<QString>(QStringLiteral("demo")));
    // Waiting here means the contacts are loaded before the page opens, so the steps can look for
    // people such as "bruno" by name.
    awaitTask(harness.container.read(contactsRepositoryProvider)->refresh());
    return sidebar;
}

// The demo server with a draft already holding members (and, when given, a name).
std::function<std::shared_ptr<void>(QmlHarness&)> groupsServerWithDraft(const QString& title)
{
    // The title is captured by copy because the function runs later, when its shot is prepared,
    // long after the table that called this was built.
    return [title](QmlHarness& harness) {
        // The server is prepared first, so the draft is read from a container that already has its
        // user and contacts.
        auto prepared = groupsServer(harness);
        auto draft = harness.container.read(createGroupDraftProvider);
        // The later wizard steps are opened directly by route, without passing through the member
        // step, so the members it would have chosen are set here.
        draft->setMembers({QStringLiteral("bruno"), QStringLiteral("carla"), QStringLiteral("julia")});
        draft->setTitle(title);
        // The arguments go by position: the third, fifth and sixth become true and the seventh 2.
        // Several neighbours share a type, so a changed parameter order could still compile and
        // set the wrong permissions.
        draft->setPermissions(draft->draft().permissions.copyWith(std::nullopt, std::nullopt, true, std::nullopt, true, true, 2));
        return prepared;
    };
}

// The id takes the first place and the page the second: 5000 with "info" gives "/group/5000/info".
QString groupRoute(qint64 id, const char* page)
{
    return QStringLiteral("/group/%1/%2").arg(id).arg(QLatin1String(page));
}

// Each row gives a name, a route, the session state, a preparation and the steps to run before the
// picture. Calls such as groupRoute run while the table is built, but the preparations and steps
// run later, with a harness.
const ShotRegistrar groupsShots({
    {"groups-wizard-members", "/groups/new", RouterSessionState::Authenticated, groupsServer,
     [](QmlHarness& harness) {
         // The row must exist before it is clicked. The second row comes from the same list, so
         // one wait serves both clicks.
         harness.waitUntilShown("wizardMemberRow:bruno");
         harness.click(harness.find("wizardMemberRow:bruno"));
         harness.click(harness.find("wizardMemberRow:carla"));
     }},
    {"groups-wizard-details", "/groups/new/details", RouterSessionState::Authenticated,
     groupsServerWithDraft(QStringLiteral("Time de TI")),
     [](QmlHarness& harness) { harness.waitUntilShown("wizardTitleField"); }},
    {"groups-wizard-permissions", "/groups/new/details/permissions", RouterSessionState::Authenticated,
     groupsServerWithDraft(QStringLiteral("Time de TI")),
     [](QmlHarness& harness) { harness.waitUntilShown("wizardApprovals"); }},
    {"group-info-admin", groupRoute(kShotProductGroup, "info"), RouterSessionState::Authenticated, groupsServer,
     [](QmlHarness& harness) {
         harness.waitUntilShown("groupTitle");
         // The title can show while the page is still moving, so the picture also waits for
         // stillness.
         harness.waitUntilStill();
     }},
    {"group-info-member", groupRoute(kShotClubGroup, "info"), RouterSessionState::Authenticated, groupsServer,
     [](QmlHarness& harness) {
         harness.waitUntilShown("groupTitle");
         harness.waitUntilStill();
     }},
    {"group-info-menu", groupRoute(kShotProductGroup, "info"), RouterSessionState::Authenticated, groupsServer,
     [](QmlHarness& harness) {
         harness.waitUntilShown("memberMenu:bruno");
         harness.click(harness.find("memberMenu:bruno"));
         // The click starts the menu opening; without this wait the picture could catch it half
         // open.
         harness.waitUntilStill();
     }},
    {"group-settings", groupRoute(kShotProductGroup, "settings"), RouterSessionState::Authenticated, groupsServer,
     [](QmlHarness& harness) { harness.waitUntilShown("settingsSave"); }},
    {"group-settings-member", groupRoute(kShotClubGroup, "settings"), RouterSessionState::Authenticated, groupsServer,
     [](QmlHarness& harness) { harness.waitUntilShown("settingsSave"); }},
    {"group-invite", groupRoute(kShotProductGroup, "info"), RouterSessionState::Authenticated, groupsServer,
     [](QmlHarness& harness) {
         // The invite screen replaces the information page in the same view, at the size it
         // already has, and takes its arguments directly instead of from a route. The token holds
         // "/", "?", "=" and "#", which have their own meaning in a link, so the shot covers a
         // token that needs escaping there.
         harness.load(QStringLiteral("screens/groups/InviteLinkScreen.qml"),
                      {{QStringLiteral("routeArguments"),
                        QVariantMap{{QStringLiteral("conversationId"), kShotProductGroup},
                                    {QStringLiteral("inviteToken"), QStringLiteral("prod/2026?v=1#kova")}}}},
                      harness.view()->size());
         harness.waitUntilShown("inviteQrCode");
     }},
    {"broadcast-lists", "/broadcasts", RouterSessionState::Authenticated, groupsServer,
     [](QmlHarness& harness) { harness.waitUntilShown("broadcastRow:700"); }},
    {"broadcast-compose", "/broadcasts", RouterSessionState::Authenticated, groupsServer,
     [](QmlHarness& harness) {
         harness.waitUntilShown("broadcastRow:700");
         harness.click(harness.find("broadcastRow:700"));
         // The compose page opens after the click, so its message field is looked up once the
         // recipients show.
         harness.waitUntilShown("broadcastRecipients");
         harness.type(harness.find(QStringLiteral("broadcastMessage")), QStringLiteral("Promoção de fim de ano: 20% em tudo!"));
         harness.waitUntilStill();
     }},
    {"broadcast-create", "/broadcasts", RouterSessionState::Authenticated, groupsServer,
     [](QmlHarness& harness) {
         harness.waitUntilShown("broadcastNewList");
         harness.click(harness.find("broadcastNewList"));
         // The contact row marks that the create page is ready: the name field and both contacts
         // are used only after it shows.
         harness.waitUntilShown("broadcastContactRow:bruno");
         harness.type(harness.find(QStringLiteral("broadcastNameField")), QStringLiteral("Equipe de vendas"));
         harness.click(harness.find("broadcastContactRow:bruno"));
         harness.click(harness.find("broadcastContactRow:diego"));
         // The last click may still be animating its selection, so the picture waits for it to
         // end.
         harness.waitUntilStill();
     }},
});

} // namespace
