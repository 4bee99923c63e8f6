/*
 * Runs the view model over a MessagesRepository and a fake chat server, and checks the request it
 * sends, the rows it hands out and the state it settles in. init() builds a fresh rig before each
 * data row, makes "eu" the current user and puts the repository into the rig's container. A test
 * sets the peer or conversation id first and then calls attach() with that container, which starts
 * the load. The reply comes in through the event loop, so the states after "loading" are waited
 * for. The title rows need none of this, as they call a static function.
 */
#include "core/time/server_clock.h"
#include "data/local/app_database.h"
#include "data/local/app_database_provider.h"
#include "data/ws/ws_client_presence.h"
#include "features/chat/data/messages_api_provider.h"
#include "features/chat/data/messages_repository.h"
#include "features/chat/data/messages_repository_provider.h"
#include "screens/chat/favorites/favorites_view_model.h"
#include "services/session/session_providers.h"
#include "support/fake_server/server_test_rig.h"
#include "support/harness/await_task.h"
#include "support/harness/test_main.h"

#include <QJsonArray>
#include <QLoggingCategory>
#include <QTest>

// The favourites page's list: what it asks the server, its states and its title.
class TestFavoritesViewModel : public QObject {
    Q_OBJECT

    std::unique_ptr<ServerTestRig> rig;
    // Shared with the container by the override in init(); cleanup() disposes of it while the rig
    // still exists.
    std::shared_ptr<MessagesRepository> repo;

    FakeServerState& state() { return rig->server->state(); }

    // Puts the message into the server's list and its id into the favourites of "eu". The id and
    // type are inserted after the copied fields, so they win over the same keys in them; the
    // caller gives the sender, the text and either a receiver or a conversation_id.
    void addFavourite(qint64 id, const QJsonObject& fields)
    {
        QJsonObject m = fields;
        m.insert("id", id);
        m.insert("msg_type", "text");
        state().messages.messages.append(m);
        state().messages.favorites[QStringLiteral("eu")].insert(id);
    }

private slots:
    void initTestCase() { QLoggingCategory::setFilterRules("qt.httpserver.warning=false\nkova.warning=false"); }
    void init()
    {
        rig = std::make_unique<ServerTestRig>();
        state().messages.currentUser = QStringLiteral("eu");
        MessagesRepository::Options options;
        options.clock = rig->clock;
        options.serverClock = std::make_shared<ServerClock>(rig->clock);
        options.recoverInterruptedSends = false;
        repo = MessagesRepository::create(rig->container->read(messagesApiProvider), QStringLiteral("eu"),
                                          rig->container->read(appDatabaseProvider), std::make_shared<WsClientPresence>(),
                                          options);
        // Has to come before a test attaches its view model, which is handed this container and
        // not the repository.
        rig->container->overrideWithValue(messagesRepositoryProvider, repo);
        // 11 and 12 are the two directions of the talk with ana, and 21 belongs to group 7.
        // Picking by sender alone would lose 12.
        addFavourite(11, {{"sender", "ana"}, {"receiver", "eu"}, {"message", "endereço"}});
        addFavourite(12, {{"sender", "eu"}, {"receiver", "ana"}, {"message", "senha"}});
        addFavourite(21, {{"sender", "bia"}, {"conversation_id", 7}, {"message", "prazo"}});
    }
    void cleanup()
    {
        // The repository was built from the rig's API and database, so it stops before they go.
        repo->dispose();
        repo.reset();
        rig.reset();
    }

    void listsTheConversationsFavourites_data()
    {
        QTest::addColumn<QString>("peer");
        QTest::addColumn<qint64>("conversationId");
        QTest::addColumn<QString>("query");
        QTest::addColumn<QList<qint64>>("ids");
        // The ids are written as qint64(0) because QTest checks a value's type against its column;
        // a plain 0 is an int and would not match.
        QTest::newRow("a direct conversation by peer") << u"ana"_qs << qint64(0) << u"peer=ana"_qs << QList<qint64>{11, 12};
        // Peer ana and id 7 are both set, yet only peer=ana may go out and 21 must stay off the
        // list.
        QTest::newRow("the peer wins over an id") << u"ana"_qs << qint64(7) << u"peer=ana"_qs << QList<qint64>{11, 12};
        QTest::newRow("a group by id") << QString() << qint64(7) << u"conversation_id=7"_qs << QList<qint64>{21};
    }
    void listsTheConversationsFavourites()
    {
        QFETCH(QString, peer);
        QFETCH(qint64, conversationId);
        QFETCH(QString, query);
        QFETCH(QList<qint64>, ids);
        FavoritesViewModel vm;
        vm.setPeer(peer);
        vm.setConversationId(conversationId);
        vm.attach(rig->container.get());
        // Read before the event loop has run again, so attach() itself has to set the state.
        QCOMPARE(vm.state(), u"loading"_qs);
        QTRY_COMPARE(vm.state(), u"list"_qs);
        // The whole query is compared, so an extra parameter fails too.
        QCOMPARE(rig->server->requestsTo(u"/api/message_favorites.php"_qs).last().query.toString(), query);
        QList<qint64> shown;
        for (const QVariant& row : vm.messages())
            shown << row.toMap().value("messageId").toLongLong();
        QCOMPARE(shown, ids);
        // The first row is 11 or 21, sent by ana or bia, so isMine has to be false there.
        const QVariantMap first = vm.messages().first().toMap();
        QCOMPARE(first.value("isFavorite").toBool(), true);
        QCOMPARE(first.value("isMine").toBool(), first.value("sender").toString() == u"eu"_qs);
    }

    void repliesWithoutAListAreEmptyAndFailuresFail()
    {
        FavoritesViewModel vm;
        // None of the favourites from init() involves rui, so this load ends with nothing to show.
        vm.setPeer(u"rui"_qs);
        vm.attach(rig->container.get());
        QTRY_COMPARE(vm.state(), u"empty"_qs);

        // A success without any list counts as no favourites, not as a failure.
        rig->server->handle(u"/api/message_favorites.php"_qs, [](const FakeRequest&, FakeServerState&) {
            return FakeResponse::json(QJsonObject{{"success", true}});
        });
        vm.reload();
        QTRY_COMPARE(vm.state(), u"empty"_qs);

        // The state must change to failed, with some text for the user and no rows left; the
        // wording of the text is left open.
        rig->server->handle(u"/api/message_favorites.php"_qs, [](const FakeRequest&, FakeServerState&) {
            return FakeResponse::json(QJsonObject{{"success", false}, {"error", "x"}}, 503);
        });
        vm.reload();
        QTRY_COMPARE(vm.state(), u"failed"_qs);
        QVERIFY(!vm.errorText().isEmpty());
        QVERIFY(vm.messages().isEmpty());
    }

    void appBarTitle_data()
    {
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("shown");
        // The spaces around the name are cut before the prefix is added. A title of spaces only is
        // treated like an empty one and gives the general heading.
        QTest::newRow("a title") << u" Ana Souza "_qs << u"Favoritas · Ana Souza"_qs;
        QTest::newRow("blank") << u"   "_qs << u"Mensagens favoritas"_qs;
        QTest::newRow("empty") << QString() << u"Mensagens favoritas"_qs;
    }
    void appBarTitle()
    {
        QFETCH(QString, title);
        QFETCH(QString, shown);
        QCOMPARE(FavoritesViewModel::appBarTitleFor(title), shown);
    }
};

KOVA_TEST_GUILESS_MAIN(TestFavoritesViewModel)
#include "tst_favorites_view_model.moc"
