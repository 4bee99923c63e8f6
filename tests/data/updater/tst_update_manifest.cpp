/*
 * Checks the rules of the update check that need no network: comparing versions, reading a
 * manifest from JSON, deciding which addresses are allowed, building the manifest address, and the
 * flag that says an update is available. Most tests are tables: a function ending in _data fills
 * the rows, and the test of the same name runs once for each. Where the code under test can throw,
 * an error column holds the exact message and an empty one means success, so changing a message
 * means changing its rows.
 */
#include "data/updater/https_allowed_host.h"
#include "data/updater/manifest_client.h"
#include "data/updater/semver.h"
#include "data/updater/update_format_error.h"
#include "data/updater/update_manifest.h"
#include "data/updater/update_plain_error.h"
#include "data/updater/updater_providers.h"
#include "support/harness/test_main.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QSignalSpy>
#include <QTest>

namespace {

// Text that does not parse, or is not an object, gives an empty object here, so a typing error in
// a row looks like a manifest with missing fields.
QJsonObject object(const char* json)
{
    return QJsonDocument::fromJson(QByteArray(json)).object();
}

} // namespace

class TestUpdateManifest : public QObject {
    Q_OBJECT
private slots:
    void semverGreaterTable_data()
    {
        QTest::addColumn<QString>("a");
        QTest::addColumn<QString>("b");
        QTest::addColumn<bool>("greater");

        // Parts are compared as numbers; as text "10" would sort before "9".
        QTest::newRow("patch 10 > 9") << "1.2.10" << "1.2.9" << true;
        QTest::newRow("patch 9 < 10") << "1.2.9" << "1.2.10" << false;
        QTest::newRow("minor 10 > 9") << "1.10.0" << "1.9.9" << true;
        // Missing parts read as 0, and equal versions are not greater in either order, so no
        // update is offered for the same version.
        QTest::newRow("2.0 = 2.0.0") << "2.0" << "2.0.0" << false;
        QTest::newRow("2.0.0 = 2.0") << "2.0.0" << "2.0" << false;
        QTest::newRow("leading v") << "v2.1.0" << "2.0.9" << true;
        QTest::newRow("leading V on both") << "V2.1.0" << "v2.1.0" << false;
        // What follows a hyphen or a plus is dropped, so a pre-release and its release count as
        // equal both ways round.
        QTest::newRow("pre-release ignored") << "1.3.0-beta" << "1.3.0" << false;
        QTest::newRow("release vs pre-release") << "1.3.0" << "1.3.0-beta" << false;
        QTest::newRow("build metadata ignored") << "1.3.0+5" << "1.3.0+4" << false;
        // The running build reads as 1, 45, 2: the leading zero and the build number play no part,
        // so 1.45.3 is newer.
        QTest::newRow("running build with leading zero") << "1.45.3" << "1.45.02+53" << true;
        QTest::newRow("same as running build") << "1.45.2" << "1.45.02+53" << false;
        // A release that raises only the build number is not seen as an update.
        QTest::newRow("newer build number only") << "1.45.02+54" << "1.45.02+53" << false;
        QTest::newRow("leading zeros") << "01.002.0003" << "1.2.2" << true;
        // A part that doesn't start with a digit reads as 0, so "dev" equals 0.0.0 and any version
        // above that is newer.
        QTest::newRow("dev counts as 0.0.0") << "0.0.1" << "dev" << true;
        QTest::newRow("dev not greater than anything") << "dev" << "0.0.0" << false;
        QTest::newRow("garbage vs garbage") << "abc" << "xyz" << false;
        QTest::newRow("empty") << "" << "0" << false;
        QTest::newRow("number 3 as text") << "3" << "2.9.9" << true;
        QTest::newRow("fourth part ignored") << "1.2.3.9" << "1.2.3.1" << false;
        // The digits in front of the letters still count: if "2rc3" read as 0, 1.0 would not be
        // greater than 1.1.
        QTest::newRow("digits then letters") << "1.2rc3" << "1.1" << true;
        QTest::newRow("blanks around pieces") << " 1. 3 .0 " << "1.2" << true;
        // A part too large for 64 bits reads as 0 instead of wrapping or being cut to the maximum,
        // so this compares 1.0 with 1.1.
        QTest::newRow("piece too large reads 0") << "1.99999999999999999999" << "1.1" << false;
        // These neighbours at the top of the 64-bit range would be equal as doubles, so the parts
        // must stay integers.
        QTest::newRow("largest 64-bit piece") << "9223372036854775807" << "9223372036854775806" << true;
        QTest::newRow("major wins over minor") << "2.0.0" << "1.999.999" << true;
    }

    void semverGreaterTable()
    {
        QFETCH(QString, a);
        QFETCH(QString, b);
        QFETCH(bool, greater);
        QCOMPARE(semverGreater(a, b), greater);
    }

    void corePartsOfTheRunningVersion()
    {
        QCOMPARE(semverCoreParts(QStringLiteral("1.45.02+53")), (QList<qint64>{1, 45, 2}));
        // The cut comes before the split at dots, so the ".2" of "beta.2" does not become a part.
        QCOMPARE(semverCoreParts(QStringLiteral("v1.3.0-beta.2+7")), (QList<qint64>{1, 3, 0}));
        // An empty piece reads as 0 and keeps its place, so the 2 stays third.
        QCOMPARE(semverCoreParts(QStringLiteral("1..2")), (QList<qint64>{1, 0, 2}));
        // A hyphen in first place cuts everything off; were only the first piece unreadable, the 2
        // would remain as the second part.
        QCOMPARE(semverCoreParts(QStringLiteral("-1.2")), (QList<qint64>{0, 0, 0}));
        // One above the largest 64-bit number: that piece alone reads as 0, and the 1 after it is
        // still taken.
        QCOMPARE(semverCoreParts(QStringLiteral("9223372036854775808.1")), (QList<qint64>{0, 1, 0}));
    }

    void manifestFromJson_data()
    {
        QTest::addColumn<QByteArray>("json");
        QTest::addColumn<QString>("version");
        QTest::addColumn<QString>("url");
        QTest::addColumn<QString>("sha256"); // "<none>" when absent
        QTest::addColumn<QString>("error");

        const QString noDigest = "<none>";
        // One message covers both required fields, whether a field is missing, null or blank.
        const char* kMissing = "manifest: campos version e url são obrigatórios";
        // Blanks around version and url are trimmed, and the extra "notes" field does no harm.
        QTest::newRow("full") << QByteArray("{\"version\":\" 1.46.0 \",\"url\":\" https://h/x.exe \",\"sha256\":\"abc\",\"notes\":\"n\"}")
                              << "1.46.0" << "https://h/x.exe" << "abc" << "";
        // A version written as a JSON number is accepted and turned into text, so 3 becomes "3".
        QTest::newRow("number version") << QByteArray("{\"version\":3,\"url\":\"https://h/x\"}") << "3" << "https://h/x"
                                        << noDigest << "";
        QTest::newRow("fraction version") << QByteArray("{\"version\":1.5,\"url\":\"https://h/x\"}") << "1.5"
                                          << "https://h/x" << noDigest << "";
        // Reading the manifest does not judge the address, so even true becomes the text "true";
        // whether it is allowed is a separate check.
        QTest::newRow("boolean url") << QByteArray("{\"version\":\"1\",\"url\":true}") << "1" << "true" << noDigest
                                     << "";
        // The digest is trimmed, loses its "sha256:" prefix in either case and is put in lower
        // case. Its length is not checked at this point.
        QTest::newRow("prefixed upper-case digest") << QByteArray("{\"version\":\"1\",\"url\":\"u\",\"sha256\":\" SHA256:ABCDEF \"}")
                                                    << "1" << "u" << "abcdef" << "";
        // An empty text, a bare prefix and null all count as no digest, so later code has one case
        // to handle instead of three.
        QTest::newRow("empty digest") << QByteArray("{\"version\":\"1\",\"url\":\"u\",\"sha256\":\"\"}") << "1" << "u"
                                      << noDigest << "";
        QTest::newRow("prefix only") << QByteArray("{\"version\":\"1\",\"url\":\"u\",\"sha256\":\"sha256:\"}") << "1" << "u"
                                     << noDigest << "";
        QTest::newRow("null digest") << QByteArray("{\"version\":\"1\",\"url\":\"u\",\"sha256\":null}") << "1" << "u"
                                     << noDigest << "";
        QTest::newRow("missing version") << QByteArray("{\"url\":\"u\"}") << "" << "" << noDigest << kMissing;
        QTest::newRow("blank version") << QByteArray("{\"version\":\"  \",\"url\":\"u\"}") << "" << "" << noDigest
                                       << kMissing;
        QTest::newRow("null url") << QByteArray("{\"version\":\"1\",\"url\":null}") << "" << "" << noDigest << kMissing;
        QTest::newRow("missing url") << QByteArray("{\"version\":\"1\"}") << "" << "" << noDigest << kMissing;
    }

    void manifestFromJson()
    {
        QFETCH(QByteArray, json);
        QFETCH(QString, version);
        QFETCH(QString, url);
        QFETCH(QString, sha256);
        QFETCH(QString, error);

        try {
            const UpdateManifest manifest = UpdateManifest::fromJson(object(json));
            QVERIFY2(error.isEmpty(), "expected a format error");
            QCOMPARE(manifest.version, version);
            QCOMPARE(manifest.url, url);
            // The marker keeps an absent digest apart from an empty one, which must not come out
            // of the parser.
            QCOMPARE(manifest.sha256.value_or("<none>"), sha256);
        } catch (const UpdateFormatError& e) {
            // This also catches a row that should have succeeded: its error column is empty, so
            // the message can't match.
            QCOMPARE(e.message(), error);
        }
    }

    void httpsAllowedHostTable_data()
    {
        QTest::addColumn<QString>("address");
        QTest::addColumn<QString>("label");
        QTest::addColumn<QStringList>("hosts");
        QTest::addColumn<QString>("error"); // empty: accepted

        const QStringList chat{"chat.kova.example"};
        QTest::newRow("https on the host") << "https://chat.kova.example/public/update/latest.json" << "manifest"
                                           << chat << "";
        QTest::newRow("host in other case") << "https://CHAT.Kova.Example/x.exe" << "instalador" << chat << "";
        // The allowed names are compared without regard to case as well, not only the host in the
        // address.
        QTest::newRow("allowed host in other case") << "https://chat.kova.example/x" << "instalador"
                                                    << QStringList{"Chat.Kova.Example"} << "";
        QTest::newRow("scheme in capitals") << "HTTPS://chat.kova.example/x" << "instalador" << chat << "";
        // Only scheme and host are judged here. The downloader's refusal of another port is a
        // stricter rule of its own.
        QTest::newRow("port is not compared") << "https://chat.kova.example:8443/x" << "instalador" << chat << "";
        QTest::newRow("plain http") << "http://chat.kova.example/x.exe" << "instalador" << chat
                                    << "instalador: só HTTPS é permitido";
        // A relative address has no scheme, so it fails as not being HTTPS before the host is
        // looked at.
        QTest::newRow("relative address") << "/downloads/x.exe" << "instalador" << chat
                                          << "instalador: só HTTPS é permitido";
        QTest::newRow("empty address") << "" << "instalador" << chat << "instalador: só HTTPS é permitido";
        QTest::newRow("other scheme") << "file:///tmp/x.exe" << "instalador" << chat
                                      << "instalador: só HTTPS é permitido";
        QTest::newRow("other host") << "https://evil.example/x.exe" << "instalador" << chat
                                    << "instalador: o host deve ser chat.kova.example";
        QTest::newRow("sub-domain") << "https://cdn.chat.kova.example/x.exe" << "instalador" << chat
                                    << "instalador: o host deve ser chat.kova.example";
        // What stands before the @ is user info, so the host is evil.example; the host has to come
        // from the parsed address, not from a text search.
        QTest::newRow("host as user info") << "https://chat.kova.example@evil.example/x.exe" << "instalador" << chat
                                           << "instalador: o host deve ser chat.kova.example";
        // The whole host must match; a comparison by prefix would let this one through.
        QTest::newRow("host as prefix") << "https://chat.kova.example.evil.example/x" << "manifest" << chat
                                        << "manifest: o host deve ser chat.kova.example";
        // An empty list allows nothing, and the message then ends without a host name.
        QTest::newRow("no allowed hosts") << "https://chat.kova.example/x" << "manifest" << QStringList{}
                                          << "manifest: o host deve ser ";
        QTest::newRow("two allowed hosts") << "https://c.example/x" << "manifest" << QStringList{"a.example", "b.example"}
                                           << "manifest: o host deve ser a.example ou b.example";
        // A port above 65535 makes QUrl reject the address, which has its own message, different
        // from a wrong scheme or host.
        QTest::newRow("unparsable") << "https://chat.kova.example:99999999/x" << "manifest" << chat
                                    << "manifest: URL inválida";
        QTest::newRow("blank in host") << "https://chat kova.example/x" << "manifest" << chat
                                       << "manifest: URL inválida";
    }

    void httpsAllowedHostTable()
    {
        QFETCH(QString, address);
        QFETCH(QString, label);
        QFETCH(QStringList, hosts);
        QFETCH(QString, error);

        // The same rule comes in two forms, one returning the message and one throwing it, and
        // each row holds both to the same result.
        QCOMPARE(httpsAllowedHostViolation(address, label, hosts).value_or(QString()), error);
        try {
            assertHttpsAllowedHost(address, label, hosts);
            QVERIFY(error.isEmpty());
        } catch (const UpdatePlainError& e) {
            QCOMPARE(e.message(), error);
        }
    }

    void manifestAddressAndHost_data()
    {
        QTest::addColumn<QString>("base");
        QTest::addColumn<QString>("manifestUrl");
        QTest::addColumn<QString>("host");

        QTest::newRow("plain") << "https://chat.kova.example" << "https://chat.kova.example/public/update/latest.json"
                               << "chat.kova.example";
        // Blanks and all trailing slashes go before the path is added, or the address would hold a
        // double slash.
        QTest::newRow("trailing slashes and blanks") << "  https://chat.kova.example//  "
                                                     << "https://chat.kova.example/public/update/latest.json"
                                                     << "chat.kova.example";
        // The address keeps the base's case, port and path, while the host used for comparison is
        // lower-case and has neither port nor path.
        QTest::newRow("path and port") << "https://Chat.Kova.Example:8443/kova/"
                                       << "https://Chat.Kova.Example:8443/kova/public/update/latest.json"
                                       << "chat.kova.example";
    }

    void manifestAddressAndHost()
    {
        QFETCH(QString, base);
        QFETCH(QString, manifestUrl);
        QFETCH(QString, host);
        // The address is built from the base alone, so the other two constructor arguments can
        // stay empty.
        QCOMPARE(ManifestClient(base, {}, {}).manifestUrl(), manifestUrl);
        QCOMPARE(updateApiHost(base), host);
    }

    void updateAvailableStartsFalse()
    {
        ProviderContainer container;
        auto state = container.read(updateAvailableProvider);
        QVERIFY(!state->available());
        // The spy must be connected before the first change, or the one signal it counts would be
        // missed.
        QSignalSpy changes(state.get(), &UpdateAvailableState::availableChanged);
        state->setAvailable(true);
        // Setting the value it already has must not signal again, so the count stays at 1.
        state->setAvailable(true);
        QCOMPARE(changes.size(), 1);
        // A second read finds the value set above, so the container hands out the shared state and
        // not a new one that starts false.
        QVERIFY(container.read(updateAvailableProvider)->available());
    }
};

KOVA_TEST_GUILESS_MAIN(TestUpdateManifest)
#include "tst_update_manifest.moc"
