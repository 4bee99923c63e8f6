/*
 * Drives the contacts, friend request, add-contact and profile pages in a QML harness against a
 * fake server whose state the tests write directly. Each test gets a fresh rig, adds relation
 * rows, loads a view, acts on it by object name and then checks what is visible, what requests the
 * server recorded or what its rows hold. Pauses and delayed answers run on the rig's clock, which
 * a test advances by hand, so limits can be checked to the millisecond. Rows go in before the view
 * is loaded, unless the test wants the page to meet a change later.
 */
#include "features/contacts/data/contact_nicknames_notifier.h"
#include "features/contacts/data/contacts_providers.h"
#include "platform/storage/key_value_store_provider.h"
#include "support/fake_server/server_test_rig.h"
#include "support/harness/await_task.h"
#include "support/harness/qml_harness.h"
#include "support/harness/queued_turns.h"
#include "support/harness/test_main.h"
#include "support/platform/in_memory_key_value_store.h"

#include <QJsonArray>
#include <QQuickItem>
#include <QSignalSpy>
#include <QTest>

#include <tuple>

using namespace std::chrono_literals;

// The contacts pages as the user meets them, against the fake chat server: searching,
// answering requests, adding a contact, and what the rows show.
class TestContactsScreens : public QObject {
    Q_OBJECT

    std::unique_ptr<ServerTestRig> rig;
    // Declared after rig so that member destruction also takes the harness down first, the same
    // order that cleanup() uses.
    std::unique_ptr<QmlHarness> harness;

    // Hands out a reference, so a test can change the server's data in place, even while a page is
    // already open on the old data.
    FakeServerState& state() { return rig->server->state(); }

    // A row runs from the one who asks to the one asked. For the acting user "eu", a pending row
    // from "bia" to "eu" is a received request, and one from "eu" to "rui" is a sent one. The
    // fixed keys are inserted after `extra` is copied, so they win if `extra` holds the same key.
    // Raising the state's counter on each call gives each row its own id.
    void relation(const QString& owner, const QString& contact, const QString& status, const QJsonObject& extra = {})
    {
        QJsonObject row = extra;
        row.insert("id", state().nextContactId++);
        row.insert("owner_name", owner);
        row.insert("contact_name", contact);
        row.insert("status", status);
        state().contactRows.append(row);
    }

    // Loads a view of the module ("screens/profile/ProfileScreen.qml").
    QQuickItem* loadView(const QString& moduleFile, QSize size = {420, 760})
    {
        // The assignment destroys the previous harness, so items and view models taken from it
        // must not be used after a second call.
        harness = std::make_unique<QmlHarness>();
        // The wiring and the store override go in before load(), so that whatever the page reads
        // from the container while it is being built already comes from the fakes. The store is
        // new for each call, so nothing kept in it passes from one harness to the next.
        rig->wire(harness->container);
        harness->container.overrideWithValue<KeyValueStore>(keyValueStoreProvider,
                                                            std::make_shared<InMemoryKeyValueStore>());
        return harness->load(moduleFile, {}, size);
    }
    QQuickItem* load(const QString& file, QSize size = {420, 760})
    {
        return loadView(QStringLiteral("screens/contacts/") + file, size);
    }

    bool shows(const QString& objectName) const
    {
        return harness->shows(objectName);
    }

    // Counts GET requests whose q equals the text exactly, so a search for "brun" is not counted
    // under "bru". A request counts once the server has recorded it, answered or not.
    int searchesFor(const QString& text) const
    {
        int n = 0;
        for (const FakeRequest& r : rig->server->requestsTo(QStringLiteral("/api/contacts.php")))
            if (r.method == "GET" && r.queryValue(QStringLiteral("q")) == text)
                ++n;
        return n;
    }

    // Counts the PUT requests, the ones that answer a contact request, since the rig was made. The
    // comparison adds 1 for a PUT and 0 for anything else.
    int puts() const
    {
        int n = 0;
        for (const FakeRequest& r : rig->server->requestsTo(QStringLiteral("/api/contacts.php")))
            n += r.method == "PUT";
        return n;
    }

    // Looks only at the direct children of the loaded root, by class name, and returns the first
    // match. It gives nullptr when there is none, so callers check the result before they use it.
    QObject* viewModel(const char* className) const
    {
        for (QObject* child : harness->root()->children())
            if (child->inherits(className))
                return child;
        return nullptr;
    }

private slots:
    // Qt Test runs this before each test function and again before each data row, so rows and
    // recorded requests start afresh every time.
    void init()
    {
        rig = std::make_unique<ServerTestRig>();
        // The acting user decides which side of a relation row is "me", and so whether a pending
        // row reads as received or sent.
        state().actingUser = "eu";
        state().users.insert("eu", QJsonObject{{"display_name", "Eu Mesmo"}});
        state().users.insert("ana", QJsonObject{{"display_name", "Ana Souza"}});
        state().users.insert("bruno", QJsonObject{{"display_name", "Bruno Lima"}});
        // Carla is the one user here with an "about" text; the subtitle test relies on Ana having
        // none.
        state().users.insert("carla", QJsonObject{{"display_name", "Carla"}, {"about", "Design"}});
        state().users.insert("bia", QJsonObject{{"display_name", "Bia"}});
        state().users.insert("rui", QJsonObject{{"display_name", "Rui"}});
    }

    // The harness goes first because its container is wired to the rig; the other order would
    // leave the page running against a destroyed server and clock.
    void cleanup()
    {
        harness.reset();
        rig.reset();
    }

    // The field reaches the server 350 ms after the last key; the results replace the list
    // and the index bar goes.
    void searchNarrowsTheListAfterAPause()
    {
        for (const char* name : {"ana", "bruno", "carla"})
            relation("eu", name, "accepted");
        QVERIFY(load(QStringLiteral("ContactsScreen.qml")));
        QTRY_VERIFY(shows("contactTile:ana") && shows("contactTile:bruno") && shows("contactTile:carla"));
        QVERIFY(shows("alphabetIndexBar"));
        QVERIFY(shows("sectionHeader:A"));

        QQuickItem* field = harness->find("contactsSearch");
        harness->type(field, "bru");
        // The second key comes 200 ms after the first text and must start the pause again. At 200
        // + 349 = 549 ms nothing may have been sent, although a pause counted from "bru" would
        // have ended at 350. One more millisecond completes the 350 counted from the "n".
        rig->clock->advance(200ms);
        QmlHarness::typeText(harness->view(), "n");
        rig->clock->advance(349ms);
        QCOMPARE(searchesFor("bru") + searchesFor("brun"), 0);
        QVERIFY(shows("contactTile:ana"));
        rig->clock->advance(1ms);
        QTRY_COMPARE(searchesFor("brun"), 1);
        QTRY_VERIFY(shows("contactTile:bruno") && !shows("contactTile:ana"));
        QVERIFY(!shows("alphabetIndexBar"));
        // Checked again after the search for "brun" has gone out, to show that the shorter text
        // was dropped and not merely sent late.
        QCOMPARE(searchesFor("bru"), 0);

        // Clearing the field brings the local list back 350 ms later.
        harness->click(harness->find("contactsSearchClear"));
        // The text is gone at once, while the list waits for the pause. An empty and a null
        // QString compare equal, so either passes.
        QCOMPARE(field->property("text").toString(), QString());
        rig->clock->advance(350ms);
        QTRY_VERIFY(shows("contactTile:ana") && shows("alphabetIndexBar"));
    }

    // Text made of blanks alone counts as no search, even when the whole pause has passed: the
    // list and its index bar stay as they were.
    void blankSearchKeepsTheLocalList()
    {
        relation("eu", "ana", "accepted");
        QVERIFY(load(QStringLiteral("ContactsScreen.qml")));
        QTRY_VERIFY(shows("contactTile:ana"));
        harness->type(harness->find("contactsSearch"), "   ");
        rig->clock->advance(350ms);
        kova::test::runQueuedTurns(); // a search the blank text started would be on its way
        QVERIFY(shows("contactTile:ana"));
        QVERIFY(shows("alphabetIndexBar"));
        // Goes through every recorded request and wants the q key to be absent altogether, so a
        // search sent with an empty value would fail here too.
        for (const FakeRequest& r : rig->server->requestsTo(QStringLiteral("/api/contacts.php")))
            QVERIFY(!r.query.hasQueryItem(QStringLiteral("q")));
    }

    void failedSearchShowsTheStateError()
    {
        relation("eu", "ana", "accepted");
        QVERIFY(load(QStringLiteral("ContactsScreen.qml")));
        QTRY_VERIFY(shows("contactTile:ana"));
        // Injected only after the first list is on screen, so that the refusal meets the search
        // and not the opening read. The check below compares just the start of the message.
        rig->server->injectFault("/api/contacts.php", {.status = 400});
        harness->type(harness->find("contactsSearch"), "an");
        rig->clock->advance(350ms);
        QTRY_VERIFY(shows("contactsErrorText"));
        QVERIFY(harness->find("contactsErrorText")->property("text").toString().startsWith("Bad state: "));
        QVERIFY(shows("contactsRetry"));
    }

    // A second press while the first answer is on its way sends nothing.
    void acceptPressedTwiceSendsOneRequest()
    {
        relation("bia", "eu", "pending", QJsonObject{{"request_message", "Oi!"}});
        QVERIFY(load(QStringLiteral("ContactsScreen.qml")));
        harness->click(harness->find("contactsTab.pending"));
        QTRY_VERIFY(shows("acceptRequest:bia"));
        QCOMPARE(harness->countVisibleTexts("Oi!"), 1);

        // The delay runs on the rig's clock, so the answer stays held until the test advances it.
        // With times = 1 the fault is spent on the PUT, and the list reads that follow it are
        // answered without delay.
        rig->server->injectFault("/api/contacts.php", {.delay = 1000ms, .times = 1});
        // The button is looked up once and pressed twice, because it gives way to the busy mark
        // after the first press and a new lookup might not find it.
        QQuickItem* accept = harness->find("acceptRequest:bia");
        harness->click(accept);
        harness->click(accept);
        // The third attempt calls the view model directly, past the button. It shows that the view
        // model itself refuses a second answer for the same request, and that this does not rest
        // on the button being hidden.
        QObject* requests = viewModel("ContactRequestsViewModel");
        QVERIFY(requests);
        // The test has a single row, so the first one is Bia's request. Q_ARG has to name the
        // slot's parameter type exactly for the call to be matched.
        const qint64 id = state().contactRows.first().value("id").toInteger();
        QMetaObject::invokeMethod(requests, "accept", Q_ARG(qint64, id));
        QTRY_VERIFY(shows("requestBusy:bia"));
        QVERIFY(!shows("acceptRequest:bia"));
        QTRY_COMPARE(puts(), 1); // held by the server until its clock moves

        rig->clock->advance(1000ms);
        QTRY_COMPARE(harness->countVisibleTexts("Contato adicionado."), 1);
        // Counted again once the answer is in, so a press that had only been queued behind the
        // first request would show up here.
        QCOMPARE(puts(), 1);
        // The request leaves the list and the new contact is listed.
        QTRY_VERIFY(!shows("requestTile:bia"));
        harness->click(harness->find("contactsTab.accepted"));
        QTRY_VERIFY(shows("contactTile:bia"));
    }

    // The second page is loaded with harness->load and not with load(), which would build a new
    // harness and drop the container the running answer belongs to. Here only the page goes away.
    void leavingWhileAnAcceptRunsStillAnswersIt()
    {
        relation("bia", "eu", "pending");
        QVERIFY(load(QStringLiteral("FriendRequestsScreen.qml")));
        QTRY_VERIFY(shows("acceptRequest:bia"));
        rig->server->injectFault("/api/contacts.php", {.delay = 1000ms, .times = 1});
        harness->click(harness->find("acceptRequest:bia"));
        QTRY_VERIFY(shows("requestBusy:bia"));
        QTRY_COMPARE(puts(), 1);
        // The page goes while the answer is on its way.
        QVERIFY(harness->load(QStringLiteral("screens/contacts/AddContactScreen.qml")));
        rig->clock->advance(1000ms);
        // The page that sent the answer is gone, so the result is read from the server's row
        // instead of from the screen.
        QTRY_COMPARE(state().contactRows.first().value("status").toString(), QStringLiteral("accepted"));
        QCOMPARE(puts(), 1);
    }

    // When the server refuses, the message is shown once and the row comes back with its buttons,
    // so the user can try again.
    void refusedDeclineKeepsTheRow()
    {
        relation("bia", "eu", "pending");
        QVERIFY(load(QStringLiteral("ContactsScreen.qml")));
        harness->click(harness->find("contactsTab.pending"));
        QTRY_VERIFY(shows("declineRequest:bia"));
        // The request carries no message of its own, so the tile shows its standard line in that
        // place.
        QCOMPARE(harness->countVisibleTexts("Quer adicionar você como contato"), 1);
        state().contactRows.clear(); // the server no longer knows it
        harness->click(harness->find("declineRequest:bia"));
        QTRY_VERIFY(harness->countVisibleTexts("Bad state: Pedido não encontrado.") == 1);
        QTRY_VERIFY(shows("declineRequest:bia"));
    }

    // Three rows cover the cases: one received request, one sent with a real message and one sent
    // with a message of blanks only.
    void pendingTabShowsBothKindsUnderTitles()
    {
        relation("bia", "eu", "pending");
        relation("eu", "rui", "pending", QJsonObject{{"request_message", " até já"}});
        relation("eu", "carla", "pending", QJsonObject{{"request_message", "   "}});
        QVERIFY(load(QStringLiteral("ContactsScreen.qml")));
        harness->click(harness->find("contactsTab.pending"));
        QTRY_VERIFY(shows("sentTile:rui") && shows("requestTile:bia"));
        QCOMPARE(harness->countVisibleTexts("Recebidas"), 1);
        QCOMPARE(harness->countVisibleTexts("Enviadas"), 1);
        // The message is expected with its leading blank, as it was stored. A message of nothing
        // but blanks is treated as missing, so Carla's row alone shows the waiting text.
        QCOMPARE(harness->countVisibleTexts(" até já"), 1);
        QCOMPARE(harness->countVisibleTexts("Aguardando resposta"), 1);
        // Rui's request was sent by the acting user, and only the one asked can accept.
        QVERIFY(!shows("acceptRequest:rui"));
    }

    // The name holds a tag, an entity and an image, so it would look different if the tile read it
    // as rich text. It replaces the entry that init() made for Ana, before the page reads it.
    void nameShapedLikeHtmlShowsLiterally()
    {
        const QString name = "<b>Ana</b> &amp; <img src=x>";
        state().users.insert("ana", QJsonObject{{"display_name", name}});
        relation("eu", "ana", "accepted");
        QVERIFY(load(QStringLiteral("ContactsScreen.qml")));
        QTRY_VERIFY(shows("contactTile:ana"));
        QCOMPARE(harness->countVisibleTexts(name), 1);
        QQuickItem* title = QmlHarness::findUnder(harness->find("contactTile:ana"), "contactTileTitle");
        QVERIFY(title);
        // A QML Text left at its default format guesses from the content and would take this name
        // for markup, so the tile must ask for plain text explicitly.
        QCOMPARE(title->property("textFormat").toInt(), int(Qt::PlainText));
        QCOMPARE(title->property("text").toString(), name);
        // The name starts with "<", which is no letter, so the contact is filed under "#" and not
        // under "A".
        QVERIFY(shows("sectionHeader:#"));
    }

    void unreadBadgeAndNoSubtitleWithoutAbout()
    {
        // A count of 120 is above what the badge spells out, so it shows "99+".
        relation("eu", "carla", "accepted", QJsonObject{{"unread_count", 120}});
        relation("eu", "ana", "accepted");
        QVERIFY(load(QStringLiteral("ContactsScreen.qml")));
        QTRY_VERIFY(shows("contactTile:carla"));
        QCOMPARE(harness->countVisibleTexts("99+"), 1);
        // Ana has neither unread messages nor an about text. Both items still exist in her tile
        // and are only hidden, which is why they can be found and asked for their visibility.
        QVERIFY(!QmlHarness::findUnder(harness->find("contactTile:ana"), "unreadBadge")->isVisible());
        QVERIFY(!QmlHarness::findUnder(harness->find("contactTile:ana"), "contactTileSubtitle")->isVisible());
    }

    void addContactFiltersChecksAndSends()
    {
        // The name that "Ana1" turns into below must exist on the server, or the request would be
        // refused.
        state().users.insert("na1", QJsonObject{});
        QVERIFY(load(QStringLiteral("AddContactScreen.qml")));
        QQuickItem* page = harness->root();
        // The page's signals are declared in QML and have no C++ member to point at, so the spies
        // use the string form of SIGNAL.
        QSignalSpy snack(page, SIGNAL(snack(QString)));
        QSignalSpy sent(page, SIGNAL(sent()));
        QQuickItem* username = harness->find("addContactUsername");
        QTRY_VERIFY(username->hasActiveFocus());

        // One character is below the minimum of two, so the submit only brings up the note. The
        // count of one POST at the end shows that this press sent nothing.
        harness->type(username, "a");
        harness->click(harness->find("addContactSubmit"));
        QCOMPARE(harness->find("addContactUsernameNote")->property("text").toString(),
                 QStringLiteral("Use 2 a 10 caracteres: letras minúsculas e números."));

        // The second try starts from an empty field. The capital "A" is dropped, not lowered, so
        // "Ana1" leaves "na1", whose three characters are within the limit.
        username->setProperty("text", QString());
        harness->type(username, "Ana1");
        QCOMPARE(username->property("text").toString(), QStringLiteral("na1"));
        harness->type(harness->find("addContactMessage"), "   ");
        // The key goes to the window and so reaches the field with the focus, here the message
        // field that was typed in last.
        QTest::keyClick(harness->view(), Qt::Key_Return); // the done key sends
        QTRY_COMPARE(sent.size(), 1);
        QCOMPARE(snack.last().at(0).toString(), QStringLiteral("Pedido enviado para na1."));

        QList<FakeRequest> posts;
        for (const FakeRequest& r : rig->server->requestsTo("/api/contacts.php"))
            if (r.method == "POST")
                posts << r;
        QCOMPARE(posts.size(), 1);
        // The whole body is compared, so a message of blanks must leave no note key behind, not
        // even an empty one.
        QCOMPARE(posts.first().json(), (QJsonObject{{"contact", "na1"}}));
    }

    void addContactRefusalKeepsTheForm()
    {
        QVERIFY(load(QStringLiteral("AddContactScreen.qml")));
        QSignalSpy snack(harness->root(), SIGNAL(snack(QString)));
        // Seven lower-case letters pass the form's own check, so the request is sent; the server
        // has no such user and refuses it.
        harness->type(harness->find("addContactUsername"), "ninguem");
        harness->type(harness->find("addContactMessage"), " olá ");
        harness->click(harness->find("addContactSubmit"));
        QTRY_COMPARE(snack.size(), 1);
        QCOMPARE(snack.last().at(0).toString(), QStringLiteral("Usuário não encontrado."));
        // The button is waited for, since the form takes another try only after the refusal has
        // been handled. The typed name must still be there.
        QTRY_VERIFY(harness->find("addContactSubmit")->isEnabled());
        QCOMPARE(harness->find("addContactUsername")->property("text").toString(), QStringLiteral("ninguem"));
        const FakeRequest post = rig->server->requestsTo("/api/contacts.php").last();
        // Blanks around a real message are trimmed before it is sent: " olá " arrives as "olá".
        QCOMPARE(post.json().value("note").toString(), QStringLiteral("olá"));
    }

    // Pulling a list down shows the refresh until the server has answered, then the list holds
    // what the server has now; the pending list also asks for the sent requests again.
    void pullingAListDownReadsItAgain_data()
    {
        // The last three columns work together: `pull` is the view model method to call, `status`
        // is given to a new row from "eu" to "rui", and `newTile` is the tile that row must
        // produce, a contact when accepted and a sent request when pending.
        QTest::addColumn<QString>("tab");
        QTest::addColumn<QString>("firstTile");
        QTest::addColumn<QString>("viewModelClass");
        QTest::addColumn<QString>("pull");
        QTest::addColumn<QString>("status");
        QTest::addColumn<QString>("newTile");
        QTest::newRow("accepted") << "contactsTab.accepted" << "contactTile:ana" << "ContactsViewModel" << "refresh"
                                  << "accepted" << "contactTile:rui";
        QTest::newRow("pending") << "contactsTab.pending" << "requestTile:bia" << "ContactRequestsViewModel" << "refreshAll"
                                 << "pending" << "sentTile:rui";
    }
    void pullingAListDownReadsItAgain()
    {
        QFETCH(QString, tab);
        QFETCH(QString, firstTile);
        QFETCH(QString, viewModelClass);
        QFETCH(QString, pull);
        QFETCH(QString, status);
        QFETCH(QString, newTile);
        relation("eu", "ana", "accepted");
        relation("bia", "eu", "pending");
        QVERIFY(load(QStringLiteral("ContactsScreen.qml")));
        harness->click(harness->find(tab));
        QTRY_VERIFY(shows(firstTile)); // the opening refresh has ended
        QObject* requests = viewModel("ContactRequestsViewModel");
        QVERIFY(requests);
        QTRY_COMPARE(requests->property("sentStatus").toString(), QStringLiteral("empty")); // and so has the sent list's read
        QObject* list = viewModel(qPrintable(viewModelClass));
        QVERIFY(list);

        // Added after the opening reads have ended, so the tile can appear only if the list is
        // read again. The count taken next separates the refresh's requests from the earlier ones.
        relation("eu", "rui", status);
        const qsizetype before = rig->server->requestsTo(QStringLiteral("/api/contacts.php")).size();
        rig->server->injectFault("/api/contacts.php", {.delay = 1000ms, .times = 2}); // the refresh's two reads
        // Calls the method a pull stands for instead of dragging the list. The flag must be set by
        // the time the call returns, before any answer.
        QVERIFY(QMetaObject::invokeMethod(list, qPrintable(pull)));
        QVERIFY(list->property("refreshing").toBool());
        // Both reads must have reached the server before the clock moves; a later one would count
        // its delay from the moved clock and still be held at 1000 ms.
        QTRY_COMPARE(rig->server->requestsTo(QStringLiteral("/api/contacts.php")).size(), before + 2);
        // One millisecond short of the delay both answers are still held, so the refresh must
        // still be showing and the new tile missing.
        rig->clock->advance(999ms);
        kova::test::runQueuedTurns();
        QVERIFY(list->property("refreshing").toBool());
        QVERIFY(!shows(newTile));
        rig->clock->advance(1ms);
        QTRY_VERIFY(!list->property("refreshing").toBool());
        QTRY_VERIFY(shows(newTile));
    }

    // A nickname given to be shown in lists stands for the user on both tabs; one kept out of
    // the lists does not.
    void listedNicknamesNameTheTiles_data()
    {
        QTest::addColumn<bool>("listed");
        QTest::addColumn<QString>("contactTitle");
        QTest::addColumn<QString>("requestTitle");
        QTest::newRow("shown in lists") << true << "Aninha" << "Biazinha";
        QTest::newRow("kept out of lists") << false << "Ana Souza" << "Bia";
    }
    void listedNicknamesNameTheTiles()
    {
        QFETCH(bool, listed);
        QFETCH(QString, contactTitle);
        QFETCH(QString, requestTitle);
        relation("eu", "ana", "accepted");
        relation("bia", "eu", "pending");
        QVERIFY(load(QStringLiteral("ContactsScreen.qml")));
        QTRY_VERIFY(shows("contactTile:ana"));
        // Read from the container the page uses, so saving a nickname here reaches the tiles that
        // are already on screen.
        const std::shared_ptr<ContactNicknamesNotifier> nicknames = harness->container.read(contactNicknamesProvider);
        awaitTask(nicknames->save(QStringLiteral("ana"), QStringLiteral("Aninha"), listed));
        // Saved under "BIA" while the row says "bia": the nickname must be found whatever the case
        // of the user name.
        awaitTask(nicknames->save(QStringLiteral("BIA"), QStringLiteral("Biazinha"), listed));
        // For nicknames kept out of the lists, the expected title is already there before the
        // save, and the check below would pass at once. Running the queued turns first gives a
        // wrong change the time to show.
        kova::test::runQueuedTurns();
        QTRY_COMPARE(harness->find("contactTile:ana")->property("title").toString(), contactTitle);
        harness->click(harness->find("contactsTab.pending"));
        QTRY_VERIFY(shows("requestTile:bia"));
        QTRY_COMPARE(harness->find("requestTile:bia")->property("title").toString(), requestTitle);
    }

    // Answering a received request from the contacts page's pending tab and from the friend
    // requests page that the settings hub opens sends the same answer.
    void answeringARequestReachesTheServer_data()
    {
        QTest::addColumn<QString>("view");
        QTest::addColumn<QString>("opener");
        QTest::addColumn<QString>("action");
        QTest::addColumn<QString>("snack");
        // Two places times two answers give four rows, named for example "settings hub, decline".
        for (const auto& [place, view, opener] :
             {std::tuple{"pending tab", "screens/contacts/ContactsScreen.qml", "contactsTab.pending"},
              std::tuple{"settings hub", "screens/profile/ProfileScreen.qml", "hubRow.requests"}}) {
            QTest::addRow("%s, accept", place) << view << opener << "accept" << "Contato adicionado.";
            QTest::addRow("%s, decline", place) << view << opener << "decline" << "Pedido recusado.";
        }
    }
    void answeringARequestReachesTheServer()
    {
        QFETCH(QString, view);
        QFETCH(QString, opener);
        QFETCH(QString, action);
        QFETCH(QString, snack);
        relation("bia", "eu", "pending");
        QVERIFY(loadView(view));
        QVERIFY(harness->clickWhenInside(opener));
        // The hub's own page is hidden once the page above it has slid in (a press while a
        // page slides is not taken).
        QTRY_VERIFY(shows(action + QStringLiteral("Request:bia")) && !shows("hubRow.requests"));
        // The action is also the start of the button's object name: "accept" gives
        // "acceptRequest:bia".
        harness->click(harness->find(action + QStringLiteral("Request:bia")));
        QTRY_COMPARE(harness->countVisibleTexts(snack), 1);
        QTRY_VERIFY(!shows("requestTile:bia"));
        QList<QJsonObject> answers;
        for (const FakeRequest& r : rig->server->requestsTo(QStringLiteral("/api/contacts.php")))
            if (r.method == "PUT")
                answers << r.json();
        // The list is compared as a whole, so there must be exactly one answer with these two keys
        // and no others. The outer parentheses keep the commas inside the braces from splitting
        // the macro's arguments.
        QCOMPARE(answers, (QList<QJsonObject>{{{"requester", "bia"}, {"action", action}}}));
    }

    // The settings hub shows the page under its own bar: one title and one back, which closes
    // the add-contact page first and then the page.
    void theHubsRequestsPageHasOneBar()
    {
        const QString backArrow = QStringLiteral("\ue5c4"); // the arrow's glyph
        relation("bia", "eu", "pending");
        QVERIFY(loadView(QStringLiteral("screens/profile/ProfileScreen.qml")));
        QVERIFY(harness->clickWhenInside(QStringLiteral("hubRow.requests")));
        QTRY_VERIFY(shows("acceptRequest:bia"));
        // While one page slides over the other both can be visible, so the titles and arrows are
        // counted only once the lower page is hidden.
        QTRY_VERIFY(!shows("hubRow.requests"));
        QCOMPARE(harness->countVisibleTexts("Solicitações de amizades"), 1);
        QCOMPARE(harness->countVisibleTexts(backArrow), 1);

        harness->click(harness->find("newInviteButton"));
        QTRY_VERIFY(shows("addContactUsername"));
        QTRY_VERIFY(!shows("acceptRequest:bia"));
        QCOMPARE(harness->countVisibleTexts("Adicionar contato"), 1);
        QCOMPARE(harness->countVisibleTexts("Solicitações de amizades"), 0);
        QCOMPARE(harness->countVisibleTexts(backArrow), 1);

        // The button is looked up anew for each press, because the same bar serves whichever page
        // is on top.
        harness->click(harness->find("pushedPageBack"));
        QTRY_VERIFY(!shows("addContactUsername"));
        QTRY_VERIFY(shows("acceptRequest:bia"));
        QCOMPARE(harness->countVisibleTexts("Solicitações de amizades"), 1);

        harness->click(harness->find("pushedPageBack"));
        // This asks that the page no longer exists, which is more than being hidden as the
        // add-contact step asks.
        QTRY_VERIFY(!harness->find("friendRequestsScreen"));
        QVERIFY(shows("hubRow.requests"));
    }

    void friendRequestsListBothTabs()
    {
        relation("bia", "eu", "pending");
        // A message of blanks counts as none here too, so the sent tile shows the waiting text.
        relation("eu", "rui", "pending", QJsonObject{{"request_message", "  "}});
        QVERIFY(load(QStringLiteral("FriendRequestsScreen.qml")));
        QTRY_VERIFY(shows("acceptRequest:bia"));
        harness->click(harness->find("requestsTab.sent"));
        QTRY_VERIFY(shows("sentTile:rui"));
        QCOMPARE(harness->countVisibleTexts("Pendente"), 1);
        QCOMPARE(harness->countVisibleTexts("Aguardando resposta"), 1);

        // Declining the last received request leaves the received tab empty.
        harness->click(harness->find("requestsTab.received"));
        // Bia's is the only received request, so declining it must bring up the empty state,
        // though the sent tab still has Rui's.
        QTRY_VERIFY(shows("declineRequest:bia"));
        harness->click(harness->find("declineRequest:bia"));
        QTRY_VERIFY(shows("receivedEmpty"));
        QCOMPARE(harness->countVisibleTexts("Pedido recusado."), 1);
    }
};

// The class with Q_OBJECT lives in a .cpp file, so its moc output has to be included after it, in
// this same file.
KOVA_TEST_MAIN(TestContactsScreens)
#include "tst_contacts_screens.moc"
