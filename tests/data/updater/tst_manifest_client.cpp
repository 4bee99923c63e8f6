/*
 * Tests the update check: the manifest client fetches a JSON manifest, validates it and says
 * whether its version is newer than the installed one. The network is replaced by fakeFetch, which
 * acts out a Script of redirects, a status and a body, and records what the client asked for.
 * clientFor ties a script to a client, and waitForPeek runs the client's task to its end and
 * passes on its result or its exception. Failures fall into three kinds that the tests keep apart:
 * HTTP errors, format errors, and plain errors for broken rules such as a foreign host.
 */
#include "data/updater/manifest_client.h"
#include "data/updater/update_format_error.h"
#include "data/updater/update_plain_error.h"
#include "support/harness/test_main.h"

#include <QTest>

#include <QCoro/QCoroTask>

#include <memory>

namespace {

// The manifest, its redirects and the installer address are all held to this host and to HTTPS.
const QString kBase = QStringLiteral("https://chat.kova.example");

/// What the fake transport does with one request: follow these redirect hops (as far as
/// the request allows), then answer this reply or fail in transport.
struct Script {
    QStringList hops;
    bool ignoreRefusals = false; // a careless transport that follows refused hops anyway
    bool transportFailure = false;
    int status = 200;
    QByteArray body;

    // From here on the fields are filled in by fakeFetch for the test to check: how often it was
    // called, the latest request, and the hops it went along with.
    int calls = 0;
    ManifestRequest seen;
    QStringList followed;
};

// Both parameters are taken by value, so the coroutine keeps its own copies and stays valid after
// the lambda that started it has returned.
QCoro::Task<HttpResponse> fakeFetch(std::shared_ptr<Script> script, ManifestRequest request)
{
    ++script->calls;
    script->seen = request;
    for (const QString& hop : script->hops) {
        // The client is asked about the hop first, even when its answer will be ignored, so it
        // always learns where the transport is heading. A refusal that is respected ends the
        // request as cancelled.
        if (!request.followRedirect(QUrl(hop)) && !script->ignoreRefusals)
            throw HttpError(HttpErrorKind::Cancelled, QStringLiteral("redirect refused"), "GET", hop);
        script->followed << hop;
    }
    if (script->transportFailure)
        throw HttpError(HttpErrorKind::ConnectionError, QStringLiteral("connection refused"), "GET",
                        request.url.toString());
    HttpResponse response;
    response.statusCode = script->status;
    response.body = script->body;
    co_return response;
}

ManifestClient clientFor(const std::shared_ptr<Script>& script, const QString& base = kBase)
{
    // 1.45.02+53 plays the installed version. Its leading zero is deliberate: 1.45.2 must count as
    // the same version. The lambda holds a share of the script, so the test can read the records
    // after the request.
    return ManifestClient(
        base, [script](ManifestRequest request) { return fakeFetch(script, std::move(request)); },
        [] { return QStringLiteral("1.45.02+53"); });
}

// The version goes in as raw JSON, so a caller wanting a string supplies the quotes itself, while
// manifest("3") produces a number.
QByteArray manifest(const QByteArray& version, const QByteArray& url = "https://chat.kova.example/dl/kova.exe")
{
    return "{\"version\":" + version + ",\"url\":\"" + url + "\",\"notes\":\"x\"}";
}

/// QCoro 0.8's waitFor never returns when the task throws; this one rethrows instead.
QCoro::Task<> capture(QCoro::Task<UpdatePeek> task, std::optional<UpdatePeek>* result, std::exception_ptr* error)
{
    // Nothing may escape from this coroutine, so a failure is parked in error and the wait can
    // finish. The two pointers lead to locals of waitForPeek, which blocks until this is done.
    try {
        *result = co_await std::move(task);
    } catch (...) {
        *error = std::current_exception();
    }
}

UpdatePeek waitForPeek(QCoro::Task<UpdatePeek> task)
{
    std::optional<UpdatePeek> result;
    std::exception_ptr error;
    QCoro::waitFor(capture(std::move(task), &result, &error));
    // Exactly one of the two is set by now, so once the error is ruled out the result can be read
    // without a further check.
    if (error)
        std::rethrow_exception(error);
    return *result;
}

} // namespace

class TestManifestClient : public QObject {
    Q_OBJECT
private slots:
    void peekAnswersWhetherTheManifestIsNewer_data()
    {
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<bool>("available");
        QTest::addColumn<QString>("version");

        QTest::newRow("newer") << manifest("\"1.46.0\"") << true << "1.46.0";
        // Build 60 against 53 does not count as an update, because the parts before the plus sign
        // are equal once 02 is read as 2.
        QTest::newRow("same core, other build") << manifest("\"1.45.2+60\"") << false << "1.45.2+60";
        // A leading v is accepted for the comparison, and the reported version keeps it.
        QTest::newRow("older") << manifest("\"v1.44.9\"") << false << "v1.44.9";
        // A bare JSON number is turned into text and compared like any version; 3 beats 1.45.
        QTest::newRow("number") << manifest("3") << true << "3";
    }

    void peekAnswersWhetherTheManifestIsNewer()
    {
        QFETCH(QByteArray, body);
        QFETCH(bool, available);
        QFETCH(QString, version);

        auto script = std::make_shared<Script>();
        script->body = body;
        ManifestClient client = clientFor(script);
        const UpdatePeek peek = waitForPeek(client.peek());

        QCOMPARE(peek.available, available);
        QCOMPARE(peek.manifest.version, version);
        QCOMPARE(peek.manifest.url, QStringLiteral("https://chat.kova.example/dl/kova.exe"));
        // A manifest without a digest is accepted, and the field stays unset.
        QVERIFY(!peek.manifest.sha256);
        QCOMPARE(script->seen.url, QUrl(QStringLiteral("https://chat.kova.example/public/update/latest.json")));
        QCOMPARE(script->seen.headers,
                 (QList<QPair<QByteArray, QByteArray>>{qMakePair(QByteArray("Accept"), QByteArray("*/*"))}));
    }

    // Two values have special meaning in the rows: the message "*" accepts any text that does not
    // start with "manifest:", and an httpStatus of 0 means that no response came back. An empty
    // message in an http row is not compared.
    void peekFailures_data()
    {
        QTest::addColumn<QString>("base");
        QTest::addColumn<QStringList>("hops");
        QTest::addColumn<bool>("ignoreRefusals");
        QTest::addColumn<bool>("transportFailure");
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QString>("kind"); // http, format or plain
        QTest::addColumn<QString>("message");
        QTest::addColumn<int>("httpStatus");

        const QByteArray ok = manifest("\"2.0.0\"");
        const QStringList noHops;
        const QString mHost = "manifest: o host deve ser chat.kova.example";

        // The body is a valid manifest, so the status alone causes the failure. A 204 is a success
        // in HTTP terms, which is why it gives a plain error and not an HTTP one.
        QTest::newRow("204") << kBase << noHops << false << false << 204 << ok << "plain" << "manifest: HTTP 204" << 0;
        QTest::newRow("404") << kBase << noHops << false << false << 404 << QByteArray("nope") << "http" << "" << 404;
        QTest::newRow("503") << kBase << noHops << false << false << 503 << QByteArray() << "http" << "" << 503;
        // With no hop to follow, the redirect status itself is the final answer and counts as an
        // HTTP error.
        QTest::newRow("302 without a hop") << kBase << noHops << false << false << 302 << QByteArray() << "http" << ""
                                           << 302;
        QTest::newRow("transport") << kBase << noHops << false << true << 200 << ok << "http" << "" << 0;
        QTest::newRow("array body") << kBase << noHops << false << false << 200 << QByteArray("[1,2]") << "format"
                                    << "manifest: formato inválido" << 0;
        QTest::newRow("scalar body") << kBase << noHops << false << false << 200 << QByteArray("\"1.2.3\"")
                                     << "format" << "manifest: formato inválido" << 0;
        QTest::newRow("not JSON") << kBase << noHops << false << false << 200 << QByteArray("<html>oops</html>")
                                  << "format" << "*" << 0;
        QTest::newRow("two JSON values") << kBase << noHops << false << false << 200 << QByteArray("{},{}")
                                         << "format" << "*" << 0;
        QTest::newRow("empty body") << kBase << noHops << false << false << 200 << QByteArray() << "format" << "*"
                                    << 0;
        // The byte 0xff cannot occur in UTF-8, and this case has a fixed message of its own,
        // unlike the syntax errors above.
        QTest::newRow("not text") << kBase << noHops << false << false << 200 << QByteArray("{\"version\":\"\xff\"}")
                                  << "format" << "manifest: JSON inválido" << 0;
        QTest::newRow("no url") << kBase << noHops << false << false << 200 << QByteArray("{\"version\":\"2\"}")
                                << "format" << "manifest: campos version e url são obrigatórios" << 0;
        QTest::newRow("installer over http") << kBase << noHops << false << false << 200
                                             << manifest("\"2\"", "http://chat.kova.example/dl/kova.exe") << "plain"
                                             << "instalador: só HTTPS é permitido" << 0;
        QTest::newRow("installer elsewhere") << kBase << noHops << false << false << 200
                                             << manifest("\"2\"", "https://cdn.example/kova.exe") << "plain"
                                             << "instalador: o host deve ser chat.kova.example" << 0;
        // A relative address has no scheme, so it already fails the HTTPS rule; it is not resolved
        // against the server.
        QTest::newRow("installer relative") << kBase << noHops << false << false << 200
                                            << manifest("\"2\"", "/dl/kova.exe") << "plain"
                                            << "instalador: só HTTPS é permitido" << 0;
        QTest::newRow("server over http") << "http://chat.kova.example" << noHops << false << false << 200 << ok
                                          << "plain" << "manifest: só HTTPS é permitido" << 0;
        QTest::newRow("redirect to another host")
            << kBase << QStringList{"https://cdn.example/latest.json"} << false << false << 200 << ok << "plain"
            << mHost << 0;
        QTest::newRow("redirect to http") << kBase << QStringList{"http://chat.kova.example/latest.json"} << false
                                          << false << 200 << ok << "plain" << "manifest: só HTTPS é permitido" << 0;
        // The first hop is allowed and the second is not, which shows that every hop is judged,
        // not just the first.
        QTest::newRow("second hop leaves the host")
            << kBase << QStringList{"https://chat.kova.example/a.json", "https://evil.example/b.json"} << false
            << false << 200 << ok << "plain" << mHost << 0;
        // The transport goes on and delivers a good manifest, but the client must remember its
        // refusal and reject the result.
        QTest::newRow("transport follows a refused hop anyway")
            << kBase << QStringList{"https://evil.example/b.json"} << true << false << 200 << ok << "plain" << mHost
            << 0;
    }

    void peekFailures()
    {
        QFETCH(QString, base);
        QFETCH(QStringList, hops);
        QFETCH(bool, ignoreRefusals);
        QFETCH(bool, transportFailure);
        QFETCH(int, status);
        QFETCH(QByteArray, body);
        QFETCH(QString, kind);
        QFETCH(QString, message);
        QFETCH(int, httpStatus);

        auto script = std::make_shared<Script>();
        script->hops = hops;
        script->ignoreRefusals = ignoreRefusals;
        script->transportFailure = transportFailure;
        script->status = status;
        script->body = body;
        ManifestClient client = clientFor(script, base);

        // The handler that runs tells which type was thrown, and each compares its own name with
        // the row's kind. An exception of another type would leave the function and fail the test.
        try {
            waitForPeek(client.peek());
            QFAIL("the check should have failed");
        } catch (const HttpError& e) {
            QCOMPARE(QStringLiteral("http"), kind);
            // For the transport row both checks show that no response arrived: the status is 0 and
            // hasResponse is false. For 404 the status is kept.
            QCOMPARE(e.statusCode(), httpStatus);
            QCOMPARE(e.hasResponse(), httpStatus != 0);
        } catch (const UpdateFormatError& e) {
            QCOMPARE(QStringLiteral("format"), kind);
            // Syntax errors carry the parser's own wording, so those rows check only that the
            // client's prefix is absent.
            if (message != QLatin1String("*"))
                QCOMPARE(e.message(), message);
            else
                QVERIFY(!e.message().startsWith(QLatin1String("manifest:")));
        } catch (const UpdatePlainError& e) {
            QCOMPARE(QStringLiteral("plain"), kind);
            QCOMPARE(e.message(), message);
        }
        if (base.startsWith(QLatin1String("http:")))
            QCOMPARE(script->calls, 0); // refused before any request
    }

    void redirectsOnTheServersHostAreFollowed()
    {
        auto script = std::make_shared<Script>();
        // The second hop differs in letter case and port yet is still accepted: the rule compares
        // host names without regard to case, and the port plays no part.
        script->hops = QStringList{"https://chat.kova.example/public/update/v2/latest.json",
                                   "https://CHAT.kova.example:8443/latest.json"};
        script->body = manifest("\"1.46.0\"");
        ManifestClient client = clientFor(script);
        const UpdatePeek peek = waitForPeek(client.peek());
        QVERIFY(peek.available);
        QCOMPARE(script->followed, script->hops);
    }

    void digestIsNormalised()
    {
        auto script = std::make_shared<Script>();
        // The digest arrives with a prefix and in capitals; "SHA256:0A1B2C" must come out as
        // "0a1b2c", so that later comparisons can work on one form.
        script->body = "{\"version\":\"1.46.0\",\"url\":\"https://chat.kova.example/dl/kova.exe\","
                       "\"sha256\":\"SHA256:0A1B2C\"}";
        ManifestClient client = clientFor(script);
        QCOMPARE(waitForPeek(client.peek()).manifest.sha256, std::optional<QString>(QStringLiteral("0a1b2c")));
    }
};

KOVA_TEST_GUILESS_MAIN(TestManifestClient)
#include "tst_manifest_client.moc"
