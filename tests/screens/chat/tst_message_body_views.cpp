/*
 * Loads the chat's message body in a QML harness, clicks its controls and checks what reaches the
 * fake server, the fake system opener and the body's own signals. A new server rig and opener are
 * made before each test row; the test then fills the server and calls showBody, which puts both
 * fakes into a new harness before the QML is loaded. Downloads and answers arrive later than the
 * click, so results are polled with the QTRY macros. A check that nothing else happened comes
 * after an awaited result, or after a run of the queued turns where no result is expected.
 */
#include "data/files/system_file_opener_provider.h"
#include "data/http/sessionless_api_client_provider.h"
#include "data/media/providers.h"
#include "platform/links/url_opener_provider.h"
#include "support/fake_server/server_test_rig.h"
#include "support/harness/qml_harness.h"
#include "support/harness/queued_turns.h"
#include "support/harness/test_main.h"
#include "support/platform/fake_connectivity_source.h"
#include "support/platform/fake_url_opener.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QQuickItem>
#include <QSignalSpy>
#include <QTest>

#include <algorithm>
#include <array>

// The message bodies as the user meets them: which controls a body shows, what its file
// actions download and open, and the bot buttons, against the fake chat server.
class TestMessageBodyViews : public QObject {
    Q_OBJECT

    std::unique_ptr<ServerTestRig> rig;
    // Shared with the harness's container, so what a body opens can be read from opened here, and
    // a test can turn succeed off before it clicks.
    std::shared_ptr<FakeUrlOpener> system;
    // Made by showBody rather than by init, because the body's properties are known only inside
    // the test.
    std::unique_ptr<QmlHarness> harness;

    // Builds a new harness, replaces what the body would use to reach the outside, and then loads
    // the body with the given properties. The overrides come before the load so that the body
    // finds the fakes from its first binding on. The result is null when the QML does not load.
    // Another call destroys the previous harness, so items obtained from it must not be used
    // afterwards.
    QQuickItem* showBody(const QVariantMap& properties)
    {
        harness = std::make_unique<QmlHarness>();
        rig->wire(harness->container); // pictures load with a cookie jar in the test's folders
        // The client comes from the rig's own container and is handed to the harness, so the
        // requests of the body and those of the downloader below go through one and the same
        // client.
        const std::shared_ptr<ApiClient> api = rig->container->read(sessionlessApiClientProvider);
        harness->container.overrideWithValue(sessionlessApiClientProvider, api);
        // The type is spelled out because system points to the fake, while the provider is
        // overridden with the UrlOpener interface.
        harness->container.overrideWithValue<UrlOpener>(urlOpenerProvider, system);
        // Built by hand so that downloads use the rig's client and save under the rig's folders,
        // with a fake source standing for the state of the network.
        harness->container.overrideWithValue(
            mediaDownloaderProvider,
            std::make_shared<MediaDownloader>(api, std::make_shared<FakeConnectivitySource>(), rig->folders));
        QQuickItem* root = harness->load(QStringLiteral("screens/chat/bodies/MessageBody.qml"), properties, {600, 500});
        if (root)
            harness->settle();
        return root;
    }

    // Gives null both for a part that does not exist and for one that is there but hidden, so one
    // negated call covers either way of not showing a control. isVisible also takes the parents
    // into account: a part inside a hidden parent counts as hidden.
    QQuickItem* shown(const QString& objectName) const
    {
        QQuickItem* item = harness->find(objectName);
        return item && item->isVisible() ? item : nullptr;
    }

    // The size is 2048 whatever bytes a test stores on the server. The video test relies on it: it
    // stores 64 bytes and still expects 2048 in the signal, which shows that the size comes from
    // the message and not from the download.
    static QVariantMap fileMessage(qint64 id, const QString& name, const QString& mime)
    {
        return {{QStringLiteral("messageId"), id},
                {QStringLiteral("msgType"), QStringLiteral("file")},
                {QStringLiteral("fileName"), name},
                {QStringLiteral("fileMime"), mime},
                {QStringLiteral("fileSize"), 2048}};
    }

    // Puts the bytes in the server's file table and a message with the same id in its message
    // list. The stored type is the general one, so the type a body acts on comes from the
    // message's properties. Call it before the click that downloads; an id left out here is how
    // downloadFailureIsTold gets its failure.
    void storeFile(qint64 id, const QByteArray& bytes)
    {
        rig->server->state().messages.filesById.insert(id, FakeStoredFile{bytes, "application/octet-stream"});
        rig->server->state().messages.messages.append(QJsonObject{{QStringLiteral("id"), id}});
    }

private slots:
    // Qt Test calls this before each test function and again before each of its data rows, so the
    // stored files, the request log and the opened addresses start empty. That is why two tests
    // can both use id 35.
    void init()
    {
        rig = std::make_unique<ServerTestRig>();
        system = std::make_shared<FakeUrlOpener>();
    }
    void cleanup()
    {
        // The harness goes first, since its container and the items in it were wired to objects
        // that belong to the rig.
        harness.reset();
        rig.reset();
    }

    // Each row gives a message, the kind the body must report and the names of parts that must or
    // must not be visible. Parts in neither list are left unchecked.
    void bodyKindPicksTheControls_data()
    {
        QTest::addColumn<QVariantMap>("message");
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QStringList>("visible");
        QTest::addColumn<QStringList>("hidden");
        QTest::newRow("pdf") << fileMessage(5, "nota.pdf", "application/pdf") << "file"
                             << QStringList{"messageBody.view", "messageBody.download"}
                             << QStringList{"messageBody.expand", "messageBody.videoPoster", "messageBody.text"};
        QTest::newRow("html file") << fileMessage(5, "r.html", "text/html") << "file"
                                   << QStringList{"messageBody.expand", "messageBody.download"}
                                   << QStringList{"messageBody.view", "messageBody.videoPoster"};
        QTest::newRow("video") << fileMessage(5, "clip.mp4", "video/mp4") << "video"
                               << QStringList{"messageBody.videoPoster", "messageBody.download"}
                               << QStringList{"messageBody.view"};
        // The video type alone is not enough: with a name ending in .exe the body is a plain file
        // and gets no poster.
        QTest::newRow("video type, program name") << fileMessage(5, "clip.exe", "video/mp4") << "file"
                                                  << QStringList{"messageBody.download"}
                                                  << QStringList{"messageBody.videoPoster"};
        // A negative id marks a message the server does not have yet. The same PDF as in the first
        // row then shows its name but offers neither viewing nor download.
        QTest::newRow("not on the server yet") << fileMessage(-5, "nota.pdf", "application/pdf") << "file"
                                               << QStringList{"messageBody.fileName"}
                                               << QStringList{"messageBody.view", "messageBody.download"};
        QTest::newRow("image") << QVariantMap{{"messageId", 3}, {"msgType", "image"}, {"caption", "Praia |gid:4"}} << "image"
                               << QStringList{"messageBody.picture", "messageBody.caption"}
                               << QStringList{"messageBody.text"};
        QTest::newRow("voice") << QVariantMap{{"messageId", 3}, {"msgType", "audio"}} << "voice"
                               << QStringList{"messageBody.voiceSlot"} << QStringList{"messageBody.text"};
        QTest::newRow("html report") << QVariantMap{{"messageId", 3}, {"msgType", "html"}, {"body", "<p>x</p>"}} << "html"
                                     << QStringList{"messageBody.htmlExpand", "messageBody.htmlTitle"}
                                     << QStringList{"messageBody.text"};
        QTest::newRow("text") << QVariantMap{{"messageId", 3}, {"msgType", "text"}, {"body", "oi"}} << "text"
                              << QStringList{"messageBody.text"} << QStringList{};
    }
    void bodyKindPicksTheControls()
    {
        QFETCH(QVariantMap, message);
        QFETCH(QString, kind);
        QFETCH(QStringList, visible);
        QFETCH(QStringList, hidden);
        QQuickItem* root = showBody(message);
        QVERIFY(root);
        QCOMPARE(root->property("kind").toString(), kind);
        // The part's name is passed as the failure message, as the loop would otherwise not tell
        // which part was wrong.
        for (const QString& name : visible)
            QVERIFY2(shown(name), qPrintable(name));
        for (const QString& name : hidden)
            QVERIFY2(!shown(name), qPrintable(name));
    }

    // The file name holds a bold tag and an image tag, which a label with automatic format
    // detection would render instead of showing.
    void serverTextsShapedLikeHtmlShowLiterally()
    {
        const QString name = QStringLiteral("<b>grande</b><img src=x>.pdf");
        QVERIFY(showBody(fileMessage(5, name, "application/pdf")));
        QQuickItem* label = shown(QStringLiteral("messageBody.fileName"));
        QVERIFY(label);
        QCOMPARE(label->property("text").toString(), name);
        // The text property would equal the name even if the label rendered the tags, so the
        // format has to be checked as well.
        QCOMPARE(label->property("textFormat").toInt(), int(Qt::PlainText));
    }

    // A link takes the theme's primary colour, which is the own bubble's colour: there it
    // takes the text's colour instead, in the drawn label and in the rich text alike.
    void linksStandOutFromTheirBubble_data()
    {
        QTest::addColumn<bool>("outgoing");
        QTest::newRow("another user's") << false;
        QTest::newRow("own") << true;
    }
    void linksStandOutFromTheirBubble()
    {
        QFETCH(bool, outgoing);
        QVERIFY(showBody({{"messageId", 6}, {"msgType", "text"}, {"body", "veja https://kova.example/ajuda"},
                          {"outgoing", outgoing}}));
        QQuickItem* label = shown(QStringLiteral("vortelText.label"));
        QVERIFY(label);
        const QColor text = label->property("color").value<QColor>();
        const QColor link = label->property("linkColor").value<QColor>();
        const QColor primary = harness->theme.primary();
        // In an own bubble the link colour must equal the text's colour; in another user's it must
        // equal the theme's primary colour.
        QCOMPARE(link, outgoing ? text : primary);
        // The colour is also written into the label's markup as a name of the form #rrggbb. The
        // comparison ignores case because the markup may spell the hex digits in either case.
        QVERIFY(label->property("text").toString().contains(link.name(), Qt::CaseInsensitive));
    }

    // Follows a download from the click to the file on disk. The saved name is made from the
    // message's id and the extension of its file name: id 31 and planilha.xlsx end in
    // file_31.xlsx.
    void downloadOpensTheFileWithTheSystem()
    {
        storeFile(31, "%PDF-1.4 planilha");
        QQuickItem* root = showBody(fileMessage(31, "planilha.xlsx", "application/vnd.ms-excel"));
        QVERIFY(root);
        QSignalSpy notices(root, SIGNAL(notice(QString)));
        harness->click(shown(QStringLiteral("messageBody.download")));
        QTRY_COMPARE(system->opened.size(), 1);
        const QString path = system->opened.front().toLocalFile();
        QVERIFY(path.endsWith(QStringLiteral("file_31.xlsx")));
        QFile file(path);
        QVERIFY(file.open(QIODevice::ReadOnly));
        // Comparing the bytes shows that the path handed to the system holds the server's file,
        // complete by the time it is opened.
        QCOMPARE(file.readAll(), QByteArray("%PDF-1.4 planilha"));
        // Polled because the button may become usable again a little after the opener was called.
        QTRY_COMPARE(harness->find(QStringLiteral("messageBody.download"))->property("enabled").toBool(), true);
        QCOMPARE(notices.count(), 0);
    }

    // When the system's opener reports failure the file stays saved, and the notice must tell the
    // user where. The message has no type at all, so the extension bin2 can come only from its
    // file name.
    void fileTheSystemCannotOpenNamesItsPath()
    {
        storeFile(32, "dados");
        // Set before the click, since the opener is asked as soon as the download is done.
        system->succeed = false;
        QQuickItem* root = showBody(fileMessage(32, "dados.bin2", ""));
        QSignalSpy notices(root, SIGNAL(notice(QString)));
        harness->click(shown(QStringLiteral("messageBody.download")));
        QTRY_COMPARE(notices.count(), 1);
        QVERIFY(notices.front().front().toString().startsWith(QStringLiteral("Arquivo salvo em: ")));
        QVERIFY(notices.front().front().toString().endsWith(QStringLiteral("file_32.bin2")));
    }

    // The rows cover programs known by their name with a matching type, with no type and with a
    // misleading video type. For all of them the body must save the file and name its path without
    // opening it.
    void programIsSavedNotLaunched_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("mime");
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("diskName");
        QTest::newRow("windows program") << "setup.exe" << "application/x-msdownload" << QByteArray("MZ\x90") << "file_33.exe";
        QTest::newRow("shell script") << "instalar.sh" << "" << QByteArray("#!/bin/sh\n") << "file_33.sh";
        QTest::newRow("desktop entry") << "app.desktop" << "" << QByteArray("[Desktop Entry]\nExec=x") << "file_33.desktop";
        // The literal is split after \x7f because E is a hex digit: written in one piece, the
        // escape would take it in and give another character.
        QTest::newRow("program posing as a video") << "filme.run" << "video/mp4" << QByteArray("\x7f" "ELF") << "file_33.run";
    }
    void programIsSavedNotLaunched()
    {
        QFETCH(QString, name);
        QFETCH(QString, mime);
        QFETCH(QByteArray, bytes);
        QFETCH(QString, diskName);
        storeFile(33, bytes);
        QQuickItem* root = showBody(fileMessage(33, name, mime));
        QVERIFY(root);
        // Checked before the click: in the row with a video type, a body of the video kind would
        // mean that the type had won over the name.
        QCOMPARE(root->property("kind").toString(), QStringLiteral("file"));
        QSignalSpy notices(root, SIGNAL(notice(QString)));
        harness->click(shown(QStringLiteral("messageBody.download")));
        QTRY_COMPARE(notices.count(), 1);
        const QString text = notices.front().front().toString();
        QVERIFY2(text.startsWith(QStringLiteral("Arquivo salvo em: ")) && text.endsWith(diskName), qPrintable(text));
        // What follows the fixed words of the notice is the path itself, so the checks below look
        // at the very file the user is told about.
        const QString path = text.mid(QStringLiteral("Arquivo salvo em: ").size());
        QVERIFY(QFile::exists(path));
        // The three execute flags are combined, so one of them being set for the owner, the group
        // or others is enough to fail.
        QVERIFY(!(QFile::permissions(path) & (QFileDevice::ExeOwner | QFileDevice::ExeGroup | QFileDevice::ExeOther)));
        // Read after the notice has arrived, when the download has run its course and an opening
        // would have been recorded.
        QVERIFY(system->opened.isEmpty());
    }

    // The poster opens the in-app player where the screen offers it, else the system's
    // application; "Reproduzir" always hands the video to the system.
    void videoPosterAndPlayButton_data()
    {
        QTest::addColumn<bool>("playerEnabled");
        QTest::addColumn<QString>("control");
        QTest::addColumn<bool>("inApp");
        QTest::newRow("poster, player offered") << true << "messageBody.videoPoster" << true;
        QTest::newRow("poster, no player") << false << "messageBody.videoPoster" << false;
        QTest::newRow("play button, player offered") << true << "messageBody.download" << false;
    }
    void videoPosterAndPlayButton()
    {
        QFETCH(bool, playerEnabled);
        QFETCH(QString, control);
        QFETCH(bool, inApp);
        storeFile(35, QByteArray(64, 'v'));
        QVariantMap message = fileMessage(35, "passeio.webm", "video/webm");
        message.insert(QStringLiteral("videoPlayerEnabled"), playerEnabled);
        QQuickItem* root = showBody(message);
        QVERIFY(root);
        // The signature is matched as text, so it must list the argument types just as the QML
        // signal declares them, or the spy is not valid.
        QSignalSpy requested(root, SIGNAL(videoRequested(QString,QVariant,QVariant,QString)));
        harness->click(shown(control));
        if (inApp) {
            QTRY_COMPARE(requested.count(), 1);
            // The arguments are the local path, the message's id, its size and the name to show.
            // The path uses the disk name file_35.webm while the title keeps passeio.webm.
            QVERIFY(requested.front().at(0).toString().endsWith(QStringLiteral("file_35.webm")));
            QCOMPARE(requested.front().at(1).toLongLong(), 35);
            QCOMPARE(requested.front().at(2).toLongLong(), 2048);
            QCOMPARE(requested.front().at(3).toString(), QStringLiteral("passeio.webm"));
            QVERIFY(system->opened.isEmpty());
        } else {
            QTRY_COMPARE(system->opened.size(), 1);
            QVERIFY(system->opened.front().toLocalFile().endsWith(QStringLiteral("file_35.webm")));
            // With the opener already called, a request for the in-app player would mean that the
            // same click started the video twice.
            QCOMPARE(requested.count(), 0);
        }
        // In both branches the download button must end up usable again.
        QTRY_VERIFY(harness->find(QStringLiteral("messageBody.download"))->property("enabled").toBool());
    }

    // No file is stored for id 34, so the server has nothing to give and the download fails. The
    // user must get one notice and the system must be asked nothing.
    void downloadFailureIsTold()
    {
        QQuickItem* root = showBody(fileMessage(34, "sumiu.pdf", "application/pdf"));
        QSignalSpy notices(root, SIGNAL(notice(QString)));
        harness->click(shown(QStringLiteral("messageBody.download")));
        QTRY_COMPARE(notices.count(), 1);
        QCOMPARE(notices.front().front().toString(), QStringLiteral("Não foi possível baixar o arquivo."));
        QVERIFY(system->opened.isEmpty());
    }

    // The PDF is downloaded first and then handed to the screen through pdfRequested, with the
    // local path and the original name. The system's opener stays out of it.
    void pdfViewAsksForTheViewerWithTheLocalFile()
    {
        storeFile(35, "%PDF-1.4\n%%EOF\n");
        QQuickItem* root = showBody(fileMessage(35, "nota.pdf", "application/pdf"));
        QSignalSpy requests(root, SIGNAL(pdfRequested(QString,QString)));
        harness->click(shown(QStringLiteral("messageBody.view")));
        QTRY_COMPARE(requests.count(), 1);
        QVERIFY(requests.front().at(0).toString().endsWith(QStringLiteral("file_35.pdf")));
        QCOMPARE(requests.front().at(1).toString(), QStringLiteral("nota.pdf"));
        QVERIFY(system->opened.isEmpty());
    }

    void selectionModeSwallowsTheBodysControls()
    {
        storeFile(36, "x");
        QQuickItem* root = showBody(fileMessage(36, "a.txt", "text/plain"));
        // Selection mode is turned on after the load, as a screen does with messages already
        // shown; settle lets the body react before the click.
        root->setProperty("selectionMode", true);
        harness->settle();
        QSignalSpy notices(root, SIGNAL(notice(QString)));
        // find is used instead of shown, because the click has to land on the button's place
        // whether or not the mode hides it.
        harness->click(harness->find(QStringLiteral("messageBody.download")));
        kova::test::runQueuedTurns(); // a tap that got through starts its work from here
        // The request log, the opener and the notices are the three traces a download leaves, so
        // all three must be empty.
        QVERIFY(rig->server->requestsTo(QStringLiteral("/api/serve_file.php")).isEmpty());
        QVERIFY(system->opened.isEmpty());
        QCOMPARE(notices.count(), 0);
    }

    void htmlReportOfAnotherUserIsReportedOnce_data()
    {
        QTest::addColumn<bool>("outgoing");
        QTest::addColumn<int>("reported");
        QTest::newRow("another user's") << false << 1;
        QTest::newRow("own") << true << 0;
    }
    void htmlReportOfAnotherUserIsReportedOnce()
    {
        QFETCH(bool, outgoing);
        QFETCH(int, reported);
        rig->server->state().messages.messages.append(QJsonObject{{QStringLiteral("id"), 40}});
        QQuickItem* root = showBody({{"messageId", 40}, {"msgType", "html"}, {"body", "<h1>Vendas</h1>"},
                                     {"caption", "Vendas"}, {"outgoing", outgoing}});
        QSignalSpy requests(root, SIGNAL(htmlReportRequested(QString,QString)));
        harness->click(shown(QStringLiteral("messageBody.htmlExpand")));
        QTRY_COMPARE(requests.count(), 1);
        QCOMPARE(requests.front().at(0).toString(), QStringLiteral("<h1>Vendas</h1>"));
        QCOMPARE(requests.front().at(1).toString(), QStringLiteral("Vendas"));
        // The log is read without polling: the report to the server must already be there once the
        // signal has been seen. Another user's report leaves one request, an own one leaves none.
        QCOMPARE(rig->server->requestsTo(QStringLiteral("/api/message_html_opened.php")).size(), reported);
    }

    void botReplyButtonAnswersOnce()
    {
        rig->server->state().messages.messages.append(QJsonObject{{QStringLiteral("id"), 50}});
        // The first button has an id and sends an answer to the server; the second has an address
        // and opens it. The indexes in the botButton names follow this order.
        const QVariantMap payload{{"buttons", QVariantList{QVariantMap{{"id", "ok"}, {"label", "Confirmar"}},
                                                           QVariantMap{{"url", "https://x.example"}, {"label", "Site"}}}}};
        QQuickItem* root = showBody({{"messageId", 50}, {"msgType", "text"}, {"body", "Confirma?"},
                                     {"integrationPayload", payload}});
        QVERIFY(root);
        QQuickItem* reply = shown(QStringLiteral("botButton.0"));
        QVERIFY(reply);
        harness->click(reply);
        // The check mark in the label is awaited first, since it shows that the answer went
        // through; the disabled button and the single stored reply are read after it.
        QTRY_COMPARE(harness->find(QStringLiteral("botButton.label.0"))->property("text").toString(), QStringLiteral("Confirmar ✓"));
        QVERIFY(!reply->property("enabled").toBool());
        QCOMPARE(rig->server->state().integrations.replies.size(), 1);
        // The answered button is disabled but the link beside it must still work.
        harness->click(shown(QStringLiteral("botButton.1")));
        QCOMPARE(system->opened, QList<QUrl>{QUrl(QStringLiteral("https://x.example"))});
    }

    // A list that reuses its rows gives a row its new message's fields one at a time, in an
    // order that differs from one run of the program to the next. A body that takes, field
    // after field and in every order, the fields of an own picture the server has not
    // received (a temporary id, the picture type, its file name, its local file) never asks
    // the server for that file, whatever the row showed before: each field is left in place
    // until the picture it leads to has loaded or failed, and the server's log is read then.
    // It ends showing the local file.
    void pendingPictureTakenFieldByFieldAsksTheServerNothing_data()
    {
        QTest::addColumn<QVariantMap>("before"); // the message the row showed before
        QTest::newRow("another user's text") << QVariantMap{{"messageId", 17}, {"msgType", "text"}, {"body", "oi"}};
        QTest::newRow("another user's picture")
            << QVariantMap{{"messageId", 17}, {"msgType", "image"}, {"fileName", "5f2c9a1e7b3d4c8a.jpg"}};
        QTest::newRow("an own text not yet sent") << QVariantMap{{"messageId", -9}, {"msgType", "text"}, {"body", "oi"}};
    }
    void pendingPictureTakenFieldByFieldAsksTheServerNothing()
    {
        QFETCH(QVariantMap, before);
        // Saving the photo does not create its folder, so the folder is made first.
        QDir().mkpath(rig->folders->temporary());
        const QString path = QDir(rig->folders->temporary()).filePath(QStringLiteral("camera_1700000000000.jpg"));
        // A real picture, as the last check needs the image item to load it.
        QImage photo(32, 24, QImage::Format_RGB32);
        photo.fill(Qt::darkCyan);
        QVERIFY(photo.save(path, "JPG"));
        const std::array<std::pair<const char*, QVariant>, 4> fields{{{"messageId", -4242},
                                                                       {"msgType", QStringLiteral("image")},
                                                                       {"fileName", QStringLiteral("camera_1700000000000.jpg")},
                                                                       {"localPath", path}}};
        // Reads the log afresh at each call and keeps the paths under /uploads/. The log goes back
        // to the start of the data row and is not emptied between orders.
        const auto uploadsAsked = [this] {
            QStringList asked;
            for (const FakeRequest& request : rig->server->requests())
                if (request.path.startsWith(QStringLiteral("/uploads/")))
                    asked << request.path;
            return asked;
        };
        // next_permutation walks through all orders only from the sorted one. Four fields give 24
        // orders, and each of them loads a new body.
        std::array<int, 4> order{0, 1, 2, 3};
        do {
            QStringList named;
            for (int field : order)
                named << QString::fromLatin1(fields[size_t(field)].first);
            // Names the order in the failure messages, for instance "messageId, msgType, fileName,
            // localPath", as the data row alone would not tell which of the 24 failed.
            const QString steps = named.join(QStringLiteral(", "));
            QQuickItem* root = showBody(before);
            QVERIFY(root);
            QObject* content = root->property("info").value<QObject*>();
            QVERIFY(content);
            for (int field : order) {
                root->setProperty(fields[size_t(field)].first, fields[size_t(field)].second);
                // Looked up again after each field, since the image item need not exist while the
                // message is not a picture; a missing one has nothing to wait for.
                QQuickItem* picture = harness->find(QStringLiteral("messageBody.image"));
                QTRY_VERIFY2(!picture || picture->property("status").toInt() != 2, qPrintable(steps)); // not Image.Loading
                // The address is checked besides the log, so a wrong one is caught even if no
                // request has come of it.
                const QString address = content->property("imageUrl").toString();
                QVERIFY2(!address.contains(QStringLiteral("/uploads/")), qPrintable(steps + QStringLiteral(": ") + address));
                QVERIFY2(uploadsAsked().isEmpty(), qPrintable(steps + QStringLiteral(": ") + uploadsAsked().join(QStringLiteral(", "))));
            }
            QQuickItem* picture = harness->find(QStringLiteral("messageBody.image"));
            QVERIFY(picture);
            QTRY_COMPARE(picture->property("status").toInt(), 1); // Image.Ready
            QCOMPARE(picture->property("source").toUrl(), QUrl::fromLocalFile(path));
        } while (std::next_permutation(order.begin(), order.end()));
    }
};

// The class is declared in a .cpp file, so the code moc generates for it has to be included here;
// without it the program does not link.
KOVA_TEST_MAIN(TestMessageBodyViews)
#include "tst_message_body_views.moc"
