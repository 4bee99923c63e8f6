/*
 * Drives the favourites page end to end: a fake server holds the messages and files, a real
 * repository and downloader fetch them, and the tests click the bubbles and watch the viewers and
 * the snack bar. init() builds a new server, repository and platform fakes for each test or data
 * row. A test first stores its files and favourites in the server state, then calls open(), which
 * builds the QML harness on top of them and waits for the list. Teardown goes the other way, from
 * the page down to the server.
 */
#include "core/time/server_clock.h"
#include "data/http/sessionless_api_client_provider.h"
#include "data/local/app_database_provider.h"
#include "data/media/providers.h"
#include "data/ws/ws_client_presence.h"
#include "features/chat/data/messages_api_provider.h"
#include "features/chat/data/messages_repository.h"
#include "features/chat/data/messages_repository_provider.h"
#include "platform/links/url_opener_provider.h"
#include "platform/media/media_platform_providers.h"
#include "services/session/session_providers.h"
#include "support/fake_server/fake_data_demo.h"
#include "support/fake_server/server_test_rig.h"
#include "support/harness/qml_harness.h"
#include "support/harness/test_main.h"
#include "support/platform/fake_clipboard.h"
#include "support/platform/fake_connectivity_source.h"
#include "support/platform/fake_url_opener.h"

#include <QColor>
#include <QLoggingCategory>
#include <QQuickItem>
#include <QSize>
#include <QTest>

namespace {

// Generous, for loaded machines and sanitized builds; nothing waits this long when all goes well.
constexpr int kFavouritesWaitMs = 15000;

} // namespace

// The favourites page as the user meets it, against the fake chat server: what a bubble
// does on its own works as in the chat (a picture, a PDF file and a report open in the
// viewers, another user's report is reported opened, notices show in the snack bar, for
// 1 s after a copy of code).
class TestFavoritesScreen : public QObject {
    Q_OBJECT

    std::unique_ptr<ServerTestRig> rig;
    // Created in init() from the rig's container and handed to the page in open(), so both work on
    // the same server and database.
    std::shared_ptr<MessagesRepository> repo;
    std::shared_ptr<FakeUrlOpener> system;
    std::shared_ptr<FakeClipboard> clipboard;
    std::unique_ptr<QmlHarness> harness;

    // Gives the server's live state by reference: what a test changes here is what the server
    // answers from, and what the page reports can be read back here.
    FakeMessagesState& messages() { return rig->server->state().messages; }

    // A favourite of "eu" in the direct conversation with "ana".
    void favourite(qint64 id, const QString& sender, QJsonObject fields)
    {
        // Builds the message as the server stores it. The given fields are kept except id, sender,
        // receiver and ts, which are overwritten here. The receiver is whichever of "eu" and "ana"
        // is not the sender, so the message always lies in the conversation open() shows.
        fields.insert("id", id);
        fields.insert("sender", sender);
        fields.insert("receiver", sender == u"eu"_qs ? u"ana"_qs : u"eu"_qs);
        // One hour before the rig's clock (3600'000 ms), which keeps the message in the past
        // however the clock is set.
        fields.insert("ts", rig->clock->nowMs() - 3600'000);
        if (!fields.contains("msg_type"))
            fields.insert("msg_type", "text");
        // Two entries are needed: the message itself, and its id in the favourites of "eu". For
        // files the same id must also be the key in filesById.
        messages().messages.append(fields);
        messages().favorites[u"eu"_qs].insert(id);
    }

    // Opens the page of the conversation with "ana" and waits for its list.
    bool open()
    {
        harness = std::make_unique<QmlHarness>();
        ProviderContainer& c = harness->container;
        // Wiring comes first, because the downloader created below already reads its API client
        // from this container. The overrides must be complete before load(), when the page starts
        // to use them.
        rig->wire(c);
        c.overrideWithValue(messagesRepositoryProvider, repo);
        c.overrideWithValue<UrlOpener>(urlOpenerProvider, system);
        c.overrideWithValue<Clipboard>(clipboardProvider, clipboard);
        c.overrideWithValue(mediaDownloaderProvider,
                            std::make_shared<MediaDownloader>(c.read(sessionlessApiClientProvider),
                                                              std::make_shared<FakeConnectivitySource>(), rig->folders));
        // The peer given here must be the one favourite() uses, or the page would ask for another
        // conversation.
        if (!harness->load(QStringLiteral("screens/chat/favorites/FavoritesScreen.qml"),
                           {{"routeArguments", QVariantMap{{"peer", "ana"}, {"title", "Ana Souza"}}}}, {800, 900}))
            return false;
        // The list appears once the favourites have come back from the server, so its presence
        // marks the end of loading.
        if (!QTest::qWaitFor([this] { return harness->shows(u"favorites.list"_qs); }, kFavouritesWaitMs))
            return false;
        harness->settle();
        return true;
    }

    // An item that exists but is hidden counts as not shown, so callers can test for what the user
    // sees with a null check.
    QQuickItem* shown(const QString& objectName) const
    {
        QQuickItem* item = harness->find(objectName);
        return item && item->isVisible() ? item : nullptr;
    }
    QQuickItem* waitFor(const QString& objectName) const
    {
        // The result of the wait is dropped on purpose: the second lookup gives the item, or null
        // after a timeout, and the caller's QVERIFY reports it.
        static_cast<void>(QTest::qWaitFor([&] { return shown(objectName) != nullptr; }, kFavouritesWaitMs));
        return shown(objectName);
    }
    QObject* viewerPopup() const { return harness->findObject(u"mediaViewerPopup"_qs); }
    // Gives an empty string while the bar is hidden, even if its text item still holds the last
    // notice.
    QString snackText() const
    {
        QQuickItem* bar = harness->find(u"chatSnackBar"_qs);
        QQuickItem* text = harness->find(u"chatSnackBarText"_qs);
        return bar && bar->isVisible() && text ? text->property("text").toString() : QString();
    }

private slots:
    // Runs once before the first test and silences the warnings of these two logging categories
    // for the whole run.
    void initTestCase() { QLoggingCategory::setFilterRules("qt.httpserver.warning=false\nkova.warning=false"); }
    void init()
    {
        rig = std::make_unique<ServerTestRig>();
        // The server must answer as the same user the repository is created for below; favourite()
        // also files its entries under "eu".
        messages().currentUser = u"eu"_qs;
        system = std::make_shared<FakeUrlOpener>();
        clipboard = std::make_shared<FakeClipboard>();
        MessagesRepository::Options options;
        // The repository takes its time from the rig's clock, the same one that stamps the
        // favourites.
        options.clock = rig->clock;
        options.serverClock = std::make_shared<ServerClock>(rig->clock);
        options.recoverInterruptedSends = false;
        repo = MessagesRepository::create(rig->container->read(messagesApiProvider), u"eu"_qs,
                                          rig->container->read(appDatabaseProvider), std::make_shared<WsClientPresence>(),
                                          options);
    }
    void cleanup()
    {
        // The order matters: the page goes first, as it uses the repository, then the repository
        // is disposed of, and the rig goes last because the repository works with the API and
        // database from its container.
        harness.reset();
        repo->dispose();
        repo.reset();
        rig.reset();
    }

    void pictureOpensInTheViewer()
    {
        messages().filesById.insert(61, FakeStoredFile{demoGradientPng(QSize(64, 48), QColor("#20A078"), QColor("#5BC0EB")), "image/png"});
        favourite(61, u"ana"_qs, {{"msg_type", "image"}, {"file_name", "praia.png"}, {"file_mime", "image/png"},
                                  {"caption", "Praia"}});
        QVERIFY(open());
        QQuickItem* picture = waitFor(u"messageBody.picture"_qs);
        QVERIFY(picture);
        QVERIFY(viewerPopup());
        // The popup exists from the start and is closed, so the opened state checked after the
        // click comes from that click.
        QVERIFY(!viewerPopup()->property("opened").toBool());
        harness->click(picture);
        QTRY_VERIFY_WITH_TIMEOUT(viewerPopup()->property("opened").toBool(), kFavouritesWaitMs);
        QVERIFY(waitFor(u"imageViewer"_qs));
        QVERIFY(waitFor(u"imageViewerCaption"_qs)); // the picture's caption under it
    }

    void pdfViewOpensTheViewer()
    {
        messages().filesById.insert(62, FakeStoredFile{demoBudgetPdf(), "application/pdf"});
        favourite(62, u"ana"_qs, {{"msg_type", "file"}, {"file_name", "nota.pdf"}, {"file_mime", "application/pdf"},
                                  {"file_size", 900}});
        QVERIFY(open());
        QQuickItem* view = waitFor(u"messageBody.view"_qs);
        QVERIFY(view);
        harness->click(view);
        QTRY_VERIFY_WITH_TIMEOUT(viewerPopup()->property("opened").toBool(), kFavouritesWaitMs);
        QVERIFY(waitFor(u"pdfViewerScreen"_qs));
        // The PDF has to open inside the application; an entry here would mean it had been handed
        // to the system.
        QVERIFY(system->opened.isEmpty());
    }

    // "Expandir" shows the report; another user's is reported opened to the server first.
    void reportExpandShowsTheReport_data()
    {
        // The second column is the number of reports the server should have received, 1 or 0.
        QTest::addColumn<QString>("sender");
        QTest::addColumn<int>("reported");
        QTest::newRow("another user's") << u"ana"_qs << 1;
        QTest::newRow("own") << u"eu"_qs << 0;
    }
    void reportExpandShowsTheReport()
    {
        QFETCH(QString, sender);
        QFETCH(int, reported);
        favourite(63, sender, {{"msg_type", "html"}, {"message", "<h1>Vendas</h1><p>maio</p>"}, {"caption", "Vendas de maio"}});
        QVERIFY(open());
        QQuickItem* expand = waitFor(u"messageBody.htmlExpand"_qs);
        QVERIFY(expand);
        harness->click(expand);
        QTRY_VERIFY_WITH_TIMEOUT(viewerPopup()->property("opened").toBool(), kFavouritesWaitMs);
        QVERIFY(waitFor(u"htmlViewerScreen"_qs));
        // The title comes from the caption, "Vendas de maio", not from the heading "Vendas" inside
        // the report.
        QCOMPARE(harness->find(u"htmlViewerTitle"_qs)->property("text").toString(), u"Vendas de maio"_qs);
        // Compared without waiting, so the report to the server must have arrived by the time the
        // viewer shows. The exact list also catches a report sent twice.
        QCOMPARE(messages().htmlOpened, reported ? QList<qint64>{63} : QList<qint64>{});
    }

    void noticesShowInTheSnackBar()
    {
        messages().filesById.insert(64, FakeStoredFile{"dados", "application/octet-stream"});
        favourite(64, u"ana"_qs, {{"msg_type", "file"}, {"file_name", "dados.bin2"}, {"file_size", 5}});
        // With an opener that refuses, the download cannot end in an opened file, and the user is
        // told where it was saved.
        system->succeed = false;
        QVERIFY(open());
        QQuickItem* download = waitFor(u"messageBody.download"_qs);
        QVERIFY(download);
        QCOMPARE(snackText(), QString());
        harness->click(download);
        QTRY_VERIFY_WITH_TIMEOUT(snackText().startsWith(u"Arquivo salvo em: "_qs), kFavouritesWaitMs);
        // The saved file is named after the message id and keeps the extension of the original:
        // "dados.bin2" of message 64 ends up as "file_64.bin2".
        QVERIFY(snackText().endsWith(u"file_64.bin2"_qs));
        // An ordinary notice stays for 4000 ms, against the 1000 ms checked for copied code below.
        QCOMPARE(harness->find(u"chatSnackBar"_qs)->property("duration").toInt(), 4000);
    }

    void copiedCodeIsToldForOneSecond()
    {
        // The fence and the word before it are part of the message, but only the line between the
        // fences may reach the clipboard, without a line break at its end.
        favourite(65, u"ana"_qs, {{"message", "veja:\n```sql\nSELECT nome FROM usuarios\n```"}});
        QVERIFY(open());
        QQuickItem* copy = waitFor(u"codeBlock.copy"_qs);
        QVERIFY(copy);
        harness->click(copy);
        QTRY_COMPARE_WITH_TIMEOUT(snackText(), u"Código copiado"_qs, kFavouritesWaitMs);
        QCOMPARE(clipboard->writtenTexts, QStringList{u"SELECT nome FROM usuarios"_qs});
        QQuickItem* bar = harness->find(u"chatSnackBar"_qs);
        QCOMPARE(bar->property("duration").toInt(), 1000);
        // The duration above is just a property; this waits for the bar to really go away.
        QTRY_VERIFY_WITH_TIMEOUT(!bar->isVisible(), kFavouritesWaitMs);
    }
};

KOVA_TEST_MAIN(TestFavoritesScreen)
#include "tst_favorites_screen.moc"
