/*
 * Loads an AuthImage from a generated QML file against a local fake server and checks which
 * cookies go out, when the error view appears and when the loader is replaced. init() builds the
 * server, cookie jar and harness anew for each data row, and puts the jar and user name into the
 * container before any QML is loaded. The loading tests then look at both ends: the item's state
 * in QML and the requests the server recorded.
 */
#include "core/time/clock_provider.h"
#include "data/http/cookie_jar_provider.h"
#include "data/http/persistent_cookie_jar.h"
#include "features/auth/data/auth_image_loader_provider.h"
#include "features/auth/data/auth_providers.h"
#include "support/fake_server/fake_chat_server.h"
#include "support/harness/qml_harness.h"
#include "support/harness/test_main.h"
#include "support/platform/fake_clock.h"

#include <QBuffer>
#include <QFile>
#include <QQuickItem>
#include <QTemporaryDir>
#include <QTest>

namespace {

// Encodes a plain blue picture in memory, so the test needs no image file. Its 24 by 12 size has
// the same 2:1 shape as the 48 by 24 item that shows it.
QByteArray authViewPng()
{
    QImage image(QSize(24, 12), QImage::Format_RGB32);
    image.fill(Qt::blue);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

} // namespace

// A server picture shown through the engine's session image provider.
class TestAuthImageView : public QObject {
    Q_OBJECT

    QTemporaryDir folder;
    std::unique_ptr<FakeChatServer> server;
    std::shared_ptr<PersistentCookieJar> jar;
    std::unique_ptr<QmlHarness> harness;

    QQuickItem* showImage(const QString& url)
    {
        // Each load rewrites the same file, so Truncate is needed to drop what a longer earlier
        // text would leave behind.
        const QString file = folder.filePath(QStringLiteral("auth_image.qml"));
        QFile out(file);
        if (!out.open(QIODevice::WriteOnly | QIODevice::Truncate))
            return nullptr;
        out.write(QStringLiteral("import QtQuick\nimport Kova\nItem {\n"
                                 "    AuthImage { objectName: \"image\"; width: 48; height: 24; url: \"%1\" }\n}\n")
                      .arg(url)
                      .toUtf8());
        // Closing flushes the text to disk before the engine reads the file.
        out.close();
        if (!harness->load(QUrl::fromLocalFile(file).toString()))
            return nullptr;
        return harness->find(QStringLiteral("image"));
    }

    QString imageAt(const QString& host, int id) const
    {
        return QStringLiteral("http://%1:%2/api/serve_image.php?id=%3").arg(host).arg(server->port()).arg(id);
    }

private slots:
    void init()
    {
        QVERIFY(folder.isValid());
        server = std::make_unique<FakeChatServer>();
        QVERIFY(server->start());
        server->state().messages.filesById.insert(1, FakeStoredFile{authViewPng(), "image/png"});
        // Stored under a valid id but as HTML, so the request succeeds and only the decoding can
        // fail.
        server->state().messages.filesById.insert(2, FakeStoredFile{"<b>no</b>", "text/html"});
        jar = std::make_shared<PersistentCookieJar>(folder.filePath(QStringLiteral("cookies")), std::make_shared<FakeClock>());
        QNetworkCookie session("PHPSESSID", "secret");
        session.setDomain(QStringLiteral("127.0.0.1"));
        session.setPath(QStringLiteral("/"));
        jar->insertCookie(session);
        harness = std::make_unique<QmlHarness>();
        harness->container.overrideWithValue(cookieJarProvider, jar);
        harness->container.overrideWithValue(currentUsernameProvider, std::make_shared<QString>(QStringLiteral("ana")));
    }

    void cleanup()
    {
        // The harness goes first, so no QML is left running when the server and the jar are
        // released.
        harness.reset();
        server.reset();
        jar.reset();
    }

    void loadsWithTheCookiesOfItsHost_data()
    {
        QTest::addColumn<QString>("host");
        QTest::addColumn<QByteArray>("cookie");
        QTest::newRow("the server") << "127.0.0.1" << QByteArray("secret");
        // localhost reaches the same server under another name, so the picture still loads but
        // must arrive without the session cookie.
        QTest::newRow("another host") << "localhost" << QByteArray();
    }

    void loadsWithTheCookiesOfItsHost()
    {
        QFETCH(QString, host);
        QFETCH(QByteArray, cookie);
        QQuickItem* image = showImage(imageAt(host, 1));
        QVERIFY(image);
        QTRY_COMPARE(image->property("status").toInt(), 1); // Image.Ready
        const QList<FakeRequest> requests = server->requestsTo(QStringLiteral("/api/serve_image.php"));
        // Exactly one request also shows that the picture was not fetched twice, once with and
        // once without cookies.
        QCOMPARE(requests.size(), 1);
        QCOMPARE(requests.first().cookie("PHPSESSID"), cookie);
        QVERIFY(!harness->find(QStringLiteral("authImageError")));
    }

    void showsTheErrorView_data()
    {
        QTest::addColumn<QString>("url");
        QTest::addColumn<bool>("reachesServer");
        // SERVER is a placeholder because Qt Test builds the rows before init() runs, when the
        // port is not yet known. Id 7 is never stored, and the file address must fail without any
        // request.
        QTest::newRow("not a picture") << "SERVER/api/serve_image.php?id=2" << true;
        QTest::newRow("missing") << "SERVER/api/serve_image.php?id=7" << true;
        QTest::newRow("local file") << "file:///etc/hostname" << false;
    }

    void showsTheErrorView()
    {
        QFETCH(QString, url);
        QFETCH(bool, reachesServer);
        url.replace(QStringLiteral("SERVER"), QStringLiteral("http://127.0.0.1:%1").arg(server->port()));
        QQuickItem* image = showImage(url);
        QVERIFY(image);
        QTRY_VERIFY(harness->find(QStringLiteral("authImageError")));
        // Checked only after the error view is up; earlier, an empty list could just mean that the
        // request had not been sent yet.
        QCOMPARE(server->requests().isEmpty(), !reachesServer);
    }

    void aNewSessionGetsANewLoader()
    {
        auto first = harness->container.read(authImageLoaderProvider);
        // Invalidating the user name stands for a change of session, and the loader read
        // afterwards must be a different one.
        harness->container.invalidate(currentUsernameProvider);
        auto next = harness->container.read(authImageLoaderProvider);
        QVERIFY(first != next);
    }
};

KOVA_TEST_MAIN(TestAuthImageView)
#include "tst_auth_image_view.moc"
