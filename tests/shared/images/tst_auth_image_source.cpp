/*
 * Checks the two directions of AuthImageSource: of wraps a picture's address in an image: URL, and
 * targetOf gets the address back from the id in that URL. The first table sends addresses through
 * both steps, and the second hands targetOf ids that of did not make.
 */
#include "shared/images/auth_image_source.h"
#include "support/harness/test_main.h"

#include <QTest>

// The image provider's ids carry the picture's address whole, and only http(s) ones.
class TestAuthImageSource : public QObject {
    Q_OBJECT

private slots:
    void roundTrip_data()
    {
        QTest::addColumn<QString>("url");
        QTest::addColumn<bool>("fetchable");
        QTest::newRow("query and fragment") << "https://chat.example/api/serve_image.php?id=5&inline=1#x" << true;
        QTest::newRow("encoded slash and space") << "https://chat.example/uploads/a%2Fb%20c.png" << true;
        QTest::newRow("plain http") << "http://127.0.0.1:8080/api/serve_avatar.php?user=ana+maria" << true;
        // QUrl lower-cases the scheme when it parses, so the address still equals its parsed form
        // after the round trip.
        QTest::newRow("upper-case scheme") << "HTTPS://chat.example/a.png" << true;
        QTest::newRow("file") << "file:///etc/passwd" << false;
        QTest::newRow("qrc") << "qrc:/qt/qml/Kova/assets/images/kova_icon.png" << false;
        QTest::newRow("javascript") << "javascript:alert(1)" << false;
        QTest::newRow("relative") << "/api/serve_image.php?id=1" << false;
        QTest::newRow("no host") << "https:///a.png" << false;
        QTest::newRow("empty") << "" << false;
    }

    void roundTrip()
    {
        QFETCH(QString, url);
        QFETCH(bool, fetchable);
        const QUrl source = AuthImageSource::of(url);
        // An address that may not be fetched gives an empty URL, so there is no id left to test.
        QCOMPARE(source.isEmpty(), !fetchable);
        if (!fetchable)
            return;
        QCOMPARE(source.scheme(), QStringLiteral("image"));
        QCOMPARE(source.host(), QStringLiteral("kova-auth"));
        const QString id = source.toString(QUrl::RemoveScheme | QUrl::RemoveAuthority).mid(1);
        const auto target = AuthImageSource::targetOf(id);
        QVERIFY(target);
        // Strict parsing keeps the percent escapes as written, so %2F must not come back as a
        // plain slash.
        QCOMPARE(*target, QUrl(url, QUrl::StrictMode));
    }

    void rejectsForgedIds_data()
    {
        QTest::addColumn<QString>("id");
        QTest::newRow("not base64") << "%%%";
        // This id decodes without trouble, so it is the scheme of the decoded address that must be
        // checked again.
        QTest::newRow("a local file") << QString::fromLatin1(QByteArray("file:///etc/passwd").toBase64(QByteArray::Base64UrlEncoding));
        QTest::newRow("empty") << "";
    }

    void rejectsForgedIds()
    {
        QFETCH(QString, id);
        QVERIFY(!AuthImageSource::targetOf(id));
    }
};

KOVA_TEST_APPLESS_MAIN(TestAuthImageSource)
#include "tst_auth_image_source.moc"
