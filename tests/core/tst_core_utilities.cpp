/*
 * Checks small core helpers against tables of inputs and expected results: text clean-up, avatar
 * addresses, the desktop width limit, the orientation lock and the build's version. The _data
 * slots fill the tables and the slot of the same name runs once per row. Where a slot shares its
 * name with the helper it tests, the call needs the leading :: to reach the free function instead
 * of the slot itself.
 */
#include "core/providers/provider_container.h"
#include "core/responsive/breakpoints.h"
#include "core/responsive/orientacao.h"
#include "core/text/sanitize.h"
#include "core/user/avatar_address.h"
#include "core/version/app_version_provider.h"
#include "support/harness/test_main.h"

#include <QCoro/QCoroTask>
#include <QTest>
#include <QWindow>

#include <limits>

class TestCoreUtilities : public QObject {
    Q_OBJECT
private slots:
    void sanitizeForText_data()
    {
        QTest::addColumn<QString>("input");
        QTest::addColumn<QString>("expected");

        const QChar high(0xD83D), low(0xDE00); // U+1F600
        QTest::newRow("empty") << QString("") << QString("");
        QTest::newRow("plain") << QString("Olá, mundo") << QString("Olá, mundo");
        QTest::newRow("emoji pair kept") << (QString("a") + high + low + "b") << (QString("a") + high + low + "b");
        QTest::newRow("lone high at end") << (QString("ab") + high) << QString("ab");
        QTest::newRow("lone high before letter") << (QString("a") + high + "b") << QString("ab");
        QTest::newRow("lone low") << (QString("a") + low + "b") << QString("ab");
        // A pair counts only in the order high, low. Reversed, both units are alone and both go,
        // which leaves an empty text.
        QTest::newRow("low then high reversed") << (QString(low) + high) << QString("");
        // The first high is followed by another high, so it is alone and dropped; the second pairs
        // with the low. Three units go in and two come out.
        QTest::newRow("high high low keeps the pair")
            << (QString(high) + high + low) << (QString(high) + low);
        // A nul after a valid pair must still be removed, so finding a good pair cannot end the
        // clean-up early.
        QTest::newRow("clean pair before a nul") << (QString(high) + low + "a" + QChar(0) + "b")
                                                 << (QString(high) + low + "ab");
        QTest::newRow("nul anywhere") << (QString(QChar(0)) + "a" + QChar(0) + "b" + QChar(0)) << QString("ab");
        // Dropping nuls does not extend to other control or invisible characters: tab, newline and
        // U+FEFF pass through.
        QTest::newRow("tab newline bom stay") << QString("a\tb\nc\uFEFFd") << QString("a\tb\nc\uFEFFd");
        QTest::newRow("not trimmed") << QString("  x  ") << QString("  x  ");
    }
    void sanitizeForText()
    {
        QFETCH(QString, input);
        QFETCH(QString, expected);
        QCOMPARE(::sanitizeForText(input), expected);
    }

    void sanitizeForTextOfNothingIsEmptyText()
    {
        const QString fromNull = ::sanitizeForText(QString());
        QVERIFY(fromNull.isEmpty());
        // QCOMPARE treats a null QString and an empty one as equal, so nullness needs its own
        // check. Null input and an absent optional must both come back as a non-null text.
        QVERIFY(!fromNull.isNull());
        QVERIFY(!::sanitizeForText(std::optional<QString>()).isNull());
        QCOMPARE(::sanitizeForText(std::optional<QString>("x")), QStringLiteral("x"));
    }

    void avatarAddressOfAUser_data()
    {
        QTest::addColumn<QString>("base");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("expected");
        QTest::newRow("plain") << "https://chat.example" << "ana" << "https://chat.example/api/serve_avatar.php?user=ana";
        QTest::newRow("trailing slash dropped once") << "https://chat.example/" << "ana"
                                                     << "https://chat.example/api/serve_avatar.php?user=ana";
        // A blank is written as a plus, which is why a literal plus in a name has to become %2B
        // further down; otherwise "a b" and "a+b" would give the same address.
        QTest::newRow("blank becomes plus") << "https://c.example" << "ana maria"
                                            << "https://c.example/api/serve_avatar.php?user=ana+maria";
        QTest::newRow("delimiters encoded") << "https://c.example" << "a&b=c?#/%"
                                            << "https://c.example/api/serve_avatar.php?user=a%26b%3Dc%3F%23%2F%25";
        QTest::newRow("plus encoded") << "https://c.example" << "a+b" << "https://c.example/api/serve_avatar.php?user=a%2Bb";
        QTest::newRow("unreserved kept") << "https://c.example" << "A-z.0_9~"
                                         << "https://c.example/api/serve_avatar.php?user=A-z.0_9~";
        // Percent-encoding works on UTF-8 bytes, not on characters: ã is U+00E3, bytes C3 A3,
        // hence %C3%A3.
        QTest::newRow("accents as UTF-8") << "https://c.example" << u"joão"_qs
                                          << "https://c.example/api/serve_avatar.php?user=jo%C3%A3o";
        QTest::newRow("emoji as UTF-8") << "https://c.example" << u"😀"_qs
                                        << "https://c.example/api/serve_avatar.php?user=%F0%9F%98%80";
        QTest::newRow("empty name") << "https://c.example" << "" << "";
    }
    void avatarAddressOfAUser()
    {
        QFETCH(QString, base);
        QFETCH(QString, name);
        QFETCH(QString, expected);
        // An absent address is read as an empty text here, which is what the row with the empty
        // name expects.
        QCOMPARE(avatarAddress(base, name).value_or(QString()), expected);
    }

    void isDesktop_data()
    {
        QTest::addColumn<qreal>("width");
        QTest::addColumn<bool>("expected");
        // The limit is inclusive: 719.9 is still below it and 720.0 already counts as desktop.
        QTest::newRow("just below") << 719.9 << false;
        QTest::newRow("exactly") << 720.0 << true;
        QTest::newRow("wide") << 1920.0 << true;
        QTest::newRow("zero") << 0.0 << false;
        // Every ordered comparison with NaN is false, so a width that is not a number must end up
        // as not desktop.
        QTest::newRow("not a number") << std::numeric_limits<qreal>::quiet_NaN() << false;
        QTest::newRow("infinite") << std::numeric_limits<qreal>::infinity() << true;
    }
    void isDesktop()
    {
        QFETCH(qreal, width);
        QFETCH(bool, expected);
        QCOMPARE(::isDesktop(width), expected);
    }

    void isDesktopOfWindow()
    {
        // A null window is accepted and counts as not desktop.
        QVERIFY(!::isDesktop(static_cast<const QWindow*>(nullptr)));
        QWindow window;
        // The window is never shown; resize alone sets the width that is read. The height stays at
        // 600, so only the step from 719 to 720 can change the answer.
        window.resize(719, 600);
        QVERIFY(!::isDesktop(&window));
        window.resize(720, 600);
        QVERIFY(::isDesktop(&window));
    }

    void orientationLockCompletesAtOnce()
    {
        QWindow window;
        window.resize(800, 600);
        const QRect before = window.geometry();
        auto task = OrientacaoTela::travarSeCelular(&window);
        // The task must be finished when the call returns, before any event loop has run. Waiting
        // on it then only collects the result, and the window keeps its 800 by 600 geometry.
        QVERIFY(task.isReady());
        QCoro::waitFor(std::move(task));
        QCOMPARE(window.geometry(), before);
    }

    void versionComesFromTheBuild()
    {
        ProviderContainer container;
        QCOMPARE(*container.read(appVersionProvider), QStringLiteral(KOVA_VERSION_DISPLAY));
        // Two empty texts would satisfy the comparison above, so the version is also required to
        // have content.
        QVERIFY(!container.read(appVersionProvider)->isEmpty());
    }
};

KOVA_TEST_MAIN(TestCoreUtilities)
#include "tst_core_utilities.moc"
