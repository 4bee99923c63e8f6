/*
 * Loads the application's root QML page over fake services and checks that the visible shell
 * follows the router: which screen appears, in which pane, and which navigation entry is lit. Most
 * tests build a fresh harness through loadApp, move the shared Router directly or by clicks, then
 * look items up by object name. Router changes are compared at once, while their effect on the
 * view is usually polled with the QTRY macros because it arrives through the event loop. A few
 * checks call the destination and screen tables directly and need no window.
 */
#include "app/router/router.h"
#include "app/router/router_provider.h"
#include "app/shell/screen_registry.h"
#include "app/shell/shell_destinations.h"
#include "app/shell/stored_session_hint.h"
#include "core/time/clock_provider.h"
#include "features/auth/domain/auth_actions_provider.h"
#include "platform/storage/key_value_store_provider.h"
#include "shared/navigation/pedido_de_foco_provider.h"
#include "support/fake_server/fake_auth_actions.h"
#include "support/harness/qml_harness.h"
#include "support/harness/sidebar_harness.h"
#include "support/harness/test_main.h"
#include "support/platform/fake_clock.h"
#include "support/platform/in_memory_key_value_store.h"

#include <QDirIterator>
#include <QFile>
#include <QQuickItem>
#include <QRegularExpression>
#include <QSet>
#include <QTest>

// The application's view as a user moves between the shell's destinations.
class TestShell : public QObject {
    Q_OBJECT

    std::unique_ptr<QmlHarness> harness;
    // Built on the container inside `harness`, so a harness has to exist before this is created.
    std::unique_ptr<SidebarHarness> sidebarData;
    // Shared with the container: the test drives and reads the same router that the loaded page is
    // given.
    std::shared_ptr<Router> router;
    std::shared_ptr<InMemoryKeyValueStore> store;

    // Builds a fresh application window in the given session state. The default size is wider than
    // the 720 pixel switch, so tests that pass no size get the desktop frame. The result is
    // checked by callers with QVERIFY, so a null root item ends the test.
    QQuickItem* loadApp(RouterSessionState session, QSize size = {1100, 720}, bool sessionStored = true)
    {
        // The old harness goes first, because its loaded page may still be using the sidebar data
        // set up for it.
        harness.reset();
        sidebarData.reset();
        harness = std::make_unique<QmlHarness>();
        // The sidebar's conversation list reads a fake server and a cache in temporary folders.
        sidebarData = std::make_unique<SidebarHarness>(harness->container, QStringLiteral("demo"), std::make_shared<FakeClock>());
        router = std::make_shared<Router>(session);
        store = std::make_shared<InMemoryKeyValueStore>();
        // The overrides are all in place before the page is loaded, so that nothing built during
        // the load picks up a provider's regular value.
        harness->container.overrideWithValue(routerProvider, router);
        // The explicit type argument lets the pointer to the in-memory store convert to a pointer
        // to the interface that the provider serves.
        harness->container.overrideWithValue<KeyValueStore>(keyValueStoreProvider, store);
        harness->container.overrideWithValue<AuthActions>(authActionsProvider, std::make_shared<FakeAuthActions>());
        harness->container.overrideWithValue(storedSessionHintProvider,
                                              std::make_shared<StoredSessionHint>(StoredSessionHint{sessionStored}));
        return harness->load(QStringLiteral("app/qml/AppRoot.qml"), {}, size);
    }
    bool shows(const QString& objectName)
    {
        return harness->shows(objectName);
    }
    // True when `item` lies inside `container` (by item parents).
    static bool inside(QQuickItem* item, QQuickItem* container)
    {
        // The walk starts at the item itself, so an item counts as inside itself. A null item or a
        // null container gives false, which makes a failed lookup fail the caller's QVERIFY
        // instead of crashing.
        for (QQuickItem* p = item; p; p = p->parentItem())
            if (p == container)
                return true;
        return false;
    }

private slots:
    // Qt Test runs this after each test function and each data row, also after a failure, so no
    // window or router carries over to the next one.
    void cleanup()
    {
        harness.reset();
        sidebarData.reset();
        router.reset();
        store.reset();
    }

    // Expected highlight for a location in the side rail and in the bottom bar. The two can
    // differ: "/broadcasts" lights rail entry 0 but bottom entry 4. A rail value of -1 stands for
    // no lit entry.
    void railHighlight_data()
    {
        QTest::addColumn<QString>("location");
        QTest::addColumn<int>("rail");
        QTest::addColumn<int>("nav");
        QTest::newRow("home") << "/" << 0 << 0;
        QTest::newRow("chat") << "/chat/7" << 0 << 0;
        QTest::newRow("contacts") << "/contacts" << 1 << 1;
        QTest::newRow("calls") << "/calls" << 2 << 2;
        QTest::newRow("archived") << "/archived" << 3 << 3;
        QTest::newRow("group details") << "/groups/new/details" << 4 << 4;
        QTest::newRow("broadcasts") << "/broadcasts" << 0 << 4;
        QTest::newRow("profile") << "/profile" << -1 << 4;
        QTest::newRow("offline settings") << "/settings/offline" << -1 << 0;
        QTest::newRow("api") << "/api" << -1 << 4;
        QTest::newRow("help") << "/help" << -1 << 4;
    }
    void railHighlight()
    {
        QFETCH(QString, location);
        QFETCH(int, rail);
        QFETCH(int, nav);
        // railIndex returns an optional, and its empty case is mapped to -1 to fit the table.
        // navIndex returns a plain number for each location here, so "/settings/offline" gives 0
        // there although the rail has no entry for it.
        QCOMPARE(ShellDestinations::railIndex(location).value_or(-1), rail);
        QCOMPARE(ShellDestinations::navIndex(location), nav);
    }

    // The router itself redirects when the session changes: the location is already right when
    // setSessionState returns, and only the view needs waiting for.
    void signedInSessionLeavesTheLoginAndExpiredOneReturns()
    {
        QVERIFY(loadApp(RouterSessionState::Anonymous));
        QCOMPARE(router->location(), QStringLiteral("/login"));
        QTRY_VERIFY(shows(QStringLiteral("loginScreen")));

        router->setSessionState(RouterSessionState::Authenticated);
        QCOMPARE(router->location(), QStringLiteral("/"));
        QTRY_VERIFY(shows(QStringLiteral("adaptiveShell")));
        QVERIFY(!harness->find(QStringLiteral("loginScreen")));

        // Leaves the home page first, so the expiry is seen to send the user to the login from
        // another location as well.
        router->go(QStringLiteral("/contacts"));
        router->setSessionState(RouterSessionState::Expired);
        QCOMPARE(router->location(), QStringLiteral("/login"));
        QTRY_VERIFY(shows(QStringLiteral("loginScreen")));
        QTRY_VERIFY(!harness->find(QStringLiteral("adaptiveShell")));
    }

    // While the saved session is being restored the shell at "/" builds its conversation
    // list only when a session was saved on this device; otherwise the list waits for a user
    // to sign in, and a start that restore sends to the sign-in screen never builds it.
    void conversationListIsBuiltForAUser_data()
    {
        QTest::addColumn<QSize>("size");
        QTest::addColumn<bool>("sessionStored");
        // The session state travels as an int and is cast back when it is applied to the router.
        QTest::addColumn<int>("decided");
        const int signedIn = int(RouterSessionState::Authenticated);
        QTest::newRow("desktop, saved session") << QSize(1100, 720) << true << signedIn;
        QTest::newRow("narrow, saved session") << QSize(420, 720) << true << signedIn;
        QTest::newRow("desktop, none saved, server signs in") << QSize(1100, 720) << false << signedIn;
        QTest::newRow("narrow, none saved, server signs in") << QSize(420, 720) << false << signedIn;
        QTest::newRow("desktop, none saved, signed out") << QSize(1100, 720) << false << int(RouterSessionState::Anonymous);
        QTest::newRow("narrow, none saved, expired") << QSize(420, 720) << false << int(RouterSessionState::Expired);
    }
    void conversationListIsBuiltForAUser()
    {
        QFETCH(QSize, size);
        QFETCH(bool, sessionStored);
        QFETCH(int, decided);
        QVERIFY(loadApp(RouterSessionState::Unknown, size, sessionStored));
        QTRY_VERIFY(shows(QStringLiteral("adaptiveShell")));
        if (sessionStored)
            QTRY_VERIFY(shows(QStringLiteral("conversationsList")));
        // Lets pending work finish before the negative check, since a list that is merely late
        // would otherwise look like one that is not built.
        harness->settle();
        QCOMPARE(harness->find(QStringLiteral("conversationsList")) != nullptr, sessionStored);

        // Counts frames in which the list exists. A list built briefly during the switch to the
        // login would be gone by the final check, but it would still raise this count.
        int framesWithTheList = 0;
        // The signal fires once per frame on the GUI thread, before the scene is synchronised for
        // rendering, so the item lookup is allowed here.
        QObject::connect(harness->view(), &QQuickWindow::afterAnimating, harness->view(), [this, &framesWithTheList] {
            if (harness->find(QStringLiteral("conversationsList")))
                ++framesWithTheList;
        });
        router->setSessionState(static_cast<RouterSessionState>(decided));
        // For a signed-in user the list has to appear, so the zero count below applies only to the
        // signed-out and expired rows.
        if (decided == int(RouterSessionState::Authenticated)) {
            QTRY_VERIFY(shows(QStringLiteral("conversationsList")));
            return;
        }
        QTRY_VERIFY(shows(QStringLiteral("loginScreen")));
        QTRY_VERIFY(!harness->find(QStringLiteral("adaptiveShell")));
        QCOMPARE(framesWithTheList, 0);
    }

    void desktopPanesFollowTheLocation()
    {
        QVERIFY(loadApp(RouterSessionState::Authenticated));
        QTRY_VERIFY(shows(QStringLiteral("adaptiveShell")));
        QQuickItem* sidebar = harness->find(QStringLiteral("sidebar"));
        QQuickItem* mainPane = harness->find(QStringLiteral("mainPane"));

        // "/": the conversation list beside the empty chat pane.
        QVERIFY(inside(harness->find(QStringLiteral("conversationsList")), sidebar));
        QVERIFY(inside(harness->find(QStringLiteral("conversationsHomePane")), mainPane));
        QVERIFY(shows(QStringLiteral("emptyChatPane")));
        QVERIFY(!shows(QStringLiteral("mainEmptyChatPane")));

        // On the desktop a chat fills only the main pane, and the list stays visible in the
        // sidebar.
        router->go(QStringLiteral("/chat/7"));
        QTRY_VERIFY(harness->find(QStringLiteral("chatScreen")));
        QVERIFY(inside(harness->find(QStringLiteral("chatScreen")), mainPane));
        QVERIFY(shows(QStringLiteral("conversationsList")));

        // Contacts takes the list's place in the sidebar, so the main pane falls back to its own
        // empty page, a different item from the one shown at "/".
        router->go(QStringLiteral("/contacts"));
        QTRY_VERIFY(harness->find(QStringLiteral("contactsScreen")));
        QVERIFY(inside(harness->find(QStringLiteral("contactsScreen")), sidebar));
        QVERIFY(!shows(QStringLiteral("conversationsList")));
        QVERIFY(shows(QStringLiteral("mainEmptyChatPane")));
    }

    void anotherConversationKeepsTheChatView()
    {
        QVERIFY(loadApp(RouterSessionState::Authenticated));
        router->go(QStringLiteral("/chat/7"));
        QTRY_VERIFY(harness->find(QStringLiteral("chatScreen")));
        // Kept to compare identity later: the same pointer after the second navigation means the
        // view was reused, not rebuilt.
        QQuickItem* chat = harness->find(QStringLiteral("chatScreen"));
        router->go(QStringLiteral("/chat/12?peer=ana"));
        // Gives queued view changes a chance to run; without it the old item could be found simply
        // because nothing had happened yet.
        QCoreApplication::processEvents();
        QCOMPARE(harness->find(QStringLiteral("chatScreen")), chat);
        // Path and query values arrive in one map: "/chat/12?peer=ana" gives conversationId 12 and
        // peer "ana".
        const QVariantMap arguments = chat->property("routeArguments").toMap();
        QCOMPARE(arguments.value(QStringLiteral("conversationId")).toLongLong(), 12);
        QCOMPARE(arguments.value(QStringLiteral("peer")).toString(), QStringLiteral("ana"));
    }

    void railAndFooterNavigate()
    {
        QVERIFY(loadApp(RouterSessionState::Authenticated));
        QTRY_VERIFY(shows(QStringLiteral("rail.calls")));
        harness->click(harness->find(QStringLiteral("rail.calls")));
        QCOMPARE(router->location(), QStringLiteral("/calls"));
        QVERIFY(harness->find(QStringLiteral("rail.calls"))->property("selected").toBool());
        harness->click(harness->find(QStringLiteral("rail.settings")));
        QCOMPARE(router->location(), QStringLiteral("/settings/offline"));
        // Settings has no rail index, so the entry selected by the previous click must be cleared
        // and no other one lit.
        for (const char* name : {"rail.chats", "rail.contacts", "rail.calls", "rail.archived", "rail.groups"})
            QVERIFY(!harness->find(QString::fromLatin1(name))->property("selected").toBool());
        QVERIFY(!shows(QStringLiteral("rail.integrations")));
        QCOMPARE(harness->find(QStringLiteral("rail.version"))->property("text").toString(),
                 QStringLiteral(KOVA_VERSION_DISPLAY));
    }

    // The sidebar starts at 360 and is held between 280 and 760. A drag of 500 would give 860 and
    // stores 760, one of -300 would give 60 and stores 280, and one of 41 stores 401.
    void draggingTheSidebarEdgeStoresTheWidth_data()
    {
        QTest::addColumn<int>("dx");
        QTest::addColumn<QString>("stored");
        QTest::newRow("far right") << 500 << "760";
        QTest::newRow("far left") << -300 << "280";
        QTest::newRow("a little") << 41 << "401";
    }
    void draggingTheSidebarEdgeStoresTheWidth()
    {
        QFETCH(int, dx);
        QFETCH(QString, stored);
        QVERIFY(loadApp(RouterSessionState::Authenticated, {1400, 720}));
        QTRY_VERIFY(shows(QStringLiteral("sidebarDragHandle")));
        QQuickItem* sidebar = harness->find(QStringLiteral("sidebar"));
        QTRY_COMPARE(sidebar->width(), 360.0);
        QQuickItem* handle = harness->find(QStringLiteral("sidebarDragHandle"));
        // The handle's scene position is read only after the layout has settled, so the press
        // lands on it.
        harness->settle();
        const QPoint start = handle->mapToScene(QPointF(4, 100)).toPoint();
        QTest::mousePress(harness->view(), Qt::LeftButton, Qt::NoModifier, start);
        // The pointer moves in two steps, both measured from the press point. For 41 they are 20
        // and 41, so a width that added up the offsets would end at 421 instead of 401.
        QTest::mouseMove(harness->view(), start + QPoint(dx / 2, 0));
        QTest::mouseMove(harness->view(), start + QPoint(dx, 0));
        QTest::mouseRelease(harness->view(), Qt::LeftButton, Qt::NoModifier, start + QPoint(dx, 0));
        QTRY_COMPARE(store->values.value(QStringLiteral("sidebar_width")), stored);
        harness->settle();
        // The width on screen must agree with the stored text, so the limits apply to both.
        QCOMPARE(sidebar->width(), stored.toDouble());
    }

    // Sets the harness up by hand because loadApp creates an empty store and loads at once,
    // leaving no moment to put a saved width in it.
    void storedWidthIsUsed()
    {
        harness = std::make_unique<QmlHarness>();
        router = std::make_shared<Router>(RouterSessionState::Authenticated);
        store = std::make_shared<InMemoryKeyValueStore>();
        // Inserted before the load so that it is there when the sidebar first asks. The value 1000
        // is above the upper limit, so the sidebar must open at 760: limits hold for saved widths
        // too, not just for drags.
        store->values.insert(QStringLiteral("sidebar_width"), QStringLiteral("1000"));
        harness->container.overrideWithValue(routerProvider, router);
        harness->container.overrideWithValue<KeyValueStore>(keyValueStoreProvider, store);
        QVERIFY(harness->load(QStringLiteral("app/qml/AppRoot.qml"), {}, {1400, 720}));
        QTRY_COMPARE(harness->find(QStringLiteral("sidebar"))->width(), 760.0);
    }

    void narrowShellHidesItsChromeOnAChat()
    {
        QVERIFY(loadApp(RouterSessionState::Authenticated, {400, 800}));
        QTRY_VERIFY(shows(QStringLiteral("bottomNav")));
        QVERIFY(shows(QStringLiteral("kovaHeader")));
        QVERIFY(shows(QStringLiteral("conversationsList"))); // the narrow home page
        QVERIFY(!shows(QStringLiteral("navigationRail")));

        harness->click(harness->find(QStringLiteral("nav.archived")));
        QCOMPARE(router->location(), QStringLiteral("/archived"));
        // A colour made from a plain RGB number is fully opaque, so this comparison also requires
        // an opaque label.
        QCOMPARE(harness->find(QStringLiteral("nav.archived.label"))->property("color").value<QColor>(),
                 QColor(0x20A078));

        router->go(QStringLiteral("/chat/3"));
        QTRY_VERIFY(!shows(QStringLiteral("bottomNav")));
        QVERIFY(!shows(QStringLiteral("kovaHeader")));
    }

    void maisSheetOpensFurtherDestinations()
    {
        QVERIFY(loadApp(RouterSessionState::Authenticated, {400, 800}));
        QTRY_VERIFY(shows(QStringLiteral("nav.more")));
        harness->click(harness->find(QStringLiteral("nav.more")));
        // Opening the sheet is not a navigation; the location changes only when an entry in it is
        // chosen.
        QCOMPARE(router->location(), QStringLiteral("/"));
        QTRY_VERIFY(shows(QStringLiteral("mais.broadcasts")));
        // Waits until the sheet is fully open, since a click aimed at an entry that is still
        // sliding could miss it.
        QTRY_VERIFY(harness->findObject(QStringLiteral("maisMenu"))->property("position").toDouble() >= 1.0);
        harness->click(harness->find(QStringLiteral("mais.broadcasts")));
        QCOMPARE(router->location(), QStringLiteral("/broadcasts"));
        // "/broadcasts" has no bottom entry of its own, so the entry that opened the sheet is lit
        // for it, in line with index 4 in the highlight table.
        QTRY_VERIFY(harness->find(QStringLiteral("nav.more"))->property("highlighted").toBool());
        QTRY_VERIFY(!shows(QStringLiteral("mais.broadcasts")));
    }

    // Crossing 720 pixels moves the open page between the frames without rebuilding it.
    void wideningKeepsTheOpenPage()
    {
        QVERIFY(loadApp(RouterSessionState::Authenticated, {600, 800}));
        router->go(QStringLiteral("/contacts"));
        QTRY_VERIFY(shows(QStringLiteral("contactsScreen")));
        QQuickItem* contacts = harness->find(QStringLiteral("contactsScreen"));
        QVERIFY(inside(contacts, harness->find(QStringLiteral("narrowBody"))));

        harness->view()->resize(1100, 800);
        QTRY_VERIFY(inside(contacts, harness->find(QStringLiteral("sidebar"))));
        // The same pointer in the new frame shows that the page was moved, which keeps whatever
        // state it holds.
        QCOMPARE(harness->find(QStringLiteral("contactsScreen")), contacts);
        QVERIFY(shows(QStringLiteral("navigationRail")));
        QVERIFY(!shows(QStringLiteral("bottomNav")));

        // 719 is the widest size still below the switch, so this tests the boundary as well as the
        // way back.
        harness->view()->resize(719, 800);
        QTRY_VERIFY(inside(contacts, harness->find(QStringLiteral("narrowBody"))));
    }

    void rootPagesSitAboveTheShell()
    {
        QVERIFY(loadApp(RouterSessionState::Authenticated));
        router->go(QStringLiteral("/contacts"));
        // push, unlike go, keeps the current page underneath, so pop can return to it.
        router->push(QStringLiteral("/call/active/5"));
        QTRY_VERIFY(shows(QStringLiteral("callNotFound")));
        // Asks only that the page exists, not that it is visible, as the pushed page lies on top
        // of it.
        QVERIFY(harness->find(QStringLiteral("contactsScreen")));
        router->pop();
        QTRY_VERIFY(!harness->find(QStringLiteral("callNotFound")));
        QVERIFY(shows(QStringLiteral("contactsScreen")));
    }

    void audioBarOpensTheMessage()
    {
        QVERIFY(loadApp(RouterSessionState::Authenticated));
        QTRY_VERIFY(harness->find(QStringLiteral("adaptiveShell")));
        QObject* shell = nullptr;
        // The view model has no object name to search for, so it is found among the shell's
        // QObject children by its class name.
        for (QObject* o : harness->find(QStringLiteral("adaptiveShell"))->children())
            if (o->inherits("ShellViewModel"))
                shell = o;
        QVERIFY(shell);
        // A conversation id of 0 must be ignored: the location stays "/" and no focus request is
        // left behind.
        QMetaObject::invokeMethod(shell, "openAudioMessage", Q_ARG(qint64, 0), Q_ARG(qint64, 5));
        QCOMPARE(router->location(), QStringLiteral("/"));
        QVERIFY(!harness->container.read(pedidoDeFocoProvider)->pedido());
        // With ids 9 and 5 the shell both opens "/chat/9" and leaves the request {9, 5}, which
        // names the conversation and then the message to focus.
        QMetaObject::invokeMethod(shell, "openAudioMessage", Q_ARG(qint64, 9), Q_ARG(qint64, 5));
        QCOMPARE(router->location(), QStringLiteral("/chat/9"));
        QCOMPARE(harness->container.read(pedidoDeFocoProvider)->pedido(), (PedidoDeFoco{9, 5}));
    }

    void everyRoutedScreenHasAView()
    {
        const QStringList placeholders = ScreenRegistry::placeholderScreens();
        // The placeholder names are joined into the failure message, so a failing run tells which
        // screens still have no view.
        QVERIFY2(placeholders.isEmpty(), qPrintable(placeholders.join(u',')));
    }

    // Every screen that a page of the module opens by name outside the route table: a profile
    // page's `openScreen("...")`, a page that loads a view itself through the registry, a
    // pushed page's `screenName`. The names are read from the module's own QML files, so a new
    // caller joins the table as soon as it is written.
    void everyScreenOpenedByNameHasAView_data()
    {
        QTest::addColumn<QString>("screen");
        // The first group captures the name in a call, the second the name in a `screenName`
        // property. Only quoted literals match; a name passed through a variable gives no row.
        static const QRegularExpression named(
            QStringLiteral(R"re(\b(?:openScreen|ScreenRegistry\.viewFor|ScreenRegistry\.hasView)\(\s*"([^"]+)")re"
                           R"re(|\bscreenName\s*:\s*"([^"]+)")re"));
        const QString module = QStringLiteral(":/qt/qml/Kova/");
        QSet<QString> rows;
        QDirIterator files(module, {QStringLiteral("*.qml")}, QDir::Files, QDirIterator::Subdirectories);
        while (files.hasNext()) {
            QFile file(files.next());
            QVERIFY(file.open(QIODevice::ReadOnly));
            // Cuts the module prefix so that the row title holds the path within the module.
            const QString caller = file.fileName().mid(module.size());
            for (const QRegularExpressionMatch& match : named.globalMatch(QString::fromUtf8(file.readAll()))) {
                const QString screen = match.hasCaptured(1) ? match.captured(1) : match.captured(2);
                const QString row = caller + QStringLiteral(": ") + screen;
                // A name repeated in one file gives one row, while two files naming the same
                // screen give two, so a failure points to the caller.
                if (!rows.contains(row)) {
                    rows.insert(row);
                    QTest::newRow(qPrintable(row)) << screen;
                }
            }
        }
        if (rows.isEmpty()) // the module's files were not found: fail rather than check nothing
            QTest::newRow("no page of the module names a screen") << QString();
    }
    void everyScreenOpenedByNameHasAView()
    {
        QFETCH(QString, screen);
        QVERIFY(ScreenRegistry::hasView(screen));
    }
};

// The moc output included below needs the full class definition, because a Q_OBJECT class defined
// in a .cpp file has no header for moc to include.
KOVA_TEST_MAIN(TestShell)
#include "tst_shell.moc"
