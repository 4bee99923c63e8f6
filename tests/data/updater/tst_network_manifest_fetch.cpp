/*
 * Runs the fetch function made by networkManifestFetch against a local fake server and checks what
 * reaches the caller. Each test fills a ManifestRequest with an address on that server, awaits the
 * task, then looks at the response, the thrown HttpError or the server's log of requests. A new
 * server and network manager are built before each test and each data row, so canned answers and
 * logged requests don't carry over. The redirect tests depend on two handlers set at that point,
 * which differ in the host they point to.
 */
#include "data/updater/network_manifest_fetch.h"
#include "support/fake_server/fake_chat_server.h"
#include "support/harness/await_task.h"
#include "support/harness/test_main.h"

#include <QTest>

// The update check's transport: redirects only where the check allows them.
class TestNetworkManifestFetch : public QObject {
    Q_OBJECT

    std::unique_ptr<FakeChatServer> server;
    std::shared_ptr<QNetworkAccessManager> network;

private slots:
    void init()
    {
        server = std::make_unique<FakeChatServer>();
        QVERIFY(server->start());
        network = std::make_shared<QNetworkAccessManager>();
        server->state().updateManifest = QJsonObject{{QStringLiteral("version"), QStringLiteral("2.0.0")}};
        server->handle(QStringLiteral("/moved"), [this](const FakeRequest&, FakeServerState&) {
            return FakeResponse::text("", 302).header("Location", server->baseUrl().toString().toUtf8() + "/public/update/latest.json");
        });
        server->handle(QStringLiteral("/elsewhere"), [this](const FakeRequest&, FakeServerState&) {
            return FakeResponse::text("", 302).header(
                "Location", QStringLiteral("http://localhost:%1/public/update/latest.json").arg(server->port()).toUtf8());
        });
    }
    void cleanup()
    {
        // The client side goes first, so its connections don't outlast the server they talk to.
        network.reset();
        server.reset();
    }

    void followsAnAllowedRedirect()
    {
        QList<QUrl> hops;
        ManifestRequest request;
        request.url = QUrl(server->baseUrl().toString() + QStringLiteral("/moved"));
        request.headers << qMakePair(QByteArray("Accept"), QByteArray("*/*"));
        // The callback decides on a redirect by its target; recording each hop lets the test count
        // how often it was asked.
        request.followRedirect = [&hops](const QUrl& hop) {
            hops << hop;
            return hop.host() == QLatin1String("127.0.0.1");
        };
        const HttpResponse response = awaitTask(networkManifestFetch(network)(request));
        QCOMPARE(response.statusCode, 200);
        QVERIFY(response.text().contains(QStringLiteral("2.0.0")));
        // One hop means the callback saw the redirect target but was not asked about the first
        // address.
        QCOMPARE(hops.size(), 1);
        // The request's headers have to be sent again after a redirect, not just with the first
        // request.
        QCOMPARE(server->requestsTo(QStringLiteral("/public/update/latest.json")).last().header("Accept"), QByteArray("*/*"));
    }

    void refusedRedirectIsNotFollowed()
    {
        ManifestRequest request;
        request.url = QUrl(server->baseUrl().toString() + QStringLiteral("/elsewhere"));
        request.followRedirect = [](const QUrl& hop) { return hop.host() == QLatin1String("127.0.0.1"); };
        // A refused redirect ends in an exception; the 302 itself is not handed back as a
        // response.
        QVERIFY_THROWS_EXCEPTION(HttpError, awaitTask(networkManifestFetch(network)(request)));
        QVERIFY(server->requestsTo(QStringLiteral("/public/update/latest.json")).isEmpty());
    }

    void statusesArriveAsResponses()
    {
        // Without a manifest the server answers 404, which comes back as a normal response, so
        // callers must look at statusCode themselves.
        server->state().updateManifest.reset();
        ManifestRequest request;
        request.url = QUrl(server->baseUrl().toString() + QStringLiteral("/public/update/latest.json"));
        const HttpResponse response = awaitTask(networkManifestFetch(network)(request));
        QCOMPARE(response.statusCode, 404);
    }

    // A manifest past the cap fails with a clear error as soon as that is known, by the
    // announced length or by what has arrived; one at the cap arrives whole.
    void replyPastTheCapFails_data()
    {
        QTest::addColumn<qint64>("size");
        QTest::addColumn<bool>("chunked");     // no announced length
        QTest::addColumn<qint64>("announced"); // -1: the body's own length
        QTest::addColumn<bool>("fails");
        // The cap is inclusive: exactly kMaxManifestBytes passes and one byte more fails, with or
        // without an announced length.
        QTest::newRow("at the cap") << kMaxManifestBytes << false << qint64(-1) << false;
        QTest::newRow("at the cap, chunked") << kMaxManifestBytes << true << qint64(-1) << false;
        QTest::newRow("one byte past, chunked") << kMaxManifestBytes + 1 << true << qint64(-1) << true;
        QTest::newRow("one byte past, announced") << kMaxManifestBytes + 1 << false << qint64(-1) << true;
        // Ten bytes never pass the cap, so this row can fail only through the announced length.
        QTest::newRow("announced past, short body") << qint64(10) << false << kMaxManifestBytes + 1 << true;
    }
    void replyPastTheCapFails()
    {
        QFETCH(qint64, size);
        QFETCH(bool, chunked);
        QFETCH(qint64, announced);
        QFETCH(bool, fails);
        // The body is not JSON, yet the rows within the cap succeed: the fetch hands over bytes
        // without parsing them.
        FakeResponse response = FakeResponse::text(QByteArray(size, 'x'), 200, "application/json");
        if (chunked)
            response.header("Transfer-Encoding", "chunked");
        if (announced >= 0) {
            response.header("Content-Length", QByteArray::number(announced));
            // The body is shorter than announced, so the connection has to close or the client
            // could go on waiting for the rest.
            response.closeAfterWrite = true;
        }
        server->handle(QStringLiteral("/big.json"), FakeChatServer::replyWith(response));
        ManifestRequest request;
        request.url = QUrl(server->baseUrl().toString() + QStringLiteral("/big.json"));
        if (!fails) {
            QCOMPARE(awaitTask(networkManifestFetch(network)(request)).body.size(), size);
            return;
        }
        try {
            awaitTask(networkManifestFetch(network)(request));
            QFAIL("a manifest past the cap must fail");
        } catch (const HttpError& error) {
            QCOMPARE(error.kind(), HttpErrorKind::Other);
            QCOMPARE(error.message(), QStringLiteral("the update manifest is larger than 1024 KiB"));
        }
    }
};

KOVA_TEST_MAIN(TestNetworkManifestFetch)
#include "tst_network_manifest_fetch.moc"
