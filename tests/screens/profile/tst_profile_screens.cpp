/*
 * Drives the profile screens with clicks and keys against the fake chat server, then checks both
 * what a screen shows and what reached the server or the in-memory store. wire() sets up the
 * server, its address in the environment, the harness and the container overrides, so it has to
 * run before a test seeds data or loads a screen. Replies arrive through the event loop, which is
 * why the tests wait with the QTRY macros. Delays pass by advancing the one fake clock that the
 * server and the screens share. cleanup() takes the harness down before the server.
 */
#include "app/router/follow_session.h"
#include "app/router/router.h"
#include "app/router/router_provider.h"
#include "core/time/clock_provider.h"
#include "data/http/sessionless_api_client_provider.h"
#include "data/http/cookie_jar_provider.h"
#include "data/storage/secure_storage_service.h"
#include "features/auth/data/auth_api.h"
#include "features/auth/data/auth_providers.h"
#include "features/auth/data/auth_repository.h"
#include "features/auth/domain/auth_actions_provider.h"
#include "platform/media/media_platform_providers.h"
#include "platform/storage/key_value_store_provider.h"
#include "platform/storage/known_folders_provider.h"
#include "support/fake_server/fake_auth_actions.h"
#include "support/fake_server/fake_auth_endpoints.h"
#include "support/fake_server/fake_chat_server.h"
#include "support/fake_server/fake_endpoints.h"
#include "support/harness/await_task.h"
#include "support/harness/qml_harness.h"
#include "support/harness/test_main.h"
#include "support/platform/fake_clock.h"
#include "support/platform/fake_image_picker.h"
#include "support/platform/fake_known_folders.h"
#include "support/platform/in_memory_key_value_store.h"

#include <QJsonArray>
#include <QQuickItem>
#include <QTemporaryDir>
#include <QTest>

#include <algorithm>
#include <cstdlib>

// The profile screens as a user meets them, against the fake chat server.
class TestProfileScreens : public QObject {
    Q_OBJECT

    std::shared_ptr<FakeClock> clock;
    // Recreated by wire() for each test, so request counts and seeded accounts never carry over.
    std::unique_ptr<FakeChatServer> server;
    // Holds the view and the container of overrides. The screens in it talk to the server, so
    // cleanup() destroys it first.
    std::unique_ptr<QmlHarness> harness;
    // The container holds the same object, so an answer set after wiring is the one the screen
    // gets when it asks for a picture.
    std::shared_ptr<FakeImagePicker> picker;
    // Shared with the container as well: tests look into its values and can make its writes fail
    // while a screen is open.
    std::shared_ptr<InMemoryKeyValueStore> store;
    // One directory for the whole test object, not one per test. It is removed together with the
    // object.
    QTemporaryDir files;
    // What KOVA_SERVER_URL held before wire() changed it, put back by cleanup() so the change
    // stays within one test.
    QByteArray previousUrl;

    // A harness whose container talks to the fake server, the way start-up wires it.
    void wire()
    {
        // Milliseconds times 1000: the clock is started at the present time in microseconds.
        clock = std::make_shared<FakeClock>(QDateTime::currentMSecsSinceEpoch() * 1000);
        // The server gets the same clock as the container, so a single advance() moves both a
        // delayed reply and the timers of a screen.
        server = std::make_unique<FakeChatServer>(clock);
        QVERIFY(server->start() != 0);
        installFakeEndpoints(*server);
        seedDemoAccounts(server->state());
        server->state().actingUser = "demo";
        previousUrl = qgetenv("KOVA_SERVER_URL");
        // Set before the harness exists, so nothing its container creates can have picked up an
        // earlier address.
        qputenv("KOVA_SERVER_URL", server->baseUrl().toEncoded());
        harness = std::make_unique<QmlHarness>();
        picker = std::make_shared<FakeImagePicker>();
        harness->container.overrideWithValue<Clock>(clockProvider, clock);
        harness->container.overrideWithValue<KnownFolders>(knownFoldersProvider, std::make_shared<FakeKnownFolders>());
        store = std::make_shared<InMemoryKeyValueStore>();
        harness->container.overrideWithValue<KeyValueStore>(keyValueStoreProvider, store);
        harness->container.overrideWithValue<ImagePicker>(imagePickerProvider, picker);
        harness->container.overrideWithValue<AuthActions>(authActionsProvider, std::make_shared<FakeAuthActions>());
        // The jar is built from the container itself, so this comes after the other overrides.
        // buildCookieJar() is a task and has to be awaited before its result can be installed.
        harness->container.overrideWithValue(cookieJarProvider, awaitTask(buildCookieJar(harness->container)));
    }
    // The item that takes the typing has the field's object name with ".input" added.
    QQuickItem* input(const QString& field) { return harness->find(field + QStringLiteral(".input")); }
    // Gives an empty string while the item does not exist, so a QTRY_COMPARE can poll it during
    // loading without touching a null pointer.
    QString text(const QString& objectName)
    {
        QQuickItem* item = harness->find(objectName);
        return item ? item->property("text").toString() : QString();
    }

private slots:
    void cleanup()
    {
        harness.reset();
        server.reset();
        picker.reset();
        store.reset();
        qputenv("KOVA_SERVER_URL", previousUrl);
    }

    void editProfileSavesTrimmedValuesAndShowsUploadProgress()
    {
        wire();
        server->state().users.insert("demo", QJsonObject{{"display_name", "Demo"}, {"about", "Oi"}});
        // The window's height of 1000 is also the limit used further down to check that the whole
        // sheet fits.
        QVERIFY(harness->load("screens/profile/EditProfileScreen.qml", {}, QSize(1100, 1000)));
        // Waits for the profile read to fill the form. The fields after it are filled by the same
        // read and can be compared at once.
        QTRY_COMPARE(input("editDisplayName")->property("text").toString(), QStringLiteral("Demo"));
        QCOMPARE(input("editAbout")->property("text").toString(), QStringLiteral("Oi"));
        QCOMPARE(text("editUsername.input"), QStringLiteral("@demo"));

        // A picture chosen for the avatar: the bar follows the bytes sent while the reply waits.
        const QString picture = files.filePath("eu.png");
        QFile file(picture);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(QByteArray(300000, 'p'));
        file.close();
        picker->answer = PickedFile{picture, "eu.png", 300000};
        FakeChatServer::Fault slow;
        slow.delay = std::chrono::seconds(5);
        slow.times = 1;
        // Injected only after the form has loaded, because the fault works once and the form's own
        // read would have used it up. It holds the upload's reply for five seconds of the fake
        // clock, long enough to look at the bar.
        server->injectFault("/api/profile.php", slow);
        // Counted before the upload, so that the wait below can look for exactly one more request.
        const qsizetype profileRequests = server->requestsTo("/api/profile.php").size();
        harness->click(harness->find("editAvatar"));
        QObject* sheet = harness->findObject("avatarPickerSheet");
        // The sheet opens with a transition, and its position and buttons are used only once it
        // reports that it is open.
        QTRY_VERIFY(sheet->property("opened").toBool());
        // The whole sheet stands inside the window, its last choice included.
        QQuickItem* remove = harness->find("avatarSheetRemove");
        QVERIFY(remove->mapToScene(QPointF(0, remove->height())).y() <= 1000);
        harness->click(harness->find("avatarSheetGallery"));
        QQuickItem* bar = harness->find("avatarProgress");
        QTRY_VERIFY(bar->isVisible());
        // All bytes are sent but the reply is still held, so the bar is full and still visible. It
        // goes only after the clock moves.
        QTRY_COMPARE(bar->property("value").toDouble(), 1.0);
        // Avatar and cover have separate bars, and an avatar upload must not show the cover's.
        QVERIFY(!harness->find("coverProgress")->isVisible());
        // The server holds its reply from the moment it has read the whole upload, which may
        // come after the client has handed over its last byte.
        QTRY_COMPARE(server->requestsTo("/api/profile.php").size(), profileRequests + 1);
        clock->advance(std::chrono::seconds(5));
        QTRY_VERIFY(!bar->isVisible());
        QTRY_COMPARE(text("profileSnackBarText"), QStringLiteral("Foto atualizada."));
        QCOMPARE(server->state().profile.uploads.size(), 1);

        // Blanks around both values go before sending.
        QQuickItem* name = input("editDisplayName");
        // Typing adds to the text already there, so the loaded value is cleared first.
        name->setProperty("text", QString());
        harness->type(name, "  Ana Demo  ");
        QQuickItem* about = input("editAbout");
        about->setProperty("text", QString());
        harness->type(about, " Sobre mim ");
        harness->click(harness->find("editSave"));
        // The save is asynchronous, so the test waits for the server's data to change. Both values
        // travel in one request, so "about" can be compared without another wait.
        QTRY_COMPARE(server->state().users.value("demo").value("display_name").toString(), QStringLiteral("Ana Demo"));
        QCOMPARE(server->state().users.value("demo").value("about").toString(), QStringLiteral("Sobre mim"));
    }

    void peerNotesDoNotOverwriteTyping()
    {
        wire();
        server->state().users.insert("ana", QJsonObject{{"display_name", "Ana Souza"}});
        // Notes are kept per owner and contact: these are the ones that demo wrote about ana.
        server->state().profile.notes["demo"].insert("ana", "Primeira nota");
        QVERIFY(harness->load("screens/profile/PeerProfileScreen.qml",
                              {{"routeArguments", QVariantMap{{"peer", "ana"}}}}, QSize(1100, 1000)));
        QTRY_COMPARE(text("notesField"), QStringLiteral("Primeira nota"));
        QCOMPARE(text("profileName"), QStringLiteral("Ana Souza"));

        // The user types; a fresh read of the profile brings other notes: the typing stays.
        QQuickItem* notes = harness->find("notesField");
        harness->type(notes, " e mais");
        const QString typed = notes->property("text").toString();
        QVERIFY(typed.contains("e mais"));
        // Differs both from the first note and from the typed text, so an overwritten field would
        // show in the comparison below.
        server->state().profile.notes["demo"].insert("ana", "Nota do servidor");
        // The fresh read also renames ana: the name shows once the read has reached the screen.
        server->state().users.insert("ana", QJsonObject{{"display_name", "Ana Souza Lima"}});
        // Drops the kept profile while the page is open, which makes the page read it again.
        harness->container.invalidate(peerProfileProviderFor("ana"));
        // One request from loading the page and one from the invalidation.
        QTRY_COMPARE(server->requestsTo("/api/profile.php").size(), 2);
        QTRY_COMPARE(text("profileName"), QStringLiteral("Ana Souza Lima"));
        QCOMPARE(notes->property("text").toString(), typed);

        // Saved: the status shows, and a failed save says why and leaves the card usable.
        harness->click(harness->find("notesSave.button"));
        QTRY_COMPARE(text("notesSave.status"), QStringLiteral("Salvo com sucesso"));
        QCOMPARE(server->state().profile.notes["demo"].value("ana"), typed);
        // From here on every request to this path gets a 403 without an error text, so the status
        // has to show the text the client keeps for that case.
        server->handle("/api/profile.php", FakeChatServer::replyWith(FakeResponse::json(QJsonObject{}, 403)));
        harness->click(harness->find("notesSave.button"));
        QTRY_COMPARE(text("notesSave.status"), QStringLiteral("Sem permissão para salvar notas deste contato."));
        // After a failure the button must work again and the typed notes must still be there, or
        // the user could not retry.
        QVERIFY(harness->find("notesSave.button")->isEnabled());
        QCOMPARE(notes->property("text").toString(), typed);
    }

    void nicknameSavesOnThisDeviceAndAFailureLeavesTheCardUsable()
    {
        wire();
        QVERIFY(harness->load("screens/profile/PeerProfileScreen.qml",
                              {{"routeArguments", QVariantMap{{"peer", "ana"}}}}, QSize(1100, 1000)));
        QQuickItem* field = harness->find("nicknameField");
        QTRY_VERIFY(field && field->isVisible());
        harness->type(field, " Aninha ");
        harness->click(harness->find("nicknameShowInLists"));
        harness->click(harness->find("nicknameSave.button"));
        QTRY_COMPARE(text("nicknameSave.status"), QStringLiteral("Salvo com sucesso"));
        // The nickname is looked for in the device's key-value store and not on the server.
        QVERIFY(store->values.value("contact_nicknames_v1").contains("Aninha"));
        // The success status lasts 2000 ms of the fake clock: it is still there at 1999 and goes
        // with the one millisecond added below.
        clock->advance(std::chrono::milliseconds(1999));
        QCOMPARE(text("nicknameSave.status"), QStringLiteral("Salvo com sucesso"));
        clock->advance(std::chrono::milliseconds(1));
        QTRY_COMPARE(text("nicknameSave.status"), QString());

        // Writes fail from here on, so the same button that just succeeded now takes the failure
        // path.
        store->failWrites = true;
        harness->click(harness->find("nicknameSave.button"));
        QTRY_COMPARE(text("nicknameSave.status"), QStringLiteral("Não foi possível salvar o apelido."));
        QVERIFY(harness->find("nicknameSave.button")->isEnabled());
        QVERIFY(field->isEnabled());
    }

    // The peer's cover and avatar open full screen, each alone under its own title; a
    // picture of the shared media opens with every picture loaded, at the one tapped.
    void peerPicturesOpenFullScreen()
    {
        wire();
        server->state().users.insert("ana", QJsonObject{{"display_name", "Ana Souza"}});
        server->state().profile.covers.insert("ana", "capa-ana.png");
        QJsonArray media;
        // Four attachments, of which 31 is a "file" and the other three are images. The gallery is
        // therefore expected to hold 33, 32 and 30, in that order.
        for (const int id : {33, 32, 31, 30})
            media.append(QJsonObject{{"id", id}, {"sender", "ana"}, {"msg_type", id == 31 ? "file" : "image"}});
        server->state().profile.attachments.insert(FakeProfileState::attachmentsKey("demo", "ana", "media"), media);
        QVERIFY(harness->load("screens/profile/PeerProfileScreen.qml",
                              {{"routeArguments", QVariantMap{{"peer", "ana"}}}}, QSize(1100, 1000)));
        QTRY_COMPARE(text("profileName"), QStringLiteral("Ana Souza"));
        // The viewer lies over the whole window, above the page.
        const auto viewer = [&]() { return QmlHarness::findUnder(harness->view()->contentItem(), "imageViewer"); };
        // Waits for the viewer, checks its title, addresses and page, then closes it with Escape
        // and waits until it is gone. Without that last wait the next tap could land on the viewer
        // that covers the page. Only the ends of the addresses are compared, since the server's
        // address in front of them is not fixed.
        const auto viewerShows = [&](const QString& title, const QStringList& urlEnds, int index) {
            QTRY_VERIFY2(viewer() && viewer()->isVisible(), qPrintable(title));
            QCOMPARE(viewer()->property("title").toString(), title);
            const QStringList urls = viewer()->property("urls").toStringList();
            QCOMPARE(urls.size(), urlEnds.size());
            for (qsizetype i = 0; i < urls.size(); ++i)
                QVERIFY2(urls[i].endsWith(urlEnds[i]), qPrintable(urls[i]));
            QTRY_COMPARE(QmlHarness::findUnder(viewer(), "imageViewerPager")->property("currentIndex").toInt(), index);
            QTest::keyClick(harness->view(), Qt::Key_Escape);
            QTRY_VERIFY(!viewer());
        };

        harness->click(harness->find("profileCover"));
        viewerShows("Capa", {"capa-ana.png"}, 0);
        harness->click(harness->find("profileAvatar"));
        viewerShows("Ana Souza", {"/api/serve_avatar.php?user=ana"}, 0);

        // The picture that is a file is not in the grid, nor among the pictures shown.
        harness->click(harness->find("peerGallery"));
        // Three images give thumbnails 0 to 2, and a thumbnail 3 would mean that the file had
        // slipped in.
        QTRY_VERIFY(harness->find("galleryThumb.2") && harness->find("galleryThumb.2")->isVisible());
        QVERIFY(!harness->find("galleryThumb.3"));
        // The page stack takes taps again once the gallery has slid in.
        QQuickItem* stack = harness->find("galleryThumb.1");
        // Climbs from a thumbnail through its parents to the page stack. The null check ends the
        // climb if there is no stack above.
        while (stack && !stack->inherits("QQuickStackView"))
            stack = stack->parentItem();
        QVERIFY(stack);
        QTRY_VERIFY(!stack->property("busy").toBool());
        harness->click(harness->find("galleryThumb.1"));
        // Thumbnail 1 is picture 32, so the viewer opens at index 1 with all three pictures in the
        // grid's order.
        viewerShows(QString(), {"serve_image.php?id=33", "serve_image.php?id=32", "serve_image.php?id=30"}, 1);
    }

    void botsGetANoticeInsteadOfNotes()
    {
        wire();
        // The display name carries tags on purpose, to see that the page shows them as typed.
        server->state().users.insert("qb12_suporte", QJsonObject{{"display_name", "<b>Suporte</b>"}});
        QVERIFY(harness->load("screens/profile/PeerProfileScreen.qml",
                              {{"routeArguments", QVariantMap{{"peer", "qb12_suporte"}}}}));
        QTRY_VERIFY(harness->find("botNotesCard") && harness->find("botNotesCard")->isVisible());
        // The notes card is still found for a bot, only hidden, so its visibility is what counts
        // here.
        QVERIFY(!harness->find("notesCard")->isVisible());
        QVERIFY(harness->find("nicknameCard")->isVisible());
        QCOMPARE(text("profileName"), QStringLiteral("<b>Suporte</b>"));
        // The text property would read the same even if the tags were rendered as bold, so the
        // format has to be checked separately.
        QCOMPARE(harness->find("profileName")->property("textFormat").toInt(), int(Qt::PlainText));
        // No "about" was seeded for this account, and the page shows a dash in its place.
        QCOMPARE(text("peerAbout"), QStringLiteral("—"));
    }

    void peerPageHasTwoColumnsFrom720Pixels_data()
    {
        QTest::addColumn<int>("width");
        QTest::addColumn<int>("columns");
        // The two widths lie on either side of the 720 pixels in the test's name.
        QTest::newRow("narrow") << 500 << 1;
        QTest::newRow("wide") << 1100 << 2;
    }
    void peerPageHasTwoColumnsFrom720Pixels()
    {
        QFETCH(int, width);
        QFETCH(int, columns);
        wire();
        QVERIFY(harness->load("screens/profile/PeerProfileScreen.qml",
                              {{"routeArguments", QVariantMap{{"peer", "demo"}}}}, QSize(width, 800)));
        QTRY_VERIFY(harness->find("peerColumns") && harness->find("peerColumns")->isVisible());
        QCOMPARE(harness->find("peerColumns")->property("columns").toInt(), columns);
    }

    void aFailedOwnProfileOffersToTryAgain()
    {
        wire();
        server->state().users.insert("demo", QJsonObject{{"display_name", "Demo"}});
        FakeChatServer::Fault down;
        down.status = 503;
        down.times = 1;
        // Injected before loading, because the screen reads the profile as it opens. The 503 is
        // given once: the first read fails, and the retry gets the real profile.
        server->injectFault("/api/profile.php", down);
        QVERIFY(harness->load("screens/profile/ProfileScreen.qml", {}, QSize(500, 1200)));
        QTRY_VERIFY(harness->find("profileRetry") && harness->find("profileRetry")->isVisible());
        // Only the prefix is compared, the one that the profile provider puts before a failure's
        // text.
        QVERIFY(text("profileErrorText").startsWith("Bad state: "));
        harness->click(harness->find("profileRetry"));
        QTRY_COMPARE(text("profileName"), QStringLiteral("Demo"));
        QCOMPARE(text("profileUsername"), QStringLiteral("@demo"));
        QVERIFY(text("profileVersion").startsWith("Versão "));
    }

    void signOutFromTheHubLandsOnTheLoginScreen()
    {
        wire();
        auto router = std::make_shared<Router>(RouterSessionState::Unknown);
        // Overridden before the app root loads, so that the root and this test use the same
        // router.
        harness->container.overrideWithValue(routerProvider, router);
        auto session = harness->container.read(sessionControllerProvider);
        QVERIFY(awaitTask(session->login("demo", "demo1234")).isOk());
        // Ties the router to the session. This is what turns the sign-out at the end into a move
        // to the login screen.
        followSession(*router, *session);
        // Set before the root is loaded, so the app opens on the hub.
        router->go("/profile");
        QVERIFY(harness->load("app/qml/AppRoot.qml", {}, QSize(1100, 1200)));
        QTRY_VERIFY(harness->find("hubRow.signOut") && harness->find("hubRow.signOut")->isVisible());

        // Dismissed: still signed in.
        harness->click(harness->find("hubRow.signOut"));
        // Looked up with findObject() because a dialog is a popup and not a QQuickItem. Its
        // background is an item, and so can be mapped to the scene below.
        QObject* dialog = harness->findObject("signOutDialog");
        QTRY_VERIFY(dialog->property("opened").toBool());
        // The title and the text stand on the dialog's own panel, as drawn by the software
        // renderer too, not on the dimmed page beneath.
        auto* panel = dialog->property("background").value<QQuickItem*>();
        QVERIFY(panel && panel->isVisible());
        // The panel's own coordinates start at its corner, while the grabbed frame covers the
        // whole window, so the area is mapped to the scene first.
        const QRectF area = panel->mapRectToScene(QRectF(0, 0, panel->width(), panel->height()));
        const QImage frame = harness->view()->grabWindow();
        const QColor surface = panel->property("color").value<QColor>();
        // Three spots just inside the panel: near the top right, at 45% of the height on the
        // right, and near the bottom left. Together they cover the panel from top to bottom.
        for (const QPointF& spot : {area.topRight() + QPointF(-16, 16), area.topRight() + QPointF(-16, area.height() * 0.45),
                                    area.bottomLeft() + QPointF(16, -14)}) {
            // Within a shade of the panel's colour (the last frame of the opening may blend).
            const QColor seen = frame.pixelColor(spot.toPoint());
            // The largest difference among red, green and blue counts. With a surface of 250, 250,
            // 250, a pixel of 245, 250, 252 is 5 off and passes, while 243 in any channel is 7 off
            // and fails.
            const int off = std::max({std::abs(seen.red() - surface.red()), std::abs(seen.green() - surface.green()),
                                      std::abs(seen.blue() - surface.blue())});
            QVERIFY2(off <= 6, qPrintable(seen.name() + QStringLiteral(" over ") + surface.name()));
        }
        harness->click(harness->find("signOutCancel"));
        // Waits until the dialog is no longer visible, so the next click on the hub's row is not
        // caught by a dialog that is still closing.
        QTRY_VERIFY(!dialog->property("visible").toBool());
        QCOMPARE(session->currentUsername(), QStringLiteral("demo"));

        harness->click(harness->find("hubRow.signOut"));
        QTRY_VERIFY(dialog->property("opened").toBool());
        harness->click(harness->find("signOutConfirm"));
        // The test never moves the router itself: the location changes because the router follows
        // the session that has just ended.
        QTRY_COMPARE(router->location(), QStringLiteral("/login"));
        QCOMPARE(session->currentUsername(), QString());
        QTRY_VERIFY(harness->find("loginUsername.input") != nullptr);
    }

private:
    // Only declared here. The body comes after the include of profile_providers.h further down,
    // which it needs.
    static const Provider<AsyncValue<Profile>>& peerProfileProviderFor(const QString& user);
};

#include "features/profile/data/profile_providers.h"

// Passes on the reference from peerProfileProvider(), so invalidate() acts on the provider that
// the page reads. That function has to return a reference to a lasting provider, since a temporary
// would be gone on return.
const Provider<AsyncValue<Profile>>& TestProfileScreens::peerProfileProviderFor(const QString& user)
{
    return peerProfileProvider(user);
}

KOVA_TEST_MAIN(TestProfileScreens)
#include "tst_profile_screens.moc"
