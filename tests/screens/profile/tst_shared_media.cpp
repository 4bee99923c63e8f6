/*
 * Checks the shared-media gallery on two levels: the rules that format sizes and parse rows, and
 * the tab model that loads pages from a fake chat server. init builds a new server rig and sets
 * its acting user; model then makes a tab for the contact ana, and serve fixes the reply of the
 * attachments endpoint. The paging tests call reload, wait for loadedOnce, report scroll positions
 * and count the requests that reached the server.
 */
#include "features/profile/data/profile_providers.h"
#include "features/profile/domain/shared_media.h"
#include "screens/profile/shared_media_tab_model.h"
#include "support/fake_server/server_test_rig.h"
#include "support/harness/await_task.h"
#include "support/harness/test_main.h"

#include <QJsonArray>
#include <QLocale>
#include <QTest>

namespace {

// The type matters in the media tab: pagingStops_data passes text to build a page without a single
// image.
QJsonObject galleryItem(qint64 id, const char* type = "image")
{
    return QJsonObject{{"id", id}, {"msg_type", type}, {"sender", "ana"}, {"formatted_time", "10:00"}};
}

} // namespace

// The shared-media gallery: reading pages, when paging stops, one load at a time, sizes.
class TestSharedMedia : public QObject {
    Q_OBJECT

    std::unique_ptr<ServerTestRig> rig;
    FakeChatServer& server() { return *rig->server; }

    // Starts no load by itself, so a test can prepare the server's reply first and then call
    // reload. The caller owns the tab, and as a local it is gone before cleanup destroys the rig.
    std::unique_ptr<SharedMediaTabModel> model(const QString& tab)
    {
        auto m = std::make_unique<SharedMediaTabModel>();
        m->setApi(rig->container->read(sharedMediaApiProvider));
        m->setContact("ana");
        m->setTab(tab);
        return m;
    }
    // A later call replaces the reply, which lets a test answer the first page well and the next
    // one with a failure.
    void serve(const QJsonObject& reply, int status = 200)
    {
        server().handle("/api/conversation_attachments.php", FakeChatServer::replyWith(FakeResponse::json(reply, status)));
    }
    int requests() { return int(server().requestsTo("/api/conversation_attachments.php").size()); }

private slots:
    void init()
    {
        rig = std::make_unique<ServerTestRig>();
        server().state().actingUser = "demo";
    }
    void cleanup()
    {
        rig.reset();
        // sizes changes the default locale of the whole process. Restoring it here also covers a
        // failed comparison, which leaves the test function early.
        QLocale::setDefault(QLocale::c());
    }

    void sizes_data()
    {
        QTest::addColumn<qint64>("bytes");
        QTest::addColumn<QString>("text");
        // Zero and negative sizes show a dash. Units step by 1024, so 1023 is still plain bytes
        // and 1536 / 1024 gives 1.5 KB.
        QTest::newRow("zero") << qint64(0) << "—";
        QTest::newRow("negative") << qint64(-5) << "—";
        QTest::newRow("1023") << qint64(1023) << "1023 B";
        QTest::newRow("1536") << qint64(1536) << "1.5 KB";
        QTest::newRow("1 MiB") << qint64(1048576) << "1.0 MB";
        // The leading qint64 keeps the product in 64 bits, since 5000 * 1024^3 is far beyond a
        // 32-bit int. The text stays in GB however large the number gets here.
        QTest::newRow("thousands of GB") << qint64(5000) * 1024 * 1024 * 1024 << "5000.0 GB";
    }
    void sizes()
    {
        QFETCH(qint64, bytes);
        QFETCH(QString, text);
        // The size never follows the locale: no grouping, a point as the decimal mark.
        QLocale::setDefault(QLocale(QLocale::Portuguese, QLocale::Brazil));
        QCOMPARE(SharedMediaRules::formatBytes(bytes), text);
    }

    void rowsWithoutAUsableIdAreDropped()
    {
        // Two of the six entries survive: id 3, and 7.9 cut down to 7. Zero, a negative id, a bare
        // string and an object without an id are dropped without spoiling the rest.
        const QList<SharedMediaItem> items = SharedMediaRules::parseItems(
            QJsonArray{galleryItem(3), galleryItem(0), galleryItem(-2), QJsonValue("x"), QJsonObject{{"msg_type", "image"}},
                       QJsonObject{{"id", 7.9}, {"file_size", 12.7}, {"file_name", 5}}});
        QCOMPARE(items.size(), 2);
        QCOMPARE(items[0].id, 3);
        QCOMPARE(items[1].id, 7);
        // Loosely typed fields are converted, not refused: 12.7 is cut to 12 and the number 5
        // becomes the file name "5".
        QCOMPARE(items[1].fileSize, 12);
        QCOMPARE(items[1].fileName, QStringLiteral("5"));
        // The slash that ends the base address must not be doubled in the result.
        QCOMPARE(items[0].imageUrl("https://c.example/"), QStringLiteral("https://c.example/api/serve_image.php?id=3"));
    }

    // When a tab stops asking for pages.
    void pagingStops_data()
    {
        QTest::addColumn<QJsonObject>("reply");
        QTest::addColumn<bool>("hasMore");
        QTest::addColumn<QString>("error");
        const QJsonArray images{galleryItem(9), galleryItem(8)};
        // Of these rows only this one leaves paging on. It has a positive cursor, a success that
        // is really true and an image among its items; each later row breaks one of these.
        QTest::newRow("cursor given") << QJsonObject{{"success", true}, {"items", images}, {"next_before_id", 8}} << true << "";
        QTest::newRow("no cursor") << QJsonObject{{"success", true}, {"items", images}} << false << "";
        QTest::newRow("null cursor") << QJsonObject{{"success", true}, {"items", images}, {"next_before_id", QJsonValue()}}
                                     << false << "";
        QTest::newRow("zero cursor") << QJsonObject{{"success", true}, {"items", images}, {"next_before_id", 0}} << false << "";
        QTest::newRow("no image on the first media page")
            << QJsonObject{{"success", true}, {"items", QJsonArray{galleryItem(9, "text")}}, {"next_before_id", 9}} << false << "";
        // success must be the boolean true. A 1 fails the load despite its items and cursor, and
        // without an error text from the server the general message is shown.
        QTest::newRow("success 1 is a failure")
            << QJsonObject{{"success", 1}, {"items", images}, {"next_before_id", 8}} << false << "Falha ao carregar.";
        QTest::newRow("server's error") << QJsonObject{{"success", false}, {"error", "Contato inválido"}} << false
                                        << "Contato inválido";
    }
    void pagingStops()
    {
        QFETCH(QJsonObject, reply);
        QFETCH(bool, hasMore);
        QFETCH(QString, error);
        serve(reply);
        auto tab = model("media");
        tab->reload();
        QTRY_VERIFY(tab->loadedOnce());
        QCOMPARE(tab->hasMore(), hasMore);
        QCOMPARE(tab->errorText(), error);
        // The position is far past the end, so scrolling cannot be the reason for a missing fetch:
        // hasMore alone decides.
        tab->scrolled(10000, 100);
        // The tab decides at once whether to fetch: a fetch starts by marking it loading.
        QCOMPARE(tab->loading(), hasMore);
        QTRY_COMPARE(requests(), hasMore ? 2 : 1);
        QTRY_VERIFY(!tab->loading());
        // Counted again once loading has ended, to catch an extra request that went out late.
        QCOMPARE(requests(), hasMore ? 2 : 1);
    }

    // A status of 500 hides the error text in the body, unlike a 200 reply with success false,
    // whose error is shown to the user.
    void serverFailureReadsAsNoConnection()
    {
        serve(QJsonObject{{"error", "x"}}, 500);
        auto tab = model("docs");
        tab->reload();
        QTRY_VERIFY(tab->loadedOnce());
        QCOMPARE(tab->errorText(), QStringLiteral("Sem conexão."));
    }

    void oneLoadAtATimeAndPagesByCursor()
    {
        QJsonArray rows;
        // A hundred rows make two pages of 48 and a rest of 4. The first page holds ids 100 down
        // to 53, so the next request carries before_id 53. After it 96 items are loaded and
        // hasMore is still true.
        for (int id = 1; id <= 100; ++id)
            rows.append(QJsonObject{{"id", id}, {"msg_type", "text"}, {"first_url", QStringLiteral("https://x.example/%1").arg(id)}});
        server().state().profile.attachments.insert(FakeProfileState::attachmentsKey("demo", "ana", "links"), rows);
        auto tab = model("links");
        tab->reload();
        tab->reload(); // a second load while one runs asks nothing
        QTRY_VERIFY(tab->loadedOnce());
        QCOMPARE(requests(), 1);
        QCOMPARE(tab->count(), 48);
        QCOMPARE(server().requestsTo("/api/conversation_attachments.php")[0].queryValue("page_size"), QStringLiteral("48"));
        // The first page leaves the cursor out of the query altogether.
        QVERIFY(!server().requestsTo("/api/conversation_attachments.php")[0].query.hasQueryItem("before_id"));

        // Holds one reply back for two seconds of the rig's clock, so the tab is still loading
        // while more scroll reports come in, until advance releases it.
        FakeChatServer::Fault slow;
        slow.delay = std::chrono::seconds(2);
        slow.times = 1;
        server().injectFault("/api/conversation_attachments.php", slow);
        tab->scrolled(0, 1000); // far from the end: nothing
        // 800 of 1000 is already near enough to the end to fetch. The next two reports find that
        // load running and are ignored, so the server sees two requests in all.
        tab->scrolled(800, 1000);
        tab->scrolled(900, 1000);
        tab->scrolled(1000, 1000);
        QTRY_COMPARE(requests(), 2);
        QVERIFY(tab->loading());
        rig->clock->advance(std::chrono::seconds(2));
        QTRY_VERIFY(!tab->loading());
        QCOMPARE(requests(), 2);
        QCOMPARE(server().requestsTo("/api/conversation_attachments.php")[1].queryValue("before_id"), QStringLiteral("53"));
        QCOMPARE(tab->count(), 96);
        QVERIFY(tab->hasMore());
    }

    // A failed first load shows an error, but a failed next page must not disturb what is on
    // screen. hasMore stays true, which leaves a later scroll free to try again.
    void aFailedNextPageIsSilentAndKeepsTheItems()
    {
        serve(QJsonObject{{"success", true}, {"items", QJsonArray{galleryItem(9, "file")}}, {"next_before_id", 9}});
        auto tab = model("docs");
        tab->reload();
        QTRY_VERIFY(tab->loadedOnce());
        serve(QJsonObject{{"error", "falhou"}}, 400);
        tab->scrolled(1000, 1000);
        // scrolled marks the tab as loading before it returns, so this wait cannot pass before the
        // failing request has been made.
        QTRY_VERIFY(!tab->loading());
        QCOMPARE(tab->count(), 1);
        QCOMPARE(tab->errorText(), QString());
        QVERIFY(tab->hasMore());
    }
};

KOVA_TEST_MAIN(TestSharedMedia)
#include "tst_shared_media.moc"
