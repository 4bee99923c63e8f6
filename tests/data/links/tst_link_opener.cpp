/*
 * Checks which addresses a LinkOpener passes to the system's URL handler and what it returns when
 * one is not opened. Fake handlers record the calls, answer false or throw. open() gives an empty
 * optional on success and a text for the user on failure, whether the address was refused
 * beforehand or the handler failed.
 */
#include "data/links/link_opener.h"
#include "data/links/link_opener_provider.h"
#include "platform/links/url_opener_provider.h"
#include "support/harness/test_main.h"
#include "support/platform/fake_url_opener.h"

#include <QTest>

namespace {

// A system handler that fails by throwing.
class ThrowingUrlOpener final : public UrlOpener {
public:
    // The exception must end inside LinkOpener and come out as the same text as a plain false.
    bool openUrl(const QUrl&) override { throw std::runtime_error("no handler"); }
};

} // namespace

// The one link opener: which addresses reach the system, and what the user reads when
// one cannot be opened.
class TestLinkOpener : public QObject {
    Q_OBJECT
private slots:
    void onlyWebAndMailAddressesReachTheSystem_data()
    {
        QTest::addColumn<QString>("target");
        QTest::addColumn<bool>("opened");
        QTest::newRow("https") << "https://host.com/a?b=1" << true;
        // Schemes are compared without regard to case, and QUrl turns them into lower case when
        // parsing.
        QTest::newRow("http in capitals") << "HTTP://HOST.COM" << true;
        QTest::newRow("mailto") << "mailto:ana@host.com" << true;
        QTest::newRow("javascript") << "javascript:alert(1)" << false;
        QTest::newRow("file") << "file:///etc/passwd" << false;
        QTest::newRow("data") << "data:text/html,<b>x</b>" << false;
        QTest::newRow("custom scheme") << "steam://run/1" << false;
        QTest::newRow("ftp") << "ftp://host.com/x" << false;
        // An accepted scheme is not enough: a web address also needs a host, and a mailto needs
        // something after the colon.
        QTest::newRow("http without host") << "http:///x" << false;
        QTest::newRow("empty mailto") << "mailto:" << false;
        QTest::newRow("relative") << "/etc/passwd" << false;
        QTest::newRow("empty") << "" << false;
    }
    void onlyWebAndMailAddressesReachTheSystem()
    {
        QFETCH(QString, target);
        QFETCH(bool, opened);
        auto system = std::make_shared<FakeUrlOpener>();
        LinkOpener opener(system);
        const std::optional<QString> failure = opener.open(target);
        // A refused address must not reach the handler at all, so the number of recorded calls is
        // checked as well as the result.
        QCOMPARE(system->opened.size(), opened ? 1 : 0);
        QCOMPARE(failure.has_value(), !opened);
        if (failure)
            QCOMPARE(*failure, QStringLiteral("Não foi possível abrir o link."));
        // isOpenable() has to give the same verdict as open() without calling a handler.
        QCOMPARE(LinkOpener::isOpenable(target), opened);
    }

    void aSystemFailureGivesTheSameText_data()
    {
        QTest::addColumn<bool>("throws");
        QTest::newRow("answers false") << false;
        QTest::newRow("throws") << true;
    }
    void aSystemFailureGivesTheSameText()
    {
        QFETCH(bool, throws);
        std::shared_ptr<UrlOpener> system;
        if (throws) {
            system = std::make_shared<ThrowingUrlOpener>();
        } else {
            auto fake = std::make_shared<FakeUrlOpener>();
            fake->succeed = false;
            system = fake;
        }
        LinkOpener opener(system);
        // The https address passes the scheme check, so the failure can only come from the
        // handler.
        QCOMPARE(opener.open(QStringLiteral("https://host.com")), LinkOpener::failureText());
    }

    void providerUsesTheSystemHandlerOfTheContainer()
    {
        ProviderContainer container;
        auto system = std::make_shared<FakeUrlOpener>();
        container.overrideWithValue<UrlOpener>(urlOpenerProvider, system);
        // An empty optional means success, hence the negation. The handler was overridden before
        // this read, so the opener is built with the fake one.
        QVERIFY(!container.read(linkOpenerProvider)->open(QStringLiteral("https://h.io")));
        QCOMPARE(system->opened, QList<QUrl>{QUrl(QStringLiteral("https://h.io"))});
    }
};

KOVA_TEST_GUILESS_MAIN(TestLinkOpener)
#include "tst_link_opener.moc"
