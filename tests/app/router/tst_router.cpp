/*
 * Checks how locations become page stacks, how the session state redirects them, and how a router
 * moves between them. Qt Test calls a slot ending in _data first and then runs the slot of the
 * same name once per row it added. The tests build their own Router, so no navigation state passes
 * from one to another. The session comes from a constructor argument, setSessionState or a
 * FakeSession, and tableRedirect replaces the usual redirect rules where the chain itself is under
 * test. A message expectation has to be set before the navigation that logs it.
 */
#include "app/router/compute_redirect.h"
#include "app/router/route_table.h"
#include "app/router/router.h"
#include "app/router/router_provider.h"
#include "support/harness/test_main.h"

#include <QSignalSpy>
#include <QTest>

// Stand-ins for the calls and share features' value types, which the router recognises
// by type name. Hidden so they never merge with the real types of the application module.
struct __attribute__((visibility("hidden"))) Call {
    // Read back by the extras test to show that the value itself arrived, as the struct declares
    // no comparison operator.
    qint64 id = 0;
};
struct __attribute__((visibility("hidden"))) SharedItem {
    QString text;
};

namespace {

QVariantMap args(std::initializer_list<std::pair<QString, QVariant>> items)
{
    // A name given twice keeps its last value, since insert overwrites.
    QVariantMap map;
    for (const auto& [key, value] : items)
        map.insert(key, value);
    return map;
}

// An invalid QVariant. In an expected map it means that the argument is present without a value,
// which is not equal to a map that lacks the name.
const QVariant none;

/// The debug line of a location that matches no route.
void expectUnknownLocationLog(const QString& location)
{
    // One call covers one message, and Qt Test fails the test if the message never comes. The text
    // has to match exactly, query included.
    QTest::ignoreMessage(QtDebugMsg, qPrintable("[router] rota desconhecida ignorada: " + location));
}

/// A session source as the session controller will be: a state and a change signal.
class FakeSession : public QObject {
    Q_OBJECT
public:
    // A test may set this directly before a router listens, which changes the state without a
    // signal.
    RouterSessionState state = RouterSessionState::Unknown;
    void set(RouterSessionState s)
    {
        // Stored before the signal, because the router's reader fetches the state from here when
        // changed() arrives.
        state = s;
        emit changed();
    }
signals:
    void changed();
};

/// A redirect that follows a fixed table, whatever the session.
Router::RedirectFunction tableRedirect(QHash<QString, QString> table)
{
    // The table is captured by value, so the function outlives the call that made it. A location
    // missing from the table gives nullopt, which means stay.
    return [table](const QString& location, RouterSessionState) -> std::optional<QString> {
        if (table.contains(location))
            return table.value(location);
        return std::nullopt;
    };
}

} // namespace

// Lets the enum be the type of a test data column. The macro has to stand at global scope and
// ahead of the first addColumn that uses it.
Q_DECLARE_METATYPE(RouterSessionState)

class TestRouter : public QObject {
    Q_OBJECT
private slots:
    void everyLocationResolvesToItsScreen_data()
    {
        // The values streamed into a row must follow this column order and these types. A plain
        // string literal is stored as a QString, so it fits the text columns, while the enums
        // travel as int.
        QTest::addColumn<QString>("location");
        QTest::addColumn<QString>("screen");
        QTest::addColumn<int>("navigator");
        QTest::addColumn<int>("desktopKind");
        QTest::addColumn<int>("narrowKind");
        QTest::addColumn<int>("pageCount");
        QTest::addColumn<QVariantMap>("arguments");

        // Short names keep the rows readable; none_ has its underscore because none is already the
        // empty QVariant above.
        const int root = int(RouteNavigator::Root), shell = int(RouteNavigator::Shell);
        const int plain = int(PageKind::Default), none_ = int(PageKind::NoTransition),
                  dialog = int(PageKind::FullScreenDialog);

        QTest::newRow("login") << "/login" << "LoginScreen" << root << plain << plain << 1 << QVariantMap();
        QTest::newRow("register") << "/register" << "RegisterScreen" << root << plain << plain << 1 << QVariantMap();
        QTest::newRow("forgot") << "/forgot" << "ForgotPasswordScreen" << root << plain << plain << 1 << QVariantMap();
        // The route exists, but without a Call as its extra it shows the not-found screen and
        // passes no arguments.
        QTest::newRow("active call without a Call") << "/call/active/7" << "_CallNotFound" << root << plain << plain
                                                    << 1 << QVariantMap();
        // The call id stays text, unlike a conversation id, and extra is present although nothing
        // was passed.
        QTest::newRow("incoming call") << "/call/incoming/c-9" << "IncomingCallScreen" << root << plain << plain << 1
                                       << args({{"callId", QString("c-9")}, {"extra", none}});
        QTest::newRow("group info") << "/group/12/info" << "GroupInfoScreen" << root << plain << plain << 1
                                    << args({{"conversationId", qint64(12)}});
        // On the group routes an id that is no number becomes 0 and the screen still opens. The
        // chat route differs: there such an id makes the location unknown.
        QTest::newRow("group info, id abc") << "/group/abc/info" << "GroupInfoScreen" << root << plain << plain << 1
                                            << args({{"conversationId", qint64(0)}});
        QTest::newRow("group settings") << "/group/12/settings" << "GroupSettingsScreen" << root << plain << plain
                                        << 1 << args({{"conversationId", qint64(12)}});
        // Exponent notation is not read as 1000; the id counts as no number and gives 0.
        QTest::newRow("group settings, id 1e3") << "/group/1e3/settings" << "GroupSettingsScreen" << root << plain
                                                << plain << 1 << args({{"conversationId", qint64(0)}});
        QTest::newRow("invite link") << "/group/12/invite" << "InviteLinkScreen" << root << plain << plain << 1
                                     << args({{"conversationId", qint64(12)}, {"inviteToken", none}});
        // Without an extra, items is an empty list and not an invalid value, so the screen can
        // iterate it at once.
        QTest::newRow("share") << "/share" << "ShareTargetScreen" << root << dialog << dialog << 1
                               << args({{"items", QVariantList()}});
        QTest::newRow("home") << "/" << "_ConversationsHomePane" << shell << none_ << none_ << 1 << QVariantMap();
        // The chat lies on top of the home pane, hence two pages. Its page kind depends on the
        // layout: no transition on desktop, a full-screen dialog when narrow.
        QTest::newRow("chat with peer") << "/chat/12?peer=ana" << "ChatScreen" << shell << none_ << dialog << 2
                                        << args({{"conversationId", qint64(12)}, {"peer", QString("ana")}});
        QTest::newRow("chat without peer") << "/chat/12" << "ChatScreen" << shell << none_ << dialog << 2
                                           << args({{"conversationId", qint64(12)}, {"peer", none}});
        // The unrelated x parameter is dropped. In the query a plus sign becomes a space and
        // %C3%BA is decoded as UTF-8, so ana+l%C3%BAcia arrives as "ana lúcia".
        QTest::newRow("chat, encoded peer") << "/chat/7?x=1&peer=ana+l%C3%BAcia" << "ChatScreen" << shell << none_
                                            << dialog << 2
                                            << args({{"conversationId", qint64(7)}, {"peer", QString("ana lúcia")}});
        QTest::newRow("contacts") << "/contacts" << "ContactsScreen" << shell << none_ << none_ << 1 << QVariantMap();
        QTest::newRow("contacts, trailing slash") << "/contacts/" << "ContactsScreen" << shell << none_ << none_ << 1
                                                  << QVariantMap();
        QTest::newRow("calls") << "/calls" << "CallsScreen" << shell << none_ << none_ << 1 << QVariantMap();
        QTest::newRow("new group") << "/groups/new" << "CreateGroupStepMembersScreen" << shell << none_ << none_ << 1
                                   << QVariantMap();
        QTest::newRow("new group details") << "/groups/new/details" << "CreateGroupStepDetailsScreen" << shell
                                           << plain << plain << 1 << QVariantMap();
        QTest::newRow("new group permissions") << "/groups/new/details/permissions"
                                               << "CreateGroupStepPermissionsScreen" << shell << plain << plain << 1
                                               << QVariantMap();
        QTest::newRow("profile") << "/profile" << "ProfileScreen" << shell << none_ << none_ << 1 << QVariantMap();
        // The fixed word edit has to win over the :peer pattern, which would otherwise take it as
        // a peer name.
        QTest::newRow("profile edit") << "/profile/edit" << "EditProfileScreen" << shell << plain << plain << 1
                                      << QVariantMap();
        QTest::newRow("peer profile") << "/profile/ana" << "PeerProfileScreen" << shell << none_ << none_ << 1
                                      << args({{"peer", QString("ana")}});
        // Path parameters are percent-decoded as well, so %20 arrives as a space.
        QTest::newRow("peer profile, encoded") << "/profile/ana%20maria" << "PeerProfileScreen" << shell << none_
                                               << none_ << 1 << args({{"peer", QString("ana maria")}});
        QTest::newRow("archived") << "/archived" << "ArchivedScreen" << shell << none_ << none_ << 1 << QVariantMap();
        QTest::newRow("broadcasts") << "/broadcasts" << "BroadcastListsScreen" << shell << none_ << none_ << 1
                                    << QVariantMap();
        QTest::newRow("integrations") << "/api" << "IntegrationsHubScreen" << shell << none_ << none_ << 1
                                      << QVariantMap();
        QTest::newRow("help") << "/help" << "HelpScreen" << shell << none_ << none_ << 1 << QVariantMap();
        QTest::newRow("offline settings") << "/settings/offline" << "OfflineSettingsScreen" << shell << none_ << none_
                                          << 1 << QVariantMap();
    }

    void everyLocationResolvesToItsScreen()
    {
        QFETCH(QString, location);
        QFETCH(QString, screen);
        QFETCH(int, navigator);
        QFETCH(int, desktopKind);
        QFETCH(int, narrowKind);
        QFETCH(int, pageCount);
        QFETCH(QVariantMap, arguments);

        const auto pages = RouteTable::resolve(location);
        // Checked before the dereferences below, which need a result.
        QVERIFY(pages);
        QCOMPARE(pages->size(), pageCount);
        // The last page is the one on top; with two pages the first is the home pane beneath it.
        const RoutePage& page = pages->last();
        QCOMPARE(page.screen, screen);
        QCOMPARE(int(page.navigator()), navigator);
        QCOMPARE(int(page.pageKind(true)), desktopKind);
        QCOMPARE(int(page.pageKind(false)), narrowKind);
        // Compares whole maps, so a surplus or missing argument name fails just like a wrong
        // value.
        QCOMPARE(page.arguments, arguments);
        if (pageCount == 2)
            QCOMPARE(pages->first().screen, QStringLiteral("_ConversationsHomePane"));

        // The router lands there too when nothing redirects.
        Router router(RouterSessionState::Unknown);
        // The Unknown session redirects nowhere, so one setup reaches both sign-in and signed-in
        // screens. With Authenticated, for example, /login would land on home.
        const RouteNavigation navigation = router.go(location);
        QCOMPARE(router.currentPage().screen, screen);
        QVERIFY(!navigation.unknownLocation);
    }

    void noRouteIsShadowedByAnEarlierOne()
    {
        // Builds a matching location from each pattern and expects the same route back. A pattern
        // such as /profile/:peer becomes /profile/ana; the sample value must not be a fixed word
        // of another route, such as edit.
        for (const RouteDefinition& route : RouteTable::routes()) {
            QString location = route.pattern;
            location.replace(QLatin1String(":conversationId"), QLatin1String("5"));
            location.replace(QLatin1String(":callId"), QLatin1String("5"));
            location.replace(QLatin1String(":id"), QLatin1String("5"));
            location.replace(QLatin1String(":peer"), QLatin1String("ana"));
            const auto pages = RouteTable::resolve(location);
            QVERIFY2(pages, qPrintable(location));
            // Compares addresses, so it relies on resolve pointing into the very list that
            // routes() returns.
            QCOMPARE(pages->last().route, &route);
        }
        // Changes with the route table. The location rows above cover the same 24 patterns, so a
        // new route needs a row there as well as a new number here.
        QCOMPARE(RouteTable::routes().size(), 24);
    }

    void unknownLocationsGoHome_data()
    {
        QTest::addColumn<QString>("location");
        QTest::newRow("no such route") << "/nope";
        QTest::newRow("chat without id") << "/chat";
        // The query does not rescue a bad id: the path alone decides whether the route matches.
        QTest::newRow("chat, id not a number") << "/chat/abc?peer=ana";
        // Twenty digits are more than a qint64 can hold, whose largest value has nineteen, so the
        // id is refused rather than cut short.
        QTest::newRow("chat, id too large") << "/chat/99999999999999999999";
        QTest::newRow("groups alone") << "/groups";
        QTest::newRow("case differs") << "/Contacts";
        QTest::newRow("extra segment") << "/profile/ana/more";
        // The empty segment is not collapsed, so this is neither /group/info nor a group with an
        // empty id.
        QTest::newRow("empty segment") << "/group//info";
        QTest::newRow("relative") << "contacts";
        QTest::newRow("absolute URL") << "https://example.com/contacts";
    }

    void unknownLocationsGoHome()
    {
        QFETCH(QString, location);
        Router router(RouterSessionState::Authenticated);
        // Leaves home first. Starting from "/", the fall back to home would not change the
        // location and the signal count below would prove nothing.
        router.go(QStringLiteral("/contacts"));
        QSignalSpy locations(&router, &Router::locationChanged);

        expectUnknownLocationLog(location);
        const RouteNavigation navigation = router.go(location);

        QVERIFY(navigation.unknownLocation);
        QCOMPARE(router.location(), QStringLiteral("/"));
        QCOMPARE(router.currentPage().screen, QStringLiteral("_ConversationsHomePane"));
        // One change, from /contacts straight to home: the unknown location is not announced on
        // the way.
        QCOMPARE(locations.size(), 1);
    }

    void redirectTable_data()
    {
        QTest::addColumn<RouterSessionState>("session");
        QTest::addColumn<QString>("location");
        QTest::addColumn<QString>("target"); // empty: stay

        using S = RouterSessionState;
        const QList<QPair<const char*, S>> states{{"unknown", S::Unknown},
                                                  {"anonymous", S::Anonymous},
                                                  {"expired", S::Expired},
                                                  {"authenticated", S::Authenticated}};
        // Four states times nine locations give 36 rows. The last two locations probe the edges of
        // the sign-in test, with a further segment and with a longer word.
        for (const auto& [name, state] : states) {
            for (const char* location : {"/login", "/register", "/forgot", "/", "/chat/12", "/contacts",
                                         "/call/incoming/3", "/login/extra", "/loginx"}) {
                // Taken from the router's own helper, so the table checks that computeRedirect
                // agrees with isSignInLocation, not which locations count as sign-in.
                const bool signIn = isSignInLocation(QString::fromLatin1(location));
                QString target;
                // The two conditions exclude each other. Expired with /chat/12 gives /login,
                // Authenticated with /login gives "/", and Unknown meets neither, so its target
                // stays empty.
                if ((state == S::Anonymous || state == S::Expired) && !signIn)
                    target = "/login";
                if (state == S::Authenticated && signIn)
                    target = "/";
                QTest::addRow("%s %s", name, location) << state << QString::fromLatin1(location) << target;
            }
        }
    }

    void redirectTable()
    {
        QFETCH(RouterSessionState, session);
        QFETCH(QString, location);
        QFETCH(QString, target);
        const auto redirect = computeRedirect(location, session);
        // No redirect is turned into an empty string, the table's sign for staying.
        QCOMPARE(redirect.value_or(QString()), target);
    }

    void navigationIsRedirected_data()
    {
        QTest::addColumn<RouterSessionState>("session");
        QTest::addColumn<QString>("location");
        QTest::addColumn<QString>("landing");
        // The targets followed, in order; the requested location is not among them.
        QTest::addColumn<QStringList>("redirects");

        using S = RouterSessionState;
        QTest::newRow("signed in, login") << S::Authenticated << "/login" << "/" << QStringList{"/"};
        QTest::newRow("signed in, register") << S::Authenticated << "/register" << "/" << QStringList{"/"};
        QTest::newRow("signed in, forgot") << S::Authenticated << "/forgot" << "/" << QStringList{"/"};
        // The trailing slash does not hide the sign-in location from the redirect.
        QTest::newRow("signed in, login with slash") << S::Authenticated << "/login/" << "/" << QStringList{"/"};
        // A location that stays keeps its query in full.
        QTest::newRow("signed in, chat") << S::Authenticated << "/chat/5?peer=ana" << "/chat/5?peer=ana"
                                         << QStringList{};
        QTest::newRow("expired, chat") << S::Expired << "/chat/5" << "/login" << QStringList{"/login"};
        // The requested chat and its query are gone after the redirect; the landing location is
        // plain /login.
        QTest::newRow("signed out, chat") << S::Anonymous << "/chat/5?peer=ana" << "/login" << QStringList{"/login"};
        QTest::newRow("signed out, forgot") << S::Anonymous << "/forgot" << "/forgot" << QStringList{};
        QTest::newRow("expired, register") << S::Expired << "/register" << "/register" << QStringList{};
        QTest::newRow("restoring, chat") << S::Unknown << "/chat/5" << "/chat/5" << QStringList{};
        QTest::newRow("restoring, login") << S::Unknown << "/login" << "/login" << QStringList{};
    }

    void navigationIsRedirected()
    {
        QFETCH(RouterSessionState, session);
        QFETCH(QString, location);
        QFETCH(QString, landing);
        QFETCH(QStringList, redirects);

        Router router(session);
        const RouteNavigation navigation = router.go(location);
        QCOMPARE(router.location(), landing);
        // The returned navigation must describe the landing place, not the location asked for.
        QCOMPARE(navigation.location, landing);
        QCOMPARE(navigation.redirects, redirects);
        QVERIFY(!navigation.unknownLocation);
    }

    void startsAtHomeRedirectedForTheSession()
    {
        // No go() is called here: the constructor by itself opens home and applies the redirect
        // for the session.
        QCOMPARE(Router(RouterSessionState::Unknown).location(), QStringLiteral("/"));
        QCOMPARE(Router(RouterSessionState::Authenticated).location(), QStringLiteral("/"));
        QCOMPARE(Router(RouterSessionState::Anonymous).location(), QStringLiteral("/login"));
        QCOMPARE(Router(RouterSessionState::Expired).location(), QStringLiteral("/login"));
    }

    void unknownLocationWhileSignedOutEndsOnLogin()
    {
        Router router(RouterSessionState::Anonymous);
        expectUnknownLocationLog(QStringLiteral("/nope?x=1"));
        const RouteNavigation navigation = router.go(QStringLiteral("/nope?x=1"));
        // Two steps follow each other: the unknown location leads to home, and home leads a
        // signed-out session to /login. The flag must survive that second step.
        QVERIFY(navigation.unknownLocation);
        QCOMPARE(router.location(), QStringLiteral("/login"));
    }

    void redirectChainsStopAfterFive_data()
    {
        QTest::addColumn<QString>("start");
        QTest::addColumn<QString>("landing");
        QTest::addColumn<bool>("unknown");

        // /contacts, /calls, /archived, /api, /help, /settings/offline: five hops, which is just
        // within the limit.
        QTest::newRow("five redirects are followed") << "/contacts" << "/settings/offline" << false;
        // Starts one step earlier in the same chain, so reaching the end would take six hops.
        QTest::newRow("a sixth one is an error") << "/groups/new" << "/" << true;
        // /profile and /profile/edit point at each other, so the limit is what ends the chase.
        QTest::newRow("a loop is an error") << "/profile" << "/" << true;
    }

    void redirectChainsStopAfterFive()
    {
        QFETCH(QString, start);
        QFETCH(QString, landing);
        QFETCH(bool, unknown);

        // The table ignores the session, so the state given here has no influence on the hops.
        Router router(RouterSessionState::Unknown, tableRedirect({{"/groups/new", "/contacts"},
                                                                  {"/contacts", "/calls"},
                                                                  {"/calls", "/archived"},
                                                                  {"/archived", "/api"},
                                                                  {"/api", "/help"},
                                                                  {"/help", "/settings/offline"},
                                                                  {"/profile", "/profile/edit"},
                                                                  {"/profile/edit", "/profile"}}));
        // The message names the location first asked for, not the one where the limit was reached.
        if (unknown)
            expectUnknownLocationLog(start);
        const RouteNavigation navigation = router.go(start);
        QCOMPARE(router.location(), landing);
        QCOMPARE(navigation.unknownLocation, unknown);
        // The chain in the table is written for a limit of five; changing the constant means
        // changing the table too.
        if (!unknown)
            QCOMPARE(navigation.redirects.size(), Router::kRedirectLimit);
    }

    void aRedirectThatNeverSettlesStillEndsSomewhere()
    {
        // Even home redirects in a circle: the router falls back to home as it is.
        expectUnknownLocationLog(QStringLiteral("/"));
        // The constructor navigates on its own, which is why the message for "/" is expected
        // before this line.
        Router router(RouterSessionState::Unknown, tableRedirect({{"/", "/help"}, {"/help", "/"}}));
        QCOMPARE(router.location(), QStringLiteral("/"));
        expectUnknownLocationLog(QStringLiteral("/help"));
        // Enters the same circle from its other end; the message names /help, yet the router again
        // settles on home.
        router.go(QStringLiteral("/help"));
        QCOMPARE(router.location(), QStringLiteral("/"));
    }

    void sessionChangeRedirectsTheCurrentLocationOnly()
    {
        Router router(RouterSessionState::Authenticated);
        router.go(QStringLiteral("/contacts"));
        // Created after the first go, so the counts below cover session changes alone.
        QSignalSpy navigations(&router, &Router::navigated);
        // A listener of the new state finds the redirect it causes already made.
        QStringList locationsAtChange;
        connect(&router, &Router::sessionStateChanged, this,
                [&router, &locationsAtChange] { locationsAtChange << router.location(); });

        router.setSessionState(RouterSessionState::Authenticated); // no change: nothing moves
        QCOMPARE(navigations.size(), 0);
        QVERIFY(locationsAtChange.isEmpty());

        // /contacts is not allowed for an expired session, so this makes the first navigation and
        // leaves a single page.
        router.setSessionState(RouterSessionState::Expired);
        QCOMPARE(navigations.size(), 1);
        QCOMPARE(router.location(), QStringLiteral("/login"));
        QCOMPARE(router.pages().size(), 1);

        // /login may stay while the state is unknown, so the count remains 1. The state did
        // change, though, and its signal adds the second entry to locationsAtChange.
        router.setSessionState(RouterSessionState::Unknown);
        QCOMPARE(navigations.size(), 1);

        // A signed-in session may not stay on /login, which gives the second navigation.
        router.setSessionState(RouterSessionState::Authenticated);
        QCOMPARE(navigations.size(), 2);
        QCOMPARE(router.location(), QStringLiteral("/"));
        // One entry per real state change. The first is already /login and the last already "/",
        // which shows that the redirect comes before sessionStateChanged.
        QCOMPARE(locationsAtChange, QStringList({"/login", "/login", "/"}));
    }

    void followsASessionSource()
    {
        // Declared before the router, so it is destroyed after it; the reader below holds a
        // reference to this object.
        FakeSession session;
        session.state = RouterSessionState::Anonymous;
        Router router;
        // Takes the source, its change signal and a function that reads the state, because the
        // signal carries no value.
        router.listenToSession(&session, &FakeSession::changed, [&session] { return session.state; });
        QCOMPARE(router.location(), QStringLiteral("/login")); // read at once

        session.set(RouterSessionState::Authenticated);
        QCOMPARE(router.location(), QStringLiteral("/"));
        QCOMPARE(router.sessionState(), RouterSessionState::Authenticated);

        router.go(QStringLiteral("/chat/4"));
        // The chat is opened first so that the redirect starts from a page above home, not from
        // home itself.
        session.set(RouterSessionState::Expired);
        QCOMPARE(router.location(), QStringLiteral("/login"));
    }

    void chatToChatKeepsTheChatScreen()
    {
        Router router(RouterSessionState::Authenticated);
        RouteNavigation nav = router.go(QStringLiteral("/chat/12"));
        QCOMPARE(nav.keptPages, 1); // home stays, the chat is new
        QVERIFY(!nav.keepsTopScreen());

        nav = router.go(QStringLiteral("/chat/13?peer=bia"));
        // Both the home pane and the chat screen are kept; the chat receives new arguments instead
        // of being rebuilt.
        QCOMPARE(nav.keptPages, 2);
        QVERIFY(nav.keepsTopScreen());
        // A kept screen must still see the new conversation and peer, not those of /chat/12.
        QCOMPARE(router.currentPage().arguments.value("conversationId").toLongLong(), 13);
        QCOMPARE(router.currentPage().arguments.value("peer").toString(), QStringLiteral("bia"));

        nav = router.go(QStringLiteral("/chat/13?peer=bia"));
        QVERIFY(nav.keepsTopScreen());

        // Other routes with parameters build a new screen for new values.
        router.go(QStringLiteral("/profile/ana"));
        nav = router.go(QStringLiteral("/profile/bia"));
        // Both locations use the same pattern, but the peer differs and nothing lies beneath, so
        // no page is kept.
        QCOMPARE(nav.keptPages, 0);

        nav = router.go(QStringLiteral("/contacts"));
        QVERIFY(!nav.keepsTopScreen());
    }

    void pushAndPop()
    {
        Router router(RouterSessionState::Authenticated);
        router.go(QStringLiteral("/contacts"));
        // Created after go, so it starts counting at the push.
        QSignalSpy locations(&router, &Router::locationChanged);

        QVariantMap extra{{"caller", "ana"}, {"caller_name", "Ana"}, {"mode", "video"}, {"invited_by", ""}};
        RouteNavigation nav = router.push(QStringLiteral("/call/incoming/77"), extra);
        QCOMPARE(nav.pages.size(), 2);
        // The count runs from the bottom of the stack: /contacts is kept and the call page is new.
        QCOMPARE(nav.keptPages, 1);
        QCOMPARE(router.location(), QStringLiteral("/call/incoming/77"));
        QCOMPARE(router.currentPage().navigator(), RouteNavigator::Root);
        // The extra reaches the screen unchanged, including its entry with an empty text.
        QCOMPARE(router.currentPage().arguments.value("extra").toMap(), extra);
        QCOMPARE(locations.size(), 1);

        // The same location pushed twice is two screens.
        nav = router.push(QStringLiteral("/call/incoming/77"), extra);
        QCOMPARE(nav.keptPages, 2);
        QCOMPARE(router.pages().size(), 3);

        // Two pushes on /contacts made three pages, so two pops bring the stack back to one.
        QVERIFY(router.pop());
        QVERIFY(router.pop());
        QCOMPARE(router.location(), QStringLiteral("/contacts"));
        QVERIFY(!router.canPop());
        // The last page cannot be popped: pop returns false and the location stays as it was.
        QVERIFY(!router.pop());
        QCOMPARE(router.location(), QStringLiteral("/contacts"));

        // A pushed screen is redirected like any other when the session ends.
        router.push(QStringLiteral("/group/3/info"));
        router.setSessionState(RouterSessionState::Expired);
        QCOMPARE(router.location(), QStringLiteral("/login"));
        // The redirect replaces the whole stack, so neither the pushed page nor /contacts beneath
        // it remains.
        QCOMPARE(router.pages().size(), 1);
    }

    void pushOfAnUnknownLocationGoesHome()
    {
        Router router(RouterSessionState::Authenticated);
        router.go(QStringLiteral("/contacts"));
        // The pattern needs a call id, so this shorter location matches no route.
        expectUnknownLocationLog(QStringLiteral("/call/incoming"));
        router.push(QStringLiteral("/call/incoming"));
        QCOMPARE(router.location(), QStringLiteral("/"));
        // Home replaces the stack instead of being pushed onto it; /contacts is gone as well.
        QCOMPARE(router.pages().size(), 1);
    }

    void extrasAreTypeChecked_data()
    {
        QTest::addColumn<QString>("location");
        QTest::addColumn<QVariant>("extra");
        QTest::addColumn<QString>("screen");
        QTest::addColumn<QString>("argument");
        // An argument of the wrong type is expected as an invalid value, or as an empty list for
        // the share items.
        QTest::addColumn<QVariant>("expected");

        const QVariant call = QVariant::fromValue(Call{42});
        const QVariantMap map{{"caller", "ana"}};
        QVariantHash hash;
        hash.insert("caller", "ana");
        const QList<SharedItem> items{SharedItem{"oi"}, SharedItem{"tchau"}};

        QTest::newRow("active call, Call") << "/call/active/42" << call << "ActiveCallScreen" << "call" << call;
        // A map describing a call is not enough; the route wants the Call type itself and
        // otherwise shows the not-found screen.
        QTest::newRow("active call, map") << "/call/active/42" << QVariant(map) << "_CallNotFound" << "call" << none;
        QTest::newRow("active call, text") << "/call/active/42" << QVariant("42") << "_CallNotFound" << "call"
                                           << none;
        QTest::newRow("incoming, map") << "/call/incoming/1" << QVariant(map) << "IncomingCallScreen" << "extra"
                                       << QVariant(map);
        // A hash is accepted but arrives as a map, so the screen has one type to handle.
        QTest::newRow("incoming, hash") << "/call/incoming/1" << QVariant(hash) << "IncomingCallScreen" << "extra"
                                        << QVariant(map);
        QTest::newRow("incoming, list") << "/call/incoming/1" << QVariant(QVariantList{1, 2})
                                        << "IncomingCallScreen" << "extra" << none;
        QTest::newRow("incoming, Call") << "/call/incoming/1" << call << "IncomingCallScreen" << "extra" << none;
        QTest::newRow("invite, text") << "/group/3/invite" << QVariant("tok") << "InviteLinkScreen" << "inviteToken"
                                      << QVariant("tok");
        // Bytes are not converted to text, and neither is the number below, although QVariant
        // could do both.
        QTest::newRow("invite, bytes") << "/group/3/invite" << QVariant(QByteArray("tok")) << "InviteLinkScreen"
                                       << "inviteToken" << none;
        QTest::newRow("invite, number") << "/group/3/invite" << QVariant(7) << "InviteLinkScreen" << "inviteToken"
                                        << none;
        // On the chat route a text extra becomes the notice argument; a map is dropped and the
        // chat opens without one.
        QTest::newRow("chat, text") << "/chat/12" << QVariant("2 mensagens encaminhadas") << "ChatScreen" << "notice"
                                    << QVariant("2 mensagens encaminhadas");
        QTest::newRow("chat, map") << "/chat/12" << QVariant(map) << "ChatScreen" << "notice" << none;
        QTest::newRow("share, items") << "/share" << QVariant::fromValue(items) << "ShareTargetScreen" << "items"
                                      << QVariant::fromValue(items);
        // A plain list holding a text is not a list of SharedItem, so it is replaced by an empty
        // list rather than passed on.
        QTest::newRow("share, plain list") << "/share" << QVariant(QVariantList{"oi"}) << "ShareTargetScreen"
                                           << "items" << QVariant(QVariantList());
        QTest::newRow("share, text") << "/share" << QVariant("oi") << "ShareTargetScreen" << "items"
                                     << QVariant(QVariantList());
    }

    void extrasAreTypeChecked()
    {
        QFETCH(QString, location);
        QFETCH(QVariant, extra);
        QFETCH(QString, screen);
        QFETCH(QString, argument);
        QFETCH(QVariant, expected);

        Router router(RouterSessionState::Authenticated);
        // Pushed with its extra for a signed-in session, which lets these locations through
        // without a redirect.
        router.push(location, extra);
        const RoutePage& page = router.currentPage();
        QCOMPARE(page.screen, screen);
        // A name that the page lacks also gives an invalid QVariant, so a rejected extra and an
        // absent argument look alike here.
        const QVariant actual = page.arguments.value(argument);
        // Checked first, because the branches below read the value by the expected type. It also
        // tells an empty list from an invalid value.
        QCOMPARE(actual.metaType(), expected.metaType());
        // Call and SharedItem declare no comparison operator, so a Call is compared by its id and
        // the shared list by its length of two.
        if (expected.metaType() == QMetaType::fromType<Call>())
            QCOMPARE(actual.value<Call>().id, expected.value<Call>().id);
        else if (expected.metaType() == QMetaType::fromType<QList<SharedItem>>())
            QCOMPARE(actual.value<QList<SharedItem>>().size(), 2);
        else
            QCOMPARE(actual, expected);
    }

    void providerHoldsOneRouterStartingAtHome()
    {
        ProviderContainer container;
        auto router = container.read(routerProvider);
        QCOMPARE(router->location(), QStringLiteral("/"));
        // No session source is connected here, so the state is Unknown and home is not redirected.
        QCOMPARE(router->sessionState(), RouterSessionState::Unknown);
        // A second read must give the same object; otherwise two readers would each navigate a
        // router of their own.
        QCOMPARE(container.read(routerProvider).get(), router.get());
    }
};

// FakeSession and TestRouter declare Q_OBJECT in a source file, so the moc output has to be
// included after them for their meta-objects to exist.
KOVA_TEST_GUILESS_MAIN(TestRouter)
#include "tst_router.moc"
