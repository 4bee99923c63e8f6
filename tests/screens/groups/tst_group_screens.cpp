/*
 * Loads the group and broadcast screens one at a time, clicks and types in them by object name,
 * and checks what they show, where they navigate and what reached the fake server. init() builds a
 * new server with two accepted contacts; a test then adds its groups, contacts or faults and calls
 * wire(), which makes the harness and fills the contacts cache, and only after that loads a
 * screen. Replies arrive asynchronously, so results that depend on them are polled with the QTRY
 * macros, while plain compares serve for what must already hold. The navigation object records
 * requests without opening anything, so the wizard tests load the next page themselves.
 */
#include "features/auth/data/auth_providers.h"
#include "features/contacts/data/contacts_providers.h"
#include "platform/media/media_platform_providers.h"
#include "platform/storage/key_value_store_provider.h"
#include "services/session/session_providers.h"
#include "support/fake_server/server_test_rig.h"
#include "support/harness/await_task.h"
#include "support/harness/qml_harness.h"
#include "support/harness/test_main.h"
#include "support/platform/fake_clipboard.h"
#include "support/platform/in_memory_key_value_store.h"

#include <QAbstractItemModel>
#include <QJsonArray>
#include <QJsonDocument>
#include <QQuickItem>
#include <QTest>

// Stands in for the NavigationHost: records where the screens ask to go.
class GroupScreensNavigation : public QObject {
    Q_OBJECT
    Q_PROPERTY(bool canPop READ canPop CONSTANT)
public:
    using QObject::QObject;
    // Fixed at true, so a screen that asks is told there is a page to go back to.
    bool canPop() const { return true; }
    Q_INVOKABLE void go(const QString& location, const QVariant& = {}) { calls << QStringLiteral("go ") + location; }
    // Only a push adds to the extras, so their positions match the pushes and not the entries of
    // calls.
    Q_INVOKABLE void push(const QString& location, const QVariant& extra = {})
    {
        calls << QStringLiteral("push ") + location;
        extras << extra;
    }
    Q_INVOKABLE void pop() { calls << QStringLiteral("pop"); }

    // Entries are the verb and the location in the order of the requests, such as "push
    // /groups/new/details", so a test can tell a go from a push.
    QStringList calls;
    QVariantList extras;
};

// The group and broadcast screens as the user meets them, against the fake chat server.
class TestGroupScreens : public QObject {
    Q_OBJECT

    std::unique_ptr<ServerTestRig> rig;
    std::unique_ptr<QmlHarness> harness;
    std::shared_ptr<FakeClipboard> clipboard;
    // Held by value and handed to the screens as a plain pointer, so it has to outlive the
    // harness; cleanup() destroys the harness while this object lives on.
    GroupScreensNavigation navigation;

    // Reaches through the rig, so it may be used only between init() and cleanup().
    FakeServerState& state() { return rig->server->state(); }

    // Adds a contact row owned by "eu" under the next free id. Call it before wire(), which reads
    // the contacts into the cache; a contact added later is not part of that read.
    void accepted(const QString& contact)
    {
        state().contactRows.append(QJsonObject{{"id", state().nextContactId++},
                                               {"owner_name", "eu"},
                                               {"contact_name", contact},
                                               {"status", "accepted"}});
    }

    // A harness wired to the fake server, signed in as "eu", with the contacts in the cache.
    void wire()
    {
        // The overrides are put in place before the first read from the container at the end, so
        // the contacts repository is built on the fake server, the in-memory store and the
        // signed-in user.
        harness = std::make_unique<QmlHarness>();
        rig->wire(harness->container);
        harness->container.overrideWithValue<KeyValueStore>(keyValueStoreProvider, std::make_shared<InMemoryKeyValueStore>());
        // The same name as the server's acting user and the owner of the contact rows; the three
        // have to agree for "eu" to see those contacts.
        harness->container.overrideWithValue(currentUsernameProvider, std::make_shared<QString>(QStringLiteral("eu")));
        clipboard = std::make_shared<FakeClipboard>();
        harness->container.overrideWithValue<Clipboard>(clipboardProvider, clipboard);
        // Waits for the refresh to finish, so the screens start with the contacts already cached.
        QVERIFY(awaitTask(harness->container.read(contactsRepositoryProvider)->refresh()).isOk());
    }

    // Clears the navigation record first, so a test compares only what the screen loaded last has
    // asked for. The route arguments take the place of those a real navigation would pass along.
    QQuickItem* load(const QString& file, const QVariantMap& arguments = {}, QSize size = {900, 900})
    {
        navigation.calls.clear();
        navigation.extras.clear();
        return harness->load(file, {{"navigation", QVariant::fromValue<QObject*>(&navigation)}, {"routeArguments", arguments}}, size);
    }

    // Gives an empty string while the item does not exist, so a QTRY_COMPARE can start polling
    // before the screen has built it.
    QString text(const QString& objectName) const
    {
        QQuickItem* item = harness->find(objectName);
        return item ? item->property("text").toString() : QString();
    }
    bool shows(const QString& objectName) const
    {
        return harness->shows(objectName);
    }
    // A missing item counts as disabled, so a negative check alone does not prove that the button
    // is there.
    bool enabled(const QString& objectName) const
    {
        QQuickItem* item = harness->find(objectName);
        return item && item->isEnabled();
    }
    // A missing item is reported by its name. QVERIFY2 returns from this helper only, so the
    // calling test is marked as failed but runs on to its next line.
    void click(const QString& objectName)
    {
        QQuickItem* item = harness->find(objectName);
        QVERIFY2(item, qPrintable(objectName));
        harness->click(item);
    }
    // Reads the draft from the container, not from a page, so it shows what has really been
    // stored.
    const CreateGroupDraft& draft() { return harness->container.read(createGroupDraftProvider)->draft(); }

    // Group 40 has four members, of whom duda is still pending. Ana gets the role opposite to
    // "eu", admin when "eu" is a member and member when "eu" is admin, so the group has exactly
    // one admin either way.
    QJsonObject groupOf(const QString& myRole, const QJsonObject& permissions = {})
    {
        // Starts from the default permissions and lays the given ones over them, so a test names
        // only those it cares about.
        QJsonObject perms = toJsonObject(GroupPermissions().toJson());
        for (auto it = permissions.begin(); it != permissions.end(); ++it)
            perms.insert(it.key(), it.value());
        const QString other = myRole == "admin" ? "member" : "admin";
        return QJsonObject{{"id", 40},
                           {"title", "Time de TI"},
                           {"created_by", "ana"},
                           {"permissions", perms},
                           {"invite_token", "convite-40-1"},
                           {"members", QJsonArray{QJsonObject{{"user_name", "ana"}, {"role", other}, {"is_pending", 0}},
                                                  QJsonObject{{"user_name", "eu"}, {"role", myRole}, {"is_pending", 0}},
                                                  QJsonObject{{"user_name", "bruno"}, {"role", "member"}, {"is_pending", 0}},
                                                  QJsonObject{{"user_name", "duda"}, {"role", "member"}, {"is_pending", 1}}}}};
    }

private slots:
    // Qt Test runs this before each test function and each data row, so no group, contact or fault
    // carries over. The rig has to exist before state() is used. Wiring is left to the tests, as
    // several prepare more on the server first.
    void init()
    {
        rig = std::make_unique<ServerTestRig>();
        state().actingUser = "eu";
        state().users.insert("eu", QJsonObject{{"display_name", "Eu Mesmo"}});
        state().users.insert("ana", QJsonObject{{"display_name", "Ana Souza"}});
        state().users.insert("bruno", QJsonObject{{"display_name", "Bruno Lima"}});
        state().users.insert("duda", QJsonObject{{"display_name", "Duda"}});
        accepted("ana");
        accepted("bruno");
    }
    void cleanup()
    {
        // The harness goes first, so the screens and repositories are gone before the server they
        // talk to.
        harness.reset();
        rig.reset();
        clipboard.reset();
    }

    // Three pages against the fake server: the group exists with the chosen members, name and
    // permissions, the draft starts again empty and the new chat opens.
    void wizardCreatesTheGroupAndOpensItsChat()
    {
        wire();
        QVERIFY(load("screens/groups/CreateGroupStepMembersScreen.qml"));
        QTRY_VERIFY(shows("wizardMemberRow:bruno"));
        QCOMPARE(text("wizardCounter"), QStringLiteral("0/49"));
        QVERIFY(!enabled("wizardMembersNext"));
        // Bruno is ticked before ana, and the draft below has to keep that order rather than the
        // order of the list.
        click("wizardMemberRow:bruno");
        click("wizardMemberRow:ana");
        QTRY_COMPARE(text("wizardCounter"), QStringLiteral("2/49"));
        click("wizardMembersNext");
        QCOMPARE(navigation.calls, QStringList{"push /groups/new/details"});
        QCOMPARE(draft().memberNames, (QStringList{"bruno", "ana"}));

        QVERIFY(load("screens/groups/CreateGroupStepDetailsScreen.qml"));
        QVERIFY(!enabled("wizardDetailsNext"));
        // The counter takes the text as typed, blanks included, hence 6; the draft gets the
        // trimmed "Time" once the user goes on.
        harness->type(harness->find("wizardTitleField"), " Time ");
        QTRY_COMPARE(text("wizardTitleCounter"), QStringLiteral("6/40"));
        click("wizardDetailsNext");
        QCOMPARE(navigation.calls, QStringList{"push /groups/new/details/permissions"});
        QCOMPARE(draft().title, QStringLiteral("Time"));

        QVERIFY(load("screens/groups/CreateGroupStepPermissionsScreen.qml"));
        QVERIFY(!shows("wizardApprovals"));
        // The number of approvals has a meaning only while new members need approval, so its
        // control appears with this switch and starts at 0.
        click("wizardSwitch:approve_new_members.switch");
        QTRY_VERIFY(shows("wizardApprovals"));
        QCOMPARE(text("wizardApprovalsText"), QStringLiteral("Admins necessários para aprovar: 0"));
        click("wizardSwitch:add_members.switch");
        // On this page a switch writes to the draft at once, without a button to go on as on the
        // two pages before.
        QTRY_VERIFY(draft().permissions.canAddMembers);
        click("wizardCreate");
        // 5000 is the id the fake server gave the new group. The page uses go, where the steps of
        // the wizard used push.
        QTRY_COMPARE(navigation.calls, QStringList{"go /chat/5000"});
        const QJsonObject group = state().groups.value(5000);
        QCOMPARE(group.value("title").toString(), QStringLiteral("Time"));
        // The two chosen contacts and "eu", who created the group.
        QCOMPARE(group.value("members").toArray().size(), 3);
        QVERIFY(group.value("permissions").toObject().value("add_members").toBool());
        QVERIFY(group.value("permissions").toObject().value("approve_new_members").toBool());
        // After success the draft equals a newly made one, so the next group does not start with
        // these members and this title.
        QCOMPARE(draft(), CreateGroupDraft{});
        // The sidebar learns of the group in the background.
        QTRY_VERIFY(!rig->server->requestsTo("/api/conversations.php").isEmpty());
    }

    // A creation reply without a conversation id created nothing the client can open: the
    // page says so, keeps the draft and goes nowhere; a failure of the server likewise.
    void wizardKeepsItsDraftWhenCreationFails_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<QJsonObject>("reply");
        QTest::addColumn<QString>("error");
        // A status of 200 and a success flag are not enough without an id to open.
        QTest::newRow("no id") << 200 << QJsonObject{{"success", true}} << "Resposta inesperada ao criar grupo.";
        // An id of 0 is treated like a missing one and gives the same message.
        QTest::newRow("id 0") << 200 << QJsonObject{{"conversation_id", 0}} << "Resposta inesperada ao criar grupo.";
        // Here the server gives a reason, which the page shows after its own prefix.
        QTest::newRow("refused") << 400 << QJsonObject{{"error", "Título curto"}} << "Falha ao criar grupo: Título curto";
    }
    void wizardKeepsItsDraftWhenCreationFails()
    {
        QFETCH(int, status);
        QFETCH(QJsonObject, reply);
        QFETCH(QString, error);
        wire();
        // The draft is filled directly through its provider, so the last page can be tested
        // without walking through the first two.
        auto drafts = harness->container.read(createGroupDraftProvider);
        drafts->setMembers({"ana"});
        drafts->setTitle("Time");
        // The handler is replaced before the page loads, so the press below meets the prepared
        // reply and no group is made.
        rig->server->handle("/api/groups.php", FakeChatServer::replyWith(FakeResponse::json(reply, status)));
        QVERIFY(load("screens/groups/CreateGroupStepPermissionsScreen.qml"));
        click("wizardCreate");
        QTRY_COMPARE(text("wizardError"), error);
        QVERIFY(shows("wizardError"));
        // The button has to come back, so that the user can press it again with the same draft.
        QVERIFY(enabled("wizardCreate"));
        QVERIFY(navigation.calls.isEmpty());
        QCOMPARE(drafts->draft().memberNames, QStringList{"ana"});
        QCOMPARE(drafts->draft().title, QStringLiteral("Time"));
    }

    // Leaving the wizard keeps what was stored; typing without going on keeps nothing.
    void theDraftOutlivesThePages()
    {
        wire();
        QVERIFY(load("screens/groups/CreateGroupStepMembersScreen.qml"));
        QTRY_VERIFY(shows("wizardMemberRow:ana"));
        click("wizardMemberRow:ana");
        // Going on is what stores the ticked members; this is the value the last part of the test
        // expects to find again.
        click("wizardMembersNext");
        QVERIFY(load("screens/groups/CreateGroupStepDetailsScreen.qml"));
        // The title page is left without pressing its button, so this text never reaches the
        // draft.
        harness->type(harness->find("wizardTitleField"), "Nunca");
        QVERIFY(load("screens/groups/CreateGroupStepMembersScreen.qml"));
        // The members page is loaded anew, so its tick can come only from the stored draft.
        QTRY_COMPARE(harness->find("wizardMemberRow:ana")->property("checked").toBool(), true);
        QCOMPARE(text("wizardCounter"), QStringLiteral("1/49"));
        QCOMPARE(draft().title, QString());
    }

    // An admin sees every entry and the member actions; a plain member sees neither the
    // settings nor the invite link, and on the settings page no switches.
    void whatTheRoleShows_data()
    {
        // "editor" is the edit_group_settings permission. "entries" is expected both for the two
        // entries on the information page and for an editable settings form, "switches" for the
        // permissions block.
        QTest::addColumn<QString>("role");
        QTest::addColumn<bool>("editor");
        QTest::addColumn<bool>("entries");
        QTest::addColumn<bool>("switches");
        QTest::newRow("admin") << "admin" << false << true << true;
        QTest::newRow("member") << "member" << false << false << false;
        // The permission opens the entries and the form, but the switches stay with the admin.
        QTest::newRow("member who may edit") << "member" << true << true << false;
    }
    void whatTheRoleShows()
    {
        QFETCH(QString, role);
        QFETCH(bool, editor);
        QFETCH(bool, entries);
        QFETCH(bool, switches);
        state().groups.insert(40, groupOf(role, {{"edit_group_settings", editor}}));
        wire();
        QVERIFY(load("screens/groups/GroupInfoScreen.qml", {{"conversationId", 40}}));
        QTRY_COMPARE(text("groupTitle"), QStringLiteral("Time de TI"));
        // The number includes duda, whose membership is still pending.
        QCOMPARE(text("groupSummary"), QStringLiteral("4 membros · Criado por ana"));
        QCOMPARE(shows("groupSettingsEntry"), entries);
        QCOMPARE(shows("groupInviteEntry"), entries);
        QVERIFY(shows("groupFavoritesEntry"));
        QVERIFY(shows("groupLeaveEntry"));
        // The member list is awaited first; before it exists, the missing menu checked next would
        // prove nothing.
        QTRY_VERIFY(harness->find("memberTile:eu"));
        QVERIFY(!shows("memberMenu:eu")); // the own row offers nothing here

        QVERIFY(load("screens/groups/GroupSettingsScreen.qml", {{"conversationId", 40}}));
        QTRY_VERIFY(shows("settingsSave"));
        QCOMPARE(shows("settingsPermissions"), switches);
        // The save button is visible in all three cases and only disabled for a member without the
        // right, so its enabled state is what tells them apart.
        QCOMPARE(enabled("settingsSave"), entries);
        QCOMPARE(shows("settingsCoverButton"), entries);
        QCOMPARE(enabled("settingsTitleField"), entries);
    }

    // An admin removes a member after confirming; the group loads again without them.
    void removingAMemberAsksFirstAndReloads()
    {
        state().groups.insert(40, groupOf("admin"));
        wire();
        QVERIFY(load("screens/groups/GroupInfoScreen.qml", {{"conversationId", 40}}));
        QTRY_VERIFY(shows("memberMenu:bruno"));
        click("memberMenu:bruno");
        // The menu opens with a delay, so the entry is looked up once and then polled until it is
        // visible.
        QQuickItem* remove = harness->find("memberAction:bruno:remove");
        QTRY_VERIFY(remove && remove->isVisible());
        // Bruno is a plain member, so there is no admin role to take away from him.
        QVERIFY(!harness->find("memberAction:bruno:demote")->isVisible());
        harness->click(remove);
        // The question uses the display name, not the user name.
        QTRY_COMPARE(text("groupConfirmMessage"), QStringLiteral("Remover Bruno Lima do grupo?"));
        QTRY_VERIFY(shows("groupConfirmAccept"));
        // Counted right before accepting, so any higher number afterwards comes from a read caused
        // by the removal and not from the first load.
        const auto reads = rig->server->requestsTo("/api/group_info.php").size();
        click("groupConfirmAccept");
        QTRY_VERIFY(!harness->find("memberTile:bruno"));
        QVERIFY(rig->server->requestsTo("/api/group_info.php").size() > reads);
        // Four members less bruno; the server's own data is checked, not just the tile that
        // vanished.
        QCOMPARE(state().groups.value(40).value("members").toArray().size(), 3);
    }

    // "Adicionar" shows where the role or the group allows it; its sheet offers only the
    // contacts that are not members yet, and the chosen one joins and the group loads again.
    void addingAMemberThroughTheSheet_data()
    {
        QTest::addColumn<QString>("role");
        // The add_members permission of the group. It is false for the admin case, who is offered
        // the button through the role alone.
        QTest::addColumn<bool>("permitted");
        QTest::addColumn<bool>("offered");
        QTest::newRow("admin") << "admin" << false << true;
        QTest::newRow("member allowed") << "member" << true << true;
        QTest::newRow("member not allowed") << "member" << false << false;
    }
    void addingAMemberThroughTheSheet()
    {
        QFETCH(QString, role);
        QFETCH(bool, permitted);
        QFETCH(bool, offered);
        // Carla is a contact outside the group, which makes her the one name the sheet can offer.
        // She is added before wire() so that the cache knows her.
        state().users.insert("carla", QJsonObject{{"display_name", "Carla Dias"}});
        accepted("carla");
        state().groups.insert(40, groupOf(role, {{"add_members", permitted}}));
        wire();
        QVERIFY(load("screens/groups/GroupInfoScreen.qml", {{"conversationId", 40}}));
        // The button depends on the loaded group, so the page is given time to show its members
        // before the button's presence or absence is judged.
        QTRY_VERIFY(harness->find("memberTile:eu"));
        QCOMPARE(shows("groupAddMembers"), offered);
        if (!offered)
            return;

        click("groupAddMembers");
        // Waiting for carla's row first shows that the sheet is filled, so the absence of ana and
        // bruno means they were left out.
        QTRY_VERIFY(shows("recipient.u:carla"));
        QCOMPARE(text("recipients.title"), QStringLiteral("Adicionar membros"));
        QVERIFY(!shows("recipient.u:ana"));
        QVERIFY(!shows("recipient.u:bruno"));
        click("recipient.u:carla");
        // The confirm button becomes usable once a contact is chosen.
        QTRY_VERIFY(enabled("recipients.confirm"));
        const auto reads = rig->server->requestsTo("/api/group_info.php").size();
        click("recipients.confirm");
        QTRY_VERIFY(harness->find("memberTile:carla"));
        QVERIFY(rig->server->requestsTo("/api/group_info.php").size() > reads);
        // The four members and carla.
        QCOMPARE(state().groups.value(40).value("members").toArray().size(), 5);
        QTRY_VERIFY(!shows("recipients.list")); // the sheet has closed
    }

    // The favourites entry opens the group's own favourite messages, titled with the group.
    void theFavouritesEntryOpensTheGroupsFavourites()
    {
        state().groups.insert(40, groupOf("member"));
        wire();
        QVERIFY(load("screens/groups/GroupInfoScreen.qml", {{"conversationId", 40}}));
        // The page title expected below contains the group's name, so the entry is clicked after
        // that name has loaded.
        QTRY_COMPARE(text("groupTitle"), QStringLiteral("Time de TI"));
        click("groupFavoritesEntry");
        QTRY_VERIFY(harness->find("favoritesScreen"));
        QCOMPARE(harness->find("favoritesScreen")->property("pageTitle").toString(), QStringLiteral("Favoritas · Time de TI"));
        // An empty view and a list are both finished loads, and either will do; what may not show
        // is the failure view.
        QTRY_VERIFY(shows("favorites.empty") || shows("favorites.list"));
        QVERIFY(!shows("favorites.failed"));
    }

    // A failed load is not kept: "Tentar novamente" reads the group again, and the settings
    // form then takes its values from it.
    void aFailedLoadOffersToTryAgain_data()
    {
        QTest::addColumn<QString>("screen");
        QTest::addColumn<QString>("errorView");
        QTest::addColumn<QString>("titleView");
        QTest::newRow("information") << "GroupInfoScreen" << "groupInfoError" << "groupTitle";
        // On the settings page the title sits in an input field, whose text property the same
        // helper can read.
        QTest::newRow("settings") << "GroupSettingsScreen" << "groupSettingsError" << "settingsTitleField";
    }
    void aFailedLoadOffersToTryAgain()
    {
        QFETCH(QString, screen);
        QFETCH(QString, errorView);
        QFETCH(QString, titleView);
        state().groups.insert(40, groupOf("admin"));
        // The fault applies to one request only, so the first read fails and the one after the
        // button finds the group. It has to be in place before the screen asks.
        rig->server->injectFault("/api/group_info.php", {.status = 503, .times = 1});
        wire();
        // Registered before the load that logs the warning. Qt Test also fails the test if the
        // expected message never comes.
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression("^groups\\.get failed"));
        QVERIFY(load("screens/groups/" + screen + ".qml", {{"conversationId", 40}}));
        QTRY_VERIFY(shows(errorView));
        QCOMPARE(harness->find(errorView)->property("subtitle").toString(), QStringLiteral("Bad state: Falha ao carregar grupo."));
        click("emptyStateAction");
        // The title can come only from the second read, since the first gave no group.
        QTRY_COMPARE(text(titleView), QStringLiteral("Time de TI"));
        QVERIFY(!shows(errorView));
    }

    // A page asks for its own group's picture and cover, never for those of a group 0 it
    // would know of before its id is set.
    void picturesAreAskedForTheGroupsOwnId_data()
    {
        QTest::addColumn<QString>("screen");
        QTest::newRow("information") << "GroupInfoScreen";
        QTest::newRow("settings") << "GroupSettingsScreen";
    }
    void picturesAreAskedForTheGroupsOwnId()
    {
        QFETCH(QString, screen);
        state().groups.insert(40, groupOf("admin"));
        wire();
        // The group ids each picture address was asked with.
        const auto askedIds = [&](const QString& path) {
            // A request without an id adds an empty string, which is not "40" and so fails the
            // check further down too.
            QStringList ids;
            for (const FakeRequest& request : rig->server->requestsTo(path))
                ids << request.query.queryItemValue(QStringLiteral("id"));
            return ids;
        };
        const QString cover = QStringLiteral("/api/serve_group_cover.php");
        const QString photo = QStringLiteral("/api/serve_group_avatar.php");
        QVERIFY(load("screens/groups/" + screen + ".qml", {{"conversationId", 40}}));
        // Both addresses must be asked for 40 first; otherwise a page that asked for no picture at
        // all would pass.
        QTRY_VERIFY(askedIds(cover).contains(QStringLiteral("40")) && askedIds(photo).contains(QStringLiteral("40")));
        // The wait above may end while the page is still at work, so it is allowed to come to rest
        // before other ids are looked for.
        harness->settle();
        for (const QString& path : {cover, photo}) {
            QStringList others = askedIds(path);
            others.removeAll(QStringLiteral("40"));
            // On failure the message names the address and the ids that should not have been asked
            // for.
            QVERIFY2(others.isEmpty(), qPrintable(path + QStringLiteral(" ?id=") + others.join(u',')));
        }
    }

    // A rotation shows and copies the new link, and the group itself loads again so no
    // screen keeps the revoked token.
    void rotationReplacesTheLinkAndReloadsTheGroup()
    {
        state().groups.insert(40, groupOf("admin"));
        wire();
        // The lease keeps the group in use throughout the test, so a reload can be seen through it
        // as a page that is still open would see it.
        auto held = harness->container.lease(groupProvider(40)); // the information screen below
        QCOMPARE(awaitTask(held.get()->result()).inviteToken, std::optional<QString>("convite-40-1"));
        QVERIFY(load("screens/groups/InviteLinkScreen.qml", {{"conversationId", 40}, {"inviteToken", "convite-40-1"}}));
        const QString base = rig->server->baseUrl().toString();
        // The token came with the route arguments, so the link has to be there at once, without
        // polling. It is the server's base address, "/g/" and the token, and the QR code must
        // carry the same text.
        QCOMPARE(text("inviteLinkText"), base + "/g/convite-40-1");
        QCOMPARE(harness->find("inviteQrCode")->property("text").toString(), base + "/g/convite-40-1");
        QCOMPARE(text("inviteRotate"), QStringLiteral("Trocar link"));
        click("inviteRotate");
        // The fake server answers the rotation by counting up the end of the token, from 40-1 to
        // 40-2.
        QTRY_COMPARE(text("inviteLinkText"), base + "/g/convite-40-2");
        // Returns an empty string while no value is available, as may happen during the reload, so
        // the check below can keep polling.
        const auto heldToken = [&held]() -> QString {
            const auto value = held.get();
            return value && value->value() ? value->value()->inviteToken.value_or(QString()) : QString();
        };
        QTRY_COMPARE(heldToken(), QStringLiteral("convite-40-2"));
        click("inviteCopy");
        // The list holds every text written, so this also shows that the old link was never
        // copied.
        QCOMPARE(clipboard->writtenTexts, QStringList{base + "/g/convite-40-2"});
        QTRY_COMPARE(text("noticeBarText"), QStringLiteral("Link copiado."));
    }

    void withoutATokenTheRotationGeneratesOne()
    {
        state().groups.insert(40, groupOf("admin"));
        wire();
        // No token is passed, so the page starts without a link and its button offers to generate
        // one rather than to replace it.
        QVERIFY(load("screens/groups/InviteLinkScreen.qml", {{"conversationId", 40}}));
        QVERIFY(shows("inviteNoLink"));
        QVERIFY(!shows("inviteQrCode"));
        QCOMPARE(text("inviteRotate"), QStringLiteral("Gerar link"));
        // An error body in place of a token: the page must show the reason after its prefix and
        // stay as it was, without a link.
        rig->server->handle("/api/group_invite_rotate.php", FakeChatServer::replyWith(FakeResponse::json(QJsonObject{{"error", "Não"}})));
        click("inviteRotate");
        QTRY_COMPARE(text("inviteError"), QStringLiteral("Falha ao gerar convite: Não"));
        QVERIFY(shows("inviteNoLink"));
    }

    // Every press of "Enviar" is one send with a nonce of its own; a failure keeps the text.
    void broadcastComposeSendsOncePerPress()
    {
        // The list is put on the server before the screen loads, and its two members are the count
        // expected on the compose page.
        state().broadcasts.lists.append(QJsonObject{{"id", 701}, {"owner", "eu"}, {"title", "Família"}, {"members", QJsonArray{"ana", "bruno"}}});
        wire();
        QVERIFY(load("screens/broadcast/BroadcastListsScreen.qml"));
        QTRY_VERIFY(shows("broadcastRow:701"));
        click("broadcastRow:701");
        QTRY_COMPARE(text("broadcastRecipients"), QStringLiteral("Enviar para 2 destinatário(s):"));
        QTRY_VERIFY(!harness->find("broadcastPages")->property("busy").toBool()); // the push has ended
        // Nothing has been typed yet, so there is nothing to send.
        QVERIFY(!enabled("broadcastSend"));
        harness->type(harness->find("broadcastMessage"), "  Oi  ");
        // One fault only: the first press fails and the second goes through with the text still in
        // the field.
        rig->server->injectFault("/api/broadcast_send.php", {.status = 400, .times = 1});
        click("broadcastSend");
        QTRY_VERIFY(shows("broadcastSendError"));
        // The field keeps the text exactly as typed, blanks included; only the message sent is
        // trimmed, as the last check shows.
        QCOMPARE(text("broadcastMessage"), QStringLiteral("  Oi  "));
        click("broadcastSend");
        // The refused attempt left no send on the server, so after two presses there is one.
        QTRY_COMPARE(state().broadcasts.sends.size(), 1);
        QTRY_VERIFY(!harness->find("broadcastComposeScreen")); // closed after the send
        const auto requests = rig->server->requestsTo("/api/broadcast_send.php");
        // One request for each press: a repeat sent by the client itself would make this number
        // larger.
        QCOMPARE(requests.size(), 2);
        const QString first = QJsonDocument::fromJson(requests[0].body).object().value("client_nonce").toString();
        const QString second = QJsonDocument::fromJson(requests[1].body).object().value("client_nonce").toString();
        QCOMPARE(first.size(), 36);
        QVERIFY(first != second);
        // The second request is read, which is the one the server accepted.
        QCOMPARE(QJsonDocument::fromJson(requests[1].body).object().value("message").toString(), QStringLiteral("Oi"));
    }

    // A new list is created from ticked contacts and its compose page takes the create page's place.
    void creatingAListOpensItsComposePage()
    {
        wire();
        QVERIFY(load("screens/broadcast/BroadcastListsScreen.qml"));
        QTRY_VERIFY(shows("broadcastListsEmpty"));
        click("broadcastNewList");
        QTRY_VERIFY(shows("broadcastContactRow:bruno"));
        QTRY_VERIFY(!harness->find("broadcastPages")->property("busy").toBool()); // the push has ended
        QVERIFY(!enabled("broadcastCreate"));
        // Blanks alone do not count as a name, so the button has to stay disabled even after a
        // contact is ticked.
        harness->type(harness->find("broadcastNameField"), "   ");
        click("broadcastContactRow:bruno");
        QTRY_COMPARE(text("broadcastMembersLine"), QStringLiteral("Membros: 1/50"));
        QVERIFY(!enabled("broadcastCreate")); // blanks only
        harness->type(harness->find("broadcastNameField"), "Time");
        QTRY_VERIFY(enabled("broadcastCreate"));
        click("broadcastCreate");
        QTRY_VERIFY(shows("broadcastComposeScreen"));
        QTRY_COMPARE(text("broadcastRecipients"), QStringLiteral("Enviar para 1 destinatário(s):"));
        // The create page must be gone and not merely covered, so going back from the compose page
        // does not lead to a form already used.
        QTRY_VERIFY(!harness->find("createBroadcastListScreen"));
        QCOMPARE(state().broadcasts.lists.size(), 1);
        // The title arrives without the blanks typed into the same field before.
        QCOMPARE(state().broadcasts.lists.first().value("title").toString(), QStringLiteral("Time"));
    }

    // A new list takes at most 50 members: with 50 ticked, ticking another changes nothing
    // and says nothing; unticking one makes room for it. The list is created with the 50,
    // in the order they were ticked.
    void aNewListTakesAtMostFiftyMembers()
    {
        // The numbers are padded to two digits, from "contato01" to "contato51", one more than a
        // list takes.
        QStringList names;
        for (int i = 1; i <= 51; ++i) {
            names << QStringLiteral("contato%1").arg(i, 2, 10, QLatin1Char('0'));
            state().users.insert(names.last(), QJsonObject{{"display_name", QStringLiteral("Contato %1").arg(i)}});
            accepted(names.last());
        }
        wire();
        QVERIFY(load("screens/broadcast/BroadcastListsScreen.qml"));
        QTRY_VERIFY(shows("broadcastListsEmpty"));
        click("broadcastNewList");
        QTRY_VERIFY(harness->find("broadcastContacts"));
        QTRY_VERIFY(!harness->find("broadcastPages")->property("busy").toBool()); // the push has ended
        QQuickItem* list = harness->find("broadcastContacts");
        // Ana and bruno from init() are contacts as well, which makes 53, so the wait lasts until
        // the long list is in the view.
        QTRY_VERIFY(list->property("count").toInt() > 51);
        harness->type(harness->find("broadcastNameField"), "Todos");
        const auto* contacts = list->property("model").value<QAbstractItemModel*>();
        QVERIFY(contacts);
        // The number of the role is looked up by its name, so the test does not depend on the
        // order of the model's roles.
        const int keyRole = contacts->roleNames().key("key");
        // Ticks a contact's row, scrolled into view as the user would.
        const auto tick = [&](const QString& name) {
            // Asks for a single exact match, so a size other than 1 means that the contact is not
            // in the model.
            const QModelIndexList found = contacts->match(contacts->index(0, 0), keyRole, name, 1, Qt::MatchExactly);
            QVERIFY2(found.size() == 1, qPrintable(name));
            // A list view creates items only for rows in or near its visible part, so a row
            // further down has no item to click until it is scrolled to.
            QMetaObject::invokeMethod(list, "positionViewAtIndex", Q_ARG(int, found.first().row()), Q_ARG(int, 4 /* Contain */));
            QVERIFY2(harness->clickWhenInside("broadcastContactRow:" + name), qPrintable(name));
        };
        // A row that has no item at the moment counts as not ticked, so this is asked right after
        // tick() has brought the row into view.
        const auto ticked = [&](const QString& name) {
            QQuickItem* row = harness->find("broadcastContactRow:" + name);
            return row && row->property("checked").toBool();
        };

        for (const QString& name : names.first(50))
            tick(name);
        QTRY_COMPARE(text("broadcastMembersLine"), QStringLiteral("Membros: 50/50"));
        tick(names.last());
        // Compared at once after the click, together with the row and the error text: the refused
        // tick leaves all three as they were.
        QCOMPARE(text("broadcastMembersLine"), QStringLiteral("Membros: 50/50"));
        QVERIFY(!ticked(names.last()));
        QVERIFY(!shows("broadcastCreateError"));

        // The first contact has scrolled out of reach by now; tick() brings it back and the click
        // takes its tick away.
        tick(names.first()); // untick
        QTRY_COMPARE(text("broadcastMembersLine"), QStringLiteral("Membros: 49/50"));
        tick(names.last());
        QTRY_COMPARE(text("broadcastMembersLine"), QStringLiteral("Membros: 50/50"));
        QVERIFY(ticked(names.last()));

        QTRY_VERIFY(enabled("broadcastCreate"));
        click("broadcastCreate");
        QTRY_COMPARE(state().broadcasts.lists.size(), 1);
        QStringList members;
        for (const QJsonValue& member : state().broadcasts.lists.first().value("members").toArray())
            members << member.toString();
        // The first name was unticked and the 51st ticked last, so "contato02" to "contato51" are
        // expected in that order.
        QCOMPARE(members, names.mid(1));
        QTRY_VERIFY(shows("broadcastComposeScreen"));
    }
};

KOVA_TEST_MAIN(TestGroupScreens)
#include "tst_group_screens.moc"
