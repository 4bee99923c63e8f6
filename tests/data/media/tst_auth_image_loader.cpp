/*
 * Loads pictures over real HTTP from a fake server and checks both the resulting image and the
 * requests the server recorded. The tests share a server and a cookie jar that init() builds anew
 * and cleanup() drops, while each test makes its own loader on that jar. Because the request log
 * starts empty for every data row, the tests can compare exact request counts.
 */
#include "data/media/auth_image_loader.h"
#include "support/fake_server/fake_chat_server.h"
#include "support/harness/await_task.h"
#include "support/harness/test_main.h"

#include <QBuffer>
#include <QNetworkCookie>
#include <QNetworkCookieJar>
#include <QTest>

// Pictures fetched with the session: the jar's cookies go only where the jar scopes them.
class TestAuthImageLoader : public QObject {
    Q_OBJECT

    std::unique_ptr<FakeChatServer> server;
    std::shared_ptr<QNetworkCookieJar> jar;

    static QByteArray png(QSize size)
    {
        QImage image(size, QImage::Format_RGB32);
        // A QImage made from a size has uninitialised pixels, so it is filled before encoding.
        image.fill(Qt::red);
        QByteArray bytes;
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::WriteOnly);
        image.save(&buffer, "PNG");
        return bytes;
    }

    QUrl imageUrl(const QString& host, int id) const
    {
        return QUrl(QStringLiteral("http://%1:%2/api/serve_image.php?id=%3").arg(host).arg(server->port()).arg(id));
    }

private slots:
    void init()
    {
        server = std::make_unique<FakeChatServer>();
        QVERIFY(server->start());
        // Id 1 is a 40x20 picture and id 2 is a body that cannot be decoded. Id 9, used further
        // down, is left out on purpose to stand for a missing file.
        server->state().messages.filesById.insert(1, FakeStoredFile{png({40, 20}), "image/png"});
        server->state().messages.filesById.insert(2, FakeStoredFile{"<html>not a picture</html>", "text/html"});
        jar = std::make_shared<QNetworkCookieJar>();
        QNetworkCookie session("PHPSESSID", "secret");
        // Without a leading dot the domain matches this exact host text. "localhost" reaches the
        // same server but gets no cookie.
        session.setDomain(QStringLiteral("127.0.0.1"));
        session.setPath(QStringLiteral("/"));
        QVERIFY(jar->insertCookie(session));
    }

    void cleanup()
    {
        server.reset();
        jar.reset();
    }

    void sendsTheSessionOnlyToItsHost_data()
    {
        QTest::addColumn<QString>("host");
        QTest::addColumn<QByteArray>("cookie");
        QTest::newRow("the server's host") << "127.0.0.1" << QByteArray("secret");
        QTest::newRow("another host name") << "localhost" << QByteArray();
    }

    void sendsTheSessionOnlyToItsHost()
    {
        QFETCH(QString, host);
        QFETCH(QByteArray, cookie);
        AuthImageLoader loader(jar);
        const QImage image = awaitTask(loader.load(imageUrl(host, 1)));
        QCOMPARE(image.size(), QSize(40, 20));
        const QList<FakeRequest> requests = server->requestsTo(QStringLiteral("/api/serve_image.php"));
        // Must come before first(), since a failed comparison returns and an empty list has no
        // first element.
        QCOMPARE(requests.size(), 1);
        QCOMPARE(requests.first().cookie("PHPSESSID"), cookie);
        // Looks at the raw header too, so a PHPSESSID sent with an empty value would still fail
        // the "localhost" row.
        QCOMPARE(requests.first().header("Cookie").contains("PHPSESSID") , !cookie.isEmpty());
    }

    void keepsDecodedPicturesForItsLife()
    {
        AuthImageLoader loader(jar);
        awaitTask(loader.load(imageUrl(QStringLiteral("127.0.0.1"), 1)));
        awaitTask(loader.load(imageUrl(QStringLiteral("127.0.0.1"), 1)));
        // The second load starts after the first has finished, so this covers reuse of a decoded
        // picture, not two loads at once.
        QCOMPARE(server->requestsTo(QStringLiteral("/api/serve_image.php")).size(), 1);
        QCOMPARE(loader.cachedCount(), 1);

        // A new loader (the next session) holds nothing of the last one.
        AuthImageLoader next(jar);
        QCOMPARE(next.cachedCount(), 0);
        awaitTask(next.load(imageUrl(QStringLiteral("127.0.0.1"), 1)));
        QCOMPARE(server->requestsTo(QStringLiteral("/api/serve_image.php")).size(), 2);
    }

    void scalesDownToTheRequestedSize()
    {
        AuthImageLoader loader(jar);
        const QImage image = awaitTask(loader.load(imageUrl(QStringLiteral("127.0.0.1"), 1), QSize(10, 10)));
        // The picture covers the requested box instead of fitting inside it: 40x20 is halved so
        // that its height meets 10, and the width stays at 20 to keep the proportions.
        QCOMPARE(image.size(), QSize(20, 10));
    }

    void refusesWhatIsNotAPicture_data()
    {
        QTest::addColumn<QString>("url");
        QTest::addColumn<bool>("reachesServer");
        QTest::newRow("html body") << "/api/serve_image.php?id=2" << true;
        QTest::newRow("missing file") << "/api/serve_image.php?id=9" << true;
        QTest::newRow("local file") << "file:///etc/hostname" << false;
        QTest::newRow("data address") << "data:image/png;base64,AAAA" << false;
        // Picture 1 exists, so what is refused here is an address without scheme or host.
        QTest::newRow("relative") << "api/serve_image.php?id=1" << false;
    }

    void refusesWhatIsNotAPicture()
    {
        QFETCH(QString, url);
        QFETCH(bool, reachesServer);
        // Qt Test runs the _data function before init(), when there is no server or port yet. Rows
        // with a leading slash are therefore completed here, and the others are used as they
        // stand.
        const QUrl target = url.startsWith(QLatin1Char('/')) ? QUrl(server->baseUrl().toString() + url) : QUrl(url);
        AuthImageLoader loader(jar);
        bool failed = false;
        try {
            awaitTask(loader.load(target));
        } catch (const AuthImageLoader::LoadError&) {
            failed = true;
        }
        QVERIFY(failed);
        QCOMPARE(server->requests().isEmpty(), !reachesServer);
        QCOMPARE(loader.cachedCount(), 0);
    }

    void leavesTheSharedJarToItsOwner()
    {
        {
            // The inner scope destroys the loader first, so the checks below see what it leaves
            // behind.
            AuthImageLoader loader(jar);
            awaitTask(loader.load(imageUrl(QStringLiteral("127.0.0.1"), 1)));
        }
        // A QNetworkAccessManager becomes the parent of a jar it is given and deletes it with
        // itself. A parent here would mean a second owner beside the shared_ptr, and a double
        // delete.
        QVERIFY(jar->parent() == nullptr);
        QCOMPARE(jar->cookiesForUrl(imageUrl(QStringLiteral("127.0.0.1"), 1)).size(), 1);
    }
};

KOVA_TEST_GUILESS_MAIN(TestAuthImageLoader)
#include "tst_auth_image_loader.moc"
