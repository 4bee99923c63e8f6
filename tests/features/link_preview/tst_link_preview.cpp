/*
 * Drives LinkPreviewApi against a fake server with a clock the tests move by hand, and checks two
 * free functions that need neither. Table-driven cases cover how an address is cut out of chat
 * text and how a JSON reply becomes a preview or nothing. The cache cases then fetch through the
 * API and count the requests that reached the server, which is how a remembered answer is told
 * from a new one. A new rig is made before each case, so request counts, server state and time
 * don't carry over. Within a case, the order of fetches and clock steps decides the expected
 * counts.
 */
#include "data/http/sessionless_api_client_provider.h"
#include "features/link_preview/data/link_preview_api.h"
#include "features/link_preview/domain/extrair_url_do_texto.h"
#include "features/link_preview/domain/link_preview_card_data.h"
#include "support/fake_server/server_test_rig.h"
#include "support/harness/await_task.h"
#include "support/harness/test_main.h"

#include <QJsonArray>
#include <QLoggingCategory>
#include <QTest>

using namespace std::chrono_literals;

namespace {

// The url is the same whatever address was asked for, so the tests tell replies apart by their
// title.
QJsonObject linkPreviewReply(const QString& title)
{
    return {{"success", true}, {"available", 1}, {"url", "https://a.com/x"}, {"title", title}};
}

} // namespace

// Finding the address to preview, reading the server's answer, and the cache that keeps
// previews and failures for an hour within a bounded number of addresses.
class TestLinkPreview : public QObject {
    Q_OBJECT

    std::unique_ptr<ServerTestRig> rig;

    // Each call builds a new object with an empty cache, so a test keeps the one it gets for all
    // its fetches. It runs on the rig's clock, which is why advancing that clock makes entries
    // expire without waiting.
    std::shared_ptr<LinkPreviewApi> api(qsizetype capacity = LinkPreviewApi::kDefaultCapacity)
    {
        return std::make_shared<LinkPreviewApi>(rig->container->read(sessionlessApiClientProvider), rig->clock, capacity);
    }
    // Counts what the server received, not the fetches made: a fetch answered from the cache
    // leaves this number as it was.
    qsizetype requests() const { return rig->server->requestsTo("/api/link_preview.php").size(); }

private slots:
    void initTestCase() { QLoggingCategory::setFilterRules("qt.httpserver.warning=false"); }
    // Qt Test runs this before every test function and every data row, so no request or clock step
    // leaks into the next one.
    void init() { rig = std::make_unique<ServerTestRig>(); }
    void cleanup() { rig.reset(); }

    void firstAddress_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("address"); // "" for none
        QTest::newRow("none") << "sem endereço aqui" << "";
        // The space comes right after the slashes, so there is no address left to return.
        QTest::newRow("scheme only") << "http:// nada" << "";
        QTest::newRow("plain") << "veja https://kova.example/a?b=1#c agora" << "https://kova.example/a?b=1#c";
        QTest::newRow("upper-case scheme") << "HTTP://Host.com/X" << "HTTP://Host.com/X";
        QTest::newRow("first of two") << "http://a.com e https://b.com" << "http://a.com";
        QTest::newRow("between parentheses") << "(https://a.com/x)" << "https://a.com/x";
        // Punctuation at the end is kept as part of the address; only the characters in the rows
        // below, white space and a closing parenthesis end it.
        QTest::newRow("final full stop stays") << "Leia https://a.com/x." << "https://a.com/x.";
        QTest::newRow("comma stays") << "https://a.com/x, depois" << "https://a.com/x,";
        const QString quote(QChar(0x22)); // a double quotation mark
        QTest::newRow("double quotes end it") << quote + "https://a.com/x" + quote << "https://a.com/x";
        // The first apostrophe is skipped and the second one ends the address, so the x after it
        // is lost.
        QTest::newRow("apostrophes end it") << "'https://a.com/'x'" << "https://a.com/";
        QTest::newRow("brackets end it") << "[https://a.com]<https://b.com>" << "https://a.com";
        QTest::newRow("no-break space ends it") << QString("https://a.com\u00a0x") << "https://a.com";
        // The scheme needs no word boundary before it: the search starts at the h, not at the x.
        QTest::newRow("inside a word") << "xhttps://a.com" << "https://a.com";
        QTest::newRow("ftp is no web address") << "ftp://a.com" << "";
    }
    void firstAddress()
    {
        QFETCH(QString, text);
        QFETCH(QString, address);
        // A null QString equals an empty one, so an absent result matches the "" of the table.
        QCOMPARE(extrairUrlDoTexto(text).value_or(QString()), address);
    }

    void serverReplies_data()
    {
        QTest::addColumn<QJsonValue>("reply");
        QTest::addColumn<bool>("preview");
        QTest::addColumn<bool>("hasContent");
        QTest::addColumn<QString>("url");
        QTest::newRow("not a map") << QJsonValue(QJsonArray{1}) << false << false << "";
        QTest::newRow("no success") << QJsonValue(QJsonObject{{"available", 1}, {"title", "t"}}) << false << false << "";
        // Only the JSON value true counts as success; the number 1 is refused.
        QTest::newRow("success not true") << QJsonValue(QJsonObject{{"success", 1}, {"title", "t"}}) << false << false << "";
        QTest::newRow("available 0") << QJsonValue(QJsonObject{{"success", true}, {"available", 0}, {"title", "t"}}) << false
                                     << false << "";
        QTest::newRow("available false") << QJsonValue(QJsonObject{{"success", true}, {"available", false}, {"title", "t"}})
                                         << false << false << "";
        // Without "available" the preview is accepted, and without "url" in the reply it takes the
        // address that was asked for.
        QTest::newRow("available missing") << QJsonValue(QJsonObject{{"success", true}, {"title", " t "}}) << true << true
                                           << "https://pedido.com";
        // The text "0" doesn't count as unavailable, unlike the number 0 or false. An image alone
        // is enough to have content.
        QTest::newRow("available text") << QJsonValue(QJsonObject{{"success", true}, {"available", "0"}, {"image", "k"}})
                                        << true << true << "https://pedido.com";
        // A title of spaces is no content, yet the preview itself exists and keeps the url of the
        // reply.
        QTest::newRow("no content")
            << QJsonValue(QJsonObject{{"success", true}, {"available", 1}, {"url", "https://x"}, {"title", "  "}}) << true
            << false << "https://x";
    }
    void serverReplies()
    {
        QFETCH(QJsonValue, reply);
        QFETCH(bool, preview);
        QFETCH(bool, hasContent);
        QFETCH(QString, url);
        const std::optional<LinkPreview> read = LinkPreviewApi::previewFromReply(reply, QStringLiteral("https://pedido.com"));
        QCOMPARE(read.has_value(), preview);
        // In rows without a preview, the hasContent and url columns are placeholders and aren't
        // compared.
        if (read) {
            QCOMPARE(read->hasContent(), hasContent);
            QCOMPARE(read->url, url);
        }
    }

    void cardDataForTheViews()
    {
        LinkPreview p;
        p.url = QStringLiteral("https://a.com");
        p.title = QStringLiteral("Título");
        p.image = QStringLiteral("abc123");
        const QVariantMap data = linkPreviewCardData(p, QStringLiteral("https://srv.example/"));
        // The base address ends in a slash, and the joined one must not have two before "api".
        QCOMPARE(data.value("imageUrl").toString(), QStringLiteral("https://srv.example/api/serve_link_preview.php?h=abc123"));
        QCOMPARE(data.value("title").toString(), QStringLiteral("Título"));
        // The site name was never set, and the views get it as empty text.
        QCOMPARE(data.value("siteName").toString(), QString());
        QVERIFY(data.value("hasContent").toBool());
    }

    void sameAddressIsServedFromTheCacheWithinTheHour()
    {
        rig->server->state().linkPreviews.insert(QStringLiteral("https://A.com/x"), linkPreviewReply("Um"));
        const auto previews = api();
        const auto first = awaitTask(previews->fetch(QStringLiteral("https://A.com/x")));
        QVERIFY(first);
        QCOMPARE(first->title, std::optional<QString>(QStringLiteral("Um")));
        QCOMPARE(requests(), 1);
        // The address goes to the server as it was written, capital A included; only the cache
        // lookup ignores case.
        QCOMPARE(rig->server->requestsTo("/api/link_preview.php").first().queryValue("url"), QStringLiteral("https://A.com/x"));

        // Another letter case, surrounding spaces: the same entry.
        const auto again = awaitTask(previews->fetch(QStringLiteral("  https://a.com/X ")));
        QCOMPARE(again, first);
        QCOMPARE(requests(), 1);

        // The entry's age is now exactly its lifetime, which already counts as expired: it is
        // served only while it is younger.
        rig->clock->advance(std::chrono::milliseconds(LinkPreviewApi::kEntryLifetimeMs));
        rig->server->state().linkPreviews.insert(QStringLiteral("https://A.com/x"), linkPreviewReply("Dois"));
        const auto later = awaitTask(previews->fetch(QStringLiteral("https://A.com/x")));
        QCOMPARE(requests(), 2);
        QCOMPARE(later->title, std::optional<QString>(QStringLiteral("Dois")));
    }

    void failuresAreRememberedForAnHour()
    {
        const auto previews = api();
        // Only one request fails. From then on the server would answer well, so an empty result at
        // 59 minutes can only come from the remembered failure.
        rig->server->injectFault("/api/link_preview.php", {.status = 500, .times = 1});
        QCOMPARE(awaitTask(previews->fetch(QStringLiteral("https://a.com"))), std::optional<LinkPreview>());
        QCOMPARE(requests(), 1);
        rig->server->state().linkPreviews.insert(QStringLiteral("https://a.com"), linkPreviewReply("T"));
        rig->clock->advance(59min);
        QCOMPARE(awaitTask(previews->fetch(QStringLiteral("https://a.com"))), std::optional<LinkPreview>());
        QCOMPARE(requests(), 1);
        // 59 + 1 minutes make the full hour, so the failure is dropped and the server is asked
        // again.
        rig->clock->advance(1min);
        QVERIFY(awaitTask(previews->fetch(QStringLiteral("https://a.com"))));
        QCOMPARE(requests(), 2);
    }

    void blankAddressAsksNothing()
    {
        const auto previews = api();
        // Trimming leaves nothing, so the answer is empty with no request, and no cache place is
        // spent on it.
        QCOMPARE(awaitTask(previews->fetch(QStringLiteral("  \n"))), std::optional<LinkPreview>());
        QCOMPARE(requests(), 0);
        QCOMPARE(previews->cachedCount(), 0);
    }

    void theCacheForgetsTheLeastRecentlyUsedAddress()
    {
        const auto previews = api(2);
        for (const char* a : {"https://a.com", "https://b.com", "https://c.com"})
            rig->server->state().linkPreviews.insert(QString::fromLatin1(a), linkPreviewReply(QString::fromLatin1(a)));
        awaitTask(previews->fetch(QStringLiteral("https://a.com")));
        awaitTask(previews->fetch(QStringLiteral("https://b.com")));
        awaitTask(previews->fetch(QStringLiteral("https://a.com"))); // a is used again: b is now the oldest
        QCOMPARE(requests(), 2);
        // The cache holds a and b and is full, so storing c pushes out b, the one used longest
        // ago.
        awaitTask(previews->fetch(QStringLiteral("https://c.com")));
        QCOMPARE(previews->cachedCount(), 2);
        // Still cached, so the count stays at 3: one request each for a, b and c.
        awaitTask(previews->fetch(QStringLiteral("https://a.com")));
        QCOMPARE(requests(), 3);
        // Pushed out before, so it costs the fourth request.
        awaitTask(previews->fetch(QStringLiteral("https://b.com")));
        QCOMPARE(requests(), 4);
    }
};

KOVA_TEST_GUILESS_MAIN(TestLinkPreview)
#include "tst_link_preview.moc"
