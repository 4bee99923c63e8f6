/*
 * Exercises a persistent cookie jar, both directly and through an HTTP client talking to a fake
 * server, by comparing what the jar holds, what goes out in the Cookie header and what is left on
 * disk. A typical case installs handlers that set cookies, awaits the requests, then builds a
 * second jar over the same folder to see what a restart would load. Both jars take the clock and
 * folders of one rig, so advancing that clock ages the cookies for each. A direct store() reaches
 * the file later, so flush() is awaited before the file is examined; an awaited reply has already
 * waited for its save.
 */
#include "core/json/ordered_json.h"
#include "core/time/clock_provider.h"
#include "data/http/cookie_interceptor.h"
#include "data/http/cookie_jar_provider.h"
#include "platform/storage/known_folders_provider.h"
#include "support/fake_server/server_test_rig.h"
#include "support/harness/await_task.h"
#include "support/harness/test_main.h"

#include <QDir>
#include <QFile>
#include <QJsonObject>
#include <QSignalSpy>
#include <QUrlQuery>
#include <QTest>

#include <sys/stat.h>

using namespace std::chrono_literals;

namespace {

// Mode 0700 as Qt reports it. QFile::permissions() gives the owner's bits and the current user's
// bits separately, so an exact comparison needs both sets, and a group or other bit would break
// the match.
QFile::Permissions privateFolder()
{
    return QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner | QFile::ReadUser | QFile::WriteUser | QFile::ExeUser;
}
// Mode 0600, with the owner and user bits paired as for the folder.
QFile::Permissions privateFile()
{
    return QFile::ReadOwner | QFile::WriteOwner | QFile::ReadUser | QFile::WriteUser;
}

// A handler that sets the given cookies on its reply.
FakeChatServer::Handler setting(QList<QByteArray> cookies, int status = 200)
{
    // The list and status are captured by value because the handler runs later, when the arguments
    // of this call are gone.
    return [cookies, status](const FakeRequest&, FakeServerState&) {
        // The body agrees with the status: 200 gives success true, 503 gives success false.
        FakeResponse r = FakeResponse::json(QJsonObject{{"success", status < 300}}, status);
        for (const QByteArray& c : cookies)
            r.setCookie(c);
        return r;
    };
}

FakeResponse ok(const FakeRequest&, FakeServerState&)
{
    return FakeResponse::json(QJsonObject{{"success", true}});
}

// A new jar over the rig's folder, as at the next start, once its own rewrite of the file
// (dropping expired cookies) is done.
std::shared_ptr<PersistentCookieJar> reopen(ServerTestRig& rig)
{
    // The container is new and shares only the clock and folders with the rig, so the jar's
    // cookies have to come from disk and not from the memory of rig.jar().
    ProviderContainer fresh;
    fresh.overrideWithValue<Clock>(clockProvider, rig.clock);
    fresh.overrideWithValue<KnownFolders>(knownFoldersProvider, rig.folders);
    auto jar = awaitTask(buildCookieJar(fresh));
    awaitTask(jar->flush());
    return jar;
}

// A file that cannot be opened reads as an empty array, just like an empty file.
QByteArray fileOf(const PersistentCookieJar& jar)
{
    QFile file(jar.filePath());
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Sorted so that comparisons do not depend on the order the jar keeps. Expected lists must be
// sorted too, and capitals come first: PHPSESSID stands before remember.
QStringList names(const QList<QNetworkCookie>& cookies)
{
    QStringList out;
    for (const QNetworkCookie& c : cookies)
        out << QString::fromLatin1(c.name());
    out.sort();
    return out;
}

} // namespace

class TestPersistentCookieJar : public QObject {
    Q_OBJECT

private slots:
    void jarLivesInThePrivateCookieFolder()
    {
        // With a umask of 022, default modes would be readable by group and others (0755 and
        // 0644), so the private modes checked below cannot come from the process settings. It is
        // set before the rig exists so that the folder is made under it.
        const mode_t previous = umask(022);
        ServerTestRig rig;
        const QString folder = QDir(rig.folders->applicationSupport()).filePath("cookies");
        QCOMPARE(rig.jar().folder(), folder);
        QVERIFY(QFileInfo(folder).isDir());
        QCOMPARE(QFile::permissions(folder), privateFolder());

        rig.server->handle("/api/auth.php", setting({"PHPSESSID=abc123; Path=/; HttpOnly"}));
        awaitTask(rig.api().post("/api/auth.php", orderedJsonObject({{"action", "login"}}), "application/json"));
        // No flush is needed here: the awaited reply is handed over only once its cookie is saved.
        QVERIFY(QFile::exists(rig.jar().filePath()));
        QCOMPARE(QFile::permissions(rig.jar().filePath()), privateFile());
        umask(previous);
    }

    void cookiesAreSentBackAndSurviveARestart()
    {
        ServerTestRig rig;
        rig.server->handle("/api/auth.php",
                           setting({"PHPSESSID=abc123; Path=/; HttpOnly", "remember=yes; Max-Age=86400; Path=/"}));
        rig.server->handle("/api/conversations.php", ok);
        awaitTask(rig.api().post("/api/auth.php", orderedJsonObject({{"action", "login"}}), "application/json"));
        awaitTask(rig.api().get("/api/conversations.php"));
        const FakeRequest& sent = rig.server->requests().last();
        QCOMPARE(sent.cookie("PHPSESSID"), QByteArray("abc123"));
        QCOMPARE(sent.cookie("remember"), QByteArray("yes"));

        // A new jar over the same folder, as at the next start: the session cookie is kept too.
        auto restarted = reopen(rig);
        QCOMPARE(names(restarted->cookiesForUrl(rig.server->baseUrl())), (QStringList{"PHPSESSID", "remember"}));
        const auto session = restarted->cookies();
        for (const QNetworkCookie& c : session)
            if (c.name() == "PHPSESSID") {
                // A session cookie is one without an expiry date, so the restored cookie must not
                // have gained one on its way through the file. The HttpOnly flag has to survive as
                // well.
                QVERIFY(c.isSessionCookie());
                QVERIFY(c.isHttpOnly());
                QCOMPARE(c.value(), QByteArray("abc123"));
            }
    }

    void firstRequestWithoutCookiesHasNoCookieHeader()
    {
        ServerTestRig rig;
        rig.server->handle("/api/x.php", ok);
        awaitTask(rig.api().get("/api/x.php"));
        // The header must be absent altogether, not present with an empty value.
        QVERIFY(!rig.server->requests().last().hasHeader("Cookie"));
    }

    void expiredCookiesAreNeitherSentNorKept()
    {
        ServerTestRig rig;
        rig.server->handle("/api/auth.php", setting({"short=1; Max-Age=60; Path=/", "long=1; Max-Age=3600; Path=/"}));
        rig.server->handle("/api/x.php", ok);
        awaitTask(rig.api().get("/api/auth.php"));

        // One second past the 60 of "short", while "long" still has 3539 seconds left. Real time
        // has hardly moved, so expiry has to be judged by the rig's clock.
        rig.clock->advance(61s);
        awaitTask(rig.api().get("/api/x.php"));
        QCOMPARE(rig.server->requests().last().header("Cookie"), QByteArray("long=1"));
        QCOMPARE(names(reopen(rig)->cookies()), QStringList{"long"});
        QFile file(rig.jar().filePath());
        QVERIFY(file.open(QIODevice::ReadOnly));
        QVERIFY(!file.readAll().contains("short=")); // the reopened jar dropped it from disk
    }

    void serverCanExpireACookie()
    {
        ServerTestRig rig;
        rig.server->handle("/login", setting({"PHPSESSID=abc; Path=/"}));
        // A date in the past makes the jar drop the stored cookie of the same name, host and path;
        // the value "deleted" is never kept. The reopened jar shows that the removal reached the
        // file too.
        rig.server->handle("/logout", setting({"PHPSESSID=deleted; Expires=Thu, 01 Jan 1970 00:00:01 GMT; Path=/"}));
        awaitTask(rig.api().get("/login"));
        QCOMPARE(rig.jar().cookies().size(), 1);
        awaitTask(rig.api().get("/logout"));
        QVERIFY(rig.jar().cookies().isEmpty());
        QVERIFY(reopen(rig)->cookies().isEmpty());
    }

    void cookiesOfAnErrorReplyAreStored()
    {
        ServerTestRig rig;
        // The 503 makes the client throw, yet the cookie that came with it has to be stored and
        // saved like that of a successful reply.
        rig.server->handle("/api/x.php", setting({"PHPSESSID=from503; Path=/"}, 503));
        try {
            awaitTask(rig.api().get("/api/x.php"));
            QFAIL("a 503 is an error");
        } catch (const HttpError& error) {
            QCOMPARE(error.kind(), HttpErrorKind::BadResponse);
        }
        QCOMPARE(CookieInterceptor::cookieHeader(rig.jar(), rig.server->baseUrl()), QByteArray("PHPSESSID=from503"));
        QCOMPARE(names(reopen(rig)->cookies()), QStringList{"PHPSESSID"});
    }

    void cookiesAreKeptPerHost()
    {
        ServerTestRig rig;
        // The cookies name no domain, so the URL passed to store() ties them to chat.example.
        rig.jar().store(QNetworkCookie::parseCookies("a=1; Path=/"), QUrl("https://chat.example/api/x"));
        rig.jar().store(QNetworkCookie::parseCookies("b=2; Path=/api; Secure"), QUrl("https://chat.example/api/x"));
        // The longer path goes first: b with /api precedes a with /, although a was stored
        // earlier. For /other only a is left, since that path is outside /api.
        QCOMPARE(CookieInterceptor::cookieHeader(rig.jar(), QUrl("https://chat.example/api/y")), QByteArray("b=2; a=1"));
        QCOMPARE(CookieInterceptor::cookieHeader(rig.jar(), QUrl("https://chat.example/other")), QByteArray("a=1"));
        // Neither another host nor another name under the same top-level domain gets a cookie; the
        // result is an empty header value.
        QCOMPARE(CookieInterceptor::cookieHeader(rig.jar(), QUrl("http://127.0.0.1/api/y")), QByteArray());
        QCOMPARE(CookieInterceptor::cookieHeader(rig.jar(), QUrl("https://evil.example/api/y")), QByteArray());
    }

    void failedSaveTurnsTheReplyIntoAnError()
    {
        ServerTestRig rig;
        rig.server->handle("/api/auth.php", setting({"PHPSESSID=secretvalue42; Path=/"}));
        // Something that is not a folder now sits where the cookie folder belongs.
        QVERIFY(QDir(rig.jar().folder()).removeRecursively());
        QFile blocker(rig.jar().folder());
        // Opening for writing creates the empty file. A plain file in the folder's place makes the
        // save fail even for root, which removing permission bits would not.
        QVERIFY(blocker.open(QIODevice::WriteOnly));
        blocker.close();

        // Static because qInstallMessageHandler takes a plain function pointer, so the lambda can
        // capture nothing. A static list keeps its contents between calls, hence the clear.
        static QStringList logged;
        logged.clear();
        const auto previous = qInstallMessageHandler([](QtMsgType, const QMessageLogContext&, const QString& text) {
            logged << text;
        });
        // Both outcomes put the previous handler back before a check can leave the function;
        // otherwise later messages would still be collected here.
        try {
            awaitTask(rig.api().post("/api/auth.php", orderedJsonObject({{"action", "login"}}), "application/json"));
            qInstallMessageHandler(previous);
            QFAIL("the reply should have become an error");
        } catch (const HttpError& error) {
            qInstallMessageHandler(previous);
            // The server did answer, so the error still carries the 200 response; its kind, Other,
            // tells a failed save from a bad reply.
            QCOMPARE(error.kind(), HttpErrorKind::Other);
            QVERIFY(error.hasResponse());
            QCOMPARE(error.statusCode(), 200);
        }
        // Without at least one logged line the loop below would pass having checked nothing. The
        // failure must be reported, but no line may contain the cookie's value.
        QVERIFY(!logged.isEmpty());
        for (const QString& line : std::as_const(logged))
            QVERIFY2(!line.contains("secretvalue42"), qPrintable(line));
    }

    void unreadableFileIsSetAsideAndTheJarStartsEmpty()
    {
        ServerTestRig rig;
        rig.jar().store(QNetworkCookie::parseCookies("a=1; Path=/"), rig.server->baseUrl());
        // The flush makes sure the jar's own write is finished before the file is overwritten by
        // hand; a later one would replace the broken text.
        QVERIFY(awaitTask(rig.jar().flush()));
        QFile file(rig.jar().filePath());
        QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write("{ this is not a jar");
        file.close();

        // Text that does not parse does not fail the build, unlike a folder that cannot be made:
        // the jar comes up empty and a file with the .unreadable suffix is left beside it.
        auto reopened = reopen(rig);
        QVERIFY(reopened->cookies().isEmpty());
        QVERIFY(QFile::exists(rig.jar().filePath() + ".unreadable"));
    }

    void documentsFolderIsLeftAloneWithoutALegacyFolder()
    {
        ServerTestRig rig; // no legacy data folder, as on Linux
        // A user's own folder that happens to be called cookies. Starting a jar must not take it
        // for an old cookie folder and move or delete what is in it.
        const QString unrelated = QDir(rig.folders->documents()).filePath("cookies/recipe.txt");
        QVERIFY(QDir().mkpath(QFileInfo(unrelated).path()));
        QFile file(unrelated);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.close();
        reopen(rig);
        QVERIFY(QFile::exists(unrelated));
    }

    void cookiesOfAnEarlierVersionAreMovedIn()
    {
        ServerTestRig rig;
        const QString legacy = QDir(rig.folders->root()).filePath("legacy");
        // Set on the folders object that reopen() hands to its new container, so the next build
        // sees a legacy location.
        rig.folders->m_legacy = legacy;
        // An earlier version's jar, written by a jar over the old folder.
        {
            PersistentCookieJar old(QDir(legacy).filePath("cookies"), rig.clock);
            awaitTask(old.load());
            QVERIFY(old.store(QNetworkCookie::parseCookies("PHPSESSID=kept; Path=/"), rig.server->baseUrl()));
            QVERIFY(awaitTask(old.flush()));
        }
        // With the current folder gone, the cookie found after reopening can only have come from
        // the legacy jar.
        QDir(rig.jar().folder()).removeRecursively();

        auto moved = reopen(rig);
        QCOMPARE(CookieInterceptor::cookieHeader(*moved, rig.server->baseUrl()), QByteArray("PHPSESSID=kept"));
        // The cookies are moved, not copied: the old file must not stay behind.
        QVERIFY(!QFileInfo::exists(QDir(legacy).filePath("cookies/cookies.json")));
    }

    void folderThatCannotBeMadeFailsTheBuild()
    {
        ServerTestRig rig;
        // The application-support folder is a file: the jar cannot have its folder.
        const QString support = rig.folders->applicationSupport();
        // The real folder has to go first, since a file cannot be created where a folder stands.
        QVERIFY(QDir(support).removeRecursively());
        QFile blocker(support);
        QVERIFY(blocker.open(QIODevice::WriteOnly));
        blocker.close();
        ProviderContainer fresh;
        fresh.overrideWithValue<Clock>(clockProvider, rig.clock);
        fresh.overrideWithValue<KnownFolders>(knownFoldersProvider, rig.folders);
        // The build has to end in LoadError, not in a jar that quietly keeps its cookies in memory
        // only.
        QVERIFY_THROWS_EXCEPTION(PersistentCookieJar::LoadError, awaitTask(buildCookieJar(fresh)));
    }

    void removingAServersCookiesReachesTheFile()
    {
        ServerTestRig rig;
        // Two paths on one host: removal goes by host, so "deep" under /api must go together with
        // "sid" when only the base URL is given.
        rig.server->handle("/api/auth.php", setting({"sid=abc; Path=/", "deep=1; Path=/api"}));
        awaitTask(rig.api().post("/api/auth.php", orderedJsonObject({{"action", "login"}}), "application/json"));
        PersistentCookieJar& jar = rig.jar();
        // Builds cookies with an explicit domain, which a reply from the fake server's host could
        // not set. The leading dot in ".example.com" marks a domain cookie; "other.test" without
        // one belongs to that host alone.
        const auto cookie = [](const QByteArray& name, const QString& domain) {
            QNetworkCookie c(name, "1");
            c.setDomain(domain);
            c.setPath("/");
            return c;
        };
        QVERIFY(jar.insertCookie(cookie("wide", ".example.com")));
        QVERIFY(jar.insertCookie(cookie("elsewhere", "other.test")));

        QVERIFY(awaitTask(jar.removeCookiesFor(rig.server->baseUrl())));
        QCOMPARE(names(jar.cookies()), (QStringList{"elsewhere", "wide"}));
        // The file is read with no flush of the first jar, because the awaited removal finishes
        // only after its save.
        QCOMPARE(names(reopen(rig)->cookies()), (QStringList{"elsewhere", "wide"}));

        // A domain cookie belongs to the domain and every host below it.
        QVERIFY(awaitTask(jar.removeCookiesFor(QUrl("https://chat.example.com/"))));
        QCOMPARE(names(reopen(rig)->cookies()), QStringList{"elsewhere"});
    }

    // The jar is written off the UI thread, and a burst of changes is written far fewer
    // times than it has changes; once it settles the file holds the jar exactly.
    void burstOfChangesIsWrittenInFewWritesAndEndsCorrect_data()
    {
        QTest::addColumn<int>("turns");      // event-loop turns the burst is spread over
        QTest::addColumn<int>("maxWrites");
        QTest::newRow("one turn") << 1 << 1;
        // 50 turns allow 50 writes, and the final flush may add one.
        QTest::newRow("many turns") << 50 << 51; // at most one a turn, and the last one
    }
    void burstOfChangesIsWrittenInFewWritesAndEndsCorrect()
    {
        QFETCH(int, turns);
        QFETCH(int, maxWrites);
        ServerTestRig rig;
        PersistentCookieJar& jar = rig.jar();
        // The spy must exist before the first change, or early writes would go uncounted.
        QSignalSpy writes(&jar, &PersistentCookieJar::fileWritten);
        const int changes = 200;
        for (int i = 0; i < changes; ++i) {
            // Each change replaces a cookie, adds one, and from time to time drops one.
            jar.store(QNetworkCookie::parseCookies("n=" + QByteArray::number(i) + "; Path=/"), rig.server->baseUrl());
            jar.store(QNetworkCookie::parseCookies("c" + QByteArray::number(i) + "=1; Path=/"), rig.server->baseUrl());
            // Drops c0, c3 and so on up to c198, which is 67 of the 200, so 133 numbered cookies
            // and "n" remain.
            if (i % 3 == 0)
                jar.store(QNetworkCookie::parseCookies("c" + QByteArray::number(i) +
                                                       "=; Expires=Thu, 01 Jan 1970 00:00:01 GMT; Path=/"),
                          rig.server->baseUrl());
            if (i == 0) // the call wrote nothing itself
                QVERIFY(!QFile::exists(jar.filePath()));
            // With 50 turns the divisor is 4, so events run after i = 3, 7 and so on up to 199;
            // with one turn, only after 199. The value of turns must stay between 1 and 200, since
            // a larger one would make the divisor zero.
            if ((i + 1) % (changes / turns) == 0)
                QCoreApplication::processEvents();
        }

        QVERIFY(awaitTask(jar.flush()));
        QVERIFY2(writes.count() >= 1 && writes.count() <= maxWrites, qPrintable(QString::number(writes.count())));

        // The file is the jar: a new start reads exactly the cookies held, values included.
        const auto reopened = reopen(rig);
        QStringList expected;
        expected << "n";
        for (int i = 0; i < changes; ++i)
            if (i % 3 != 0)
                expected << "c" + QString::number(i);
        expected.sort();
        QCOMPARE(names(reopened->cookies()), expected);
        // "n" was replaced on every pass, so the file must hold the last value, 199, and not one
        // from an earlier write.
        for (const QNetworkCookie& c : reopened->cookies())
            if (c.name() == "n")
                QCOMPARE(c.value(), QByteArray::number(changes - 1));
        QCOMPARE(fileOf(*reopened), fileOf(jar));
        QCOMPARE(QFile::permissions(jar.filePath()), privateFile());
    }

    // A reply waits for its cookies to reach the file: once it is handed over, a new start
    // finds them, however many replies set cookies at once.
    void concurrentRepliesEachFindTheirCookiesOnDisk()
    {
        ServerTestRig rig;
        // Each request names its own cookie: n=3 is answered with k3=v, so a lost save shows up as
        // a missing cookie.
        rig.server->handle("/api/x.php", [](const FakeRequest& request, FakeServerState&) {
            FakeResponse r = FakeResponse::json(QJsonObject{{"success", true}});
            r.setCookie("k" + request.queryValue("n").toLatin1() + "=v; Path=/");
            return r;
        });
        QSignalSpy writes(&rig.jar(), &PersistentCookieJar::fileWritten);
        std::vector<QCoro::Task<HttpResponse>> replies;
        const int count = 8;
        for (int i = 0; i < count; ++i) {
            QUrlQuery query;
            query.addQueryItem("n", QString::number(i));
            // A QCoro task starts running when it is created, so all eight requests are under way
            // before the first is awaited and their saves can overlap.
            replies.push_back(rig.api().get("/api/x.php", query));
        }
        for (auto& reply : replies)
            awaitTask(std::move(reply));
        // Replies may share a write, so fewer than eight is fine; more would mean that a reply
        // caused extra ones.
        QVERIFY(writes.count() <= count);
        // No flush is awaited on the first jar, so the eight cookies have to be on disk already
        // through the awaited replies alone.
        ProviderContainer fresh;
        fresh.overrideWithValue<Clock>(clockProvider, rig.clock);
        fresh.overrideWithValue<KnownFolders>(knownFoldersProvider, rig.folders);
        QCOMPARE(awaitTask(buildCookieJar(fresh))->cookies().size(), count);
    }
};

KOVA_TEST_GUILESS_MAIN(TestPersistentCookieJar)
#include "tst_persistent_cookie_jar.moc"
