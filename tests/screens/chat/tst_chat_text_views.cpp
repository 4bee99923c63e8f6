/*
 * Loads the chat's text and code block QML views one at a time and checks what they draw and what
 * a click on them causes. Each test starts with load(), which builds a new harness and puts a fake
 * link opener and a fake clipboard in place of the platform ones. The tests then find labels by
 * object name, click through the harness window, and read the outcome from the fakes or from
 * signal spies on the root item. Fakes are configured after load() and before the click, since
 * load() replaces them.
 */
#include "platform/links/url_opener_provider.h"
#include "platform/media/media_platform_providers.h"
#include "support/harness/qml_harness.h"
#include "support/harness/test_main.h"
#include "support/platform/fake_clipboard.h"
#include "support/platform/fake_url_opener.h"

#include <QQuickItem>
#include <QSignalSpy>
#include <QTest>
#include <QTextDocument>

// The chat text and code block views as the user meets them: what they show, and where
// taps on links, mentions and the copy button go.
class TestChatTextViews : public QObject {
    Q_OBJECT

    std::unique_ptr<QmlHarness> harness;
    // Shared with the harness container, so a test can change how the fake behaves and read what
    // it recorded while the view is using it.
    std::shared_ptr<FakeUrlOpener> system;
    std::shared_ptr<FakeClipboard> clipboard;

    // Returns the root item of the view, or a null pointer if loading gave none, which is why
    // callers check it before use. The harness is kept in the member because the item lives no
    // longer than it does.
    QQuickItem* load(const QString& file, const QVariantMap& properties)
    {
        harness = std::make_unique<QmlHarness>();
        system = std::make_shared<FakeUrlOpener>();
        clipboard = std::make_shared<FakeClipboard>();
        // The overrides go in before the QML is loaded, so that the view cannot pick up the real
        // opener or clipboard first.
        harness->container.overrideWithValue<UrlOpener>(urlOpenerProvider, system);
        harness->container.overrideWithValue<Clipboard>(clipboardProvider, clipboard);
        QQuickItem* root = harness->load(QStringLiteral("screens/chat/") + file, properties, {600, 300});
        harness->settle();
        return root;
    }

    static QString shownText(QQuickItem* label)
    {
        // A plain label shows its text as written; a rich one, what its document draws.
        if (label->property("textFormat").toInt() == Qt::PlainText)
            return label->property("text").toString();
        // Lets Qt parse the markup and reads back the characters a user would see: tags vanish and
        // entities are decoded. Comparing the raw property would compare markup instead.
        QTextDocument document;
        document.setHtml(label->property("text").toString());
        return document.toPlainText();
    }

    // Clicks a little inside the first anchor of the label's first line; false when the
    // line shows no anchor.
    bool clickFirstAnchor(QQuickItem* label)
    {
        // Half the height falls on the first line when the label is one line tall, so the helper
        // is meant for short texts that do not wrap.
        const qreal y = label->height() / 2;
        // Probes the line from left to right in steps of 2 pixels: 1, 3, 5 and so on. The first
        // place that reports a link is at most a step past the anchor's left edge.
        for (qreal x = 1; x < label->width(); x += 2) {
            QString link;
            // linkAt is called by name through the meta-object, as the label is handled here as a
            // plain QQuickItem. It takes coordinates local to the label.
            QMetaObject::invokeMethod(label, "linkAt", Q_RETURN_ARG(QString, link), Q_ARG(qreal, x), Q_ARG(qreal, y));
            if (link.isEmpty())
                continue;
            // Three pixels further in keeps the click off the anchor's edge, where rounding to
            // whole pixels could miss it. The point is mapped to the scene because the mouse
            // events are sent to the window.
            const QPoint point = label->mapToScene(QPointF(x + 3, y)).toPoint();
            // The move comes before the click so that the label sees the pointer hover;
            // linkTapReachesTheOpener reads hoveredLink afterwards.
            QTest::mouseMove(harness->view(), point);
            QTest::mouseClick(harness->view(), Qt::LeftButton, Qt::NoModifier, point);
            return true;
        }
        return false;
    }

private slots:
    void cleanup()
    {
        // Runs after each test and each data row, also when a check has failed and left the test
        // early. The view goes first, while the fakes it may still use are alive.
        harness.reset();
        system.reset();
        clipboard.reset();
    }

    void serverTextShapedLikeHtmlShowsLiterally_data()
    {
        QTest::addColumn<QString>("text");
        QTest::newRow("tags") << "<b>oi</b> <img src=\"http://h/x.png\"> <a href=\"javascript:x\">y</a>";
        // "&lt;i&gt;" must stay those very characters. If the text were taken as HTML, the reader
        // would see "<i>" instead.
        QTest::newRow("entities and styles") << "&lt;i&gt; <span style=\"font-size:90px\">grande</span>";
        // The address forces a rich-text document, so here the tags around it must be escaped
        // rather than merely drawn by a plain label.
        QTest::newRow("tags beside a link") << "<b>oi</b> https://h.com <img src=\"http://h/x.png\">";
    }
    void serverTextShapedLikeHtmlShowsLiterally()
    {
        QFETCH(QString, text);
        QVERIFY(load(QStringLiteral("VortelText.qml"), {{QStringLiteral("text"), text}, {QStringLiteral("linkify"), true}}));
        QQuickItem* label = harness->find(QStringLiteral("vortelText.label"));
        QVERIFY(label);
        // Expects the source text back character for character, whichever of the two formats the
        // label chose.
        QCOMPARE(shownText(label), text);
    }

    // Only a text with markup, a mention or a link needs a rich-text document.
    void textWithoutMarkupDrawsPlain_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("linkify");
        QTest::addColumn<bool>("plain");
        QTest::addColumn<QString>("shown");
        QTest::newRow("words") << "oi, tudo bem?" << true << true << "oi, tudo bem?";
        // Signs that open a style but never close it are ordinary characters and must neither
        // disappear nor switch the label to rich text.
        QTest::newRow("unpaired signs") << "2 * 3 _ 4 ~" << true << true << "2 * 3 _ 4 ~";
        QTest::newRow("bold") << "*oi*" << true << false << "oi";
        QTest::newRow("code") << "`x`" << false << false << "x";
        // This row and the next use the same text and differ just in linkify, which shows that the
        // address alone does not decide the format.
        QTest::newRow("link") << "veja https://h.com" << true << false << "veja https://h.com";
        QTest::newRow("address without link detection") << "veja https://h.com" << false << true << "veja https://h.com";
    }
    void textWithoutMarkupDrawsPlain()
    {
        QFETCH(QString, text);
        QFETCH(bool, linkify);
        QFETCH(bool, plain);
        QFETCH(QString, shown);
        QVERIFY(load(QStringLiteral("VortelText.qml"), {{QStringLiteral("text"), text}, {QStringLiteral("linkify"), linkify}}));
        QQuickItem* label = harness->find(QStringLiteral("vortelText.label"));
        QVERIFY(label);
        QCOMPARE(label->property("textFormat").toInt(), plain ? int(Qt::PlainText) : int(Qt::RichText));
        QCOMPARE(shownText(label), shown);
    }

    void plainTextStoppedByMaxLinesEndsWithAnEllipsis()
    {
        // 17 characters repeated 20 times make 340, far more than fits on one line of the 600
        // pixel wide view.
        const QString text = QStringLiteral("uma prévia longa ").repeated(20);
        QQuickItem* root = load(QStringLiteral("VortelText.qml"), {{QStringLiteral("text"), text},
                                                                   {QStringLiteral("linkify"), false},
                                                                   {QStringLiteral("maxLines"), 1}});
        QVERIFY(root);
        QQuickItem* label = harness->find(QStringLiteral("vortelText.label"));
        QVERIFY(label);
        // Both checks are needed: a short text would also have one line, and only truncated tells
        // that something was cut off.
        QCOMPARE(label->property("lineCount").toInt(), 1);
        QVERIFY(label->property("truncated").toBool());
    }

    void linkTapReachesTheOpener()
    {
        QQuickItem* root = load(QStringLiteral("VortelText.qml"), {{QStringLiteral("text"), QStringLiteral("www.host.com/a é o site")},
                                                                     {QStringLiteral("linkify"), true}});
        QVERIFY(root);
        // The spy is connected before the click, since it records nothing emitted earlier.
        QSignalSpy notices(root, SIGNAL(notice(QString)));
        QQuickItem* label = harness->find(QStringLiteral("vortelText.label"));
        QVERIFY(clickFirstAnchor(label));
        QVERIFY(!label->property("hoveredLink").toString().isEmpty()); // the pointer shows a link
        QTRY_COMPARE(system->opened, QList<QUrl>{QUrl(QStringLiteral("https://www.host.com/a"))});
        QCOMPARE(notices.count(), 0);
    }

    void linkThatCannotBeOpenedGivesTheNotice()
    {
        QQuickItem* root = load(QStringLiteral("VortelText.qml"),
                                {{QStringLiteral("text"), QStringLiteral("https://host.com")}, {QStringLiteral("linkify"), true}});
        QVERIFY(root);
        // Must follow load(), which creates the opener; before it the pointer is empty, because
        // cleanup() reset it.
        system->succeed = false;
        QSignalSpy notices(root, SIGNAL(notice(QString)));
        QVERIFY(clickFirstAnchor(harness->find(QStringLiteral("vortelText.label"))));
        QTRY_COMPARE(notices.count(), 1);
        QCOMPARE(notices.front().front().toString(), QStringLiteral("Não foi possível abrir o link."));
    }

    void withoutLinkifyNothingIsTappable()
    {
        QVERIFY(load(QStringLiteral("VortelText.qml"),
                     {{QStringLiteral("text"), QStringLiteral("https://host.com")}, {QStringLiteral("linkify"), false}}));
        // The helper scans the full width, finds no anchor and returns false without clicking, so
        // the empty list of opened addresses follows from there being nothing to tap.
        QVERIFY(!clickFirstAnchor(harness->find(QStringLiteral("vortelText.label"))));
        QVERIFY(system->opened.isEmpty());
    }

    void mentionTapGivesTheUserName()
    {
        // The map goes from user name, without the at sign, to the text to draw. The label shows
        // "@Usuário Um", while the tap reports the key "user1".
        QQuickItem* root = load(QStringLiteral("VortelText.qml"),
                                {{QStringLiteral("text"), QStringLiteral("@user1 oi")},
                                 {QStringLiteral("linkify"), true},
                                 {QStringLiteral("mentionsTappable"), true},
                                 {QStringLiteral("mentions"), QVariantMap{{QStringLiteral("user1"), QStringLiteral("@Usuário Um")}}}});
        QVERIFY(root);
        QQuickItem* label = harness->find(QStringLiteral("vortelText.label"));
        QCOMPARE(shownText(label), QStringLiteral("@Usuário Um oi"));
        QSignalSpy taps(root, SIGNAL(mentionTapped(QString)));
        QVERIFY(clickFirstAnchor(label));
        QTRY_COMPARE(taps.count(), 1);
        QCOMPARE(taps.front().front().toString(), QStringLiteral("user1"));
    }

    void codeBlockHeaderAndCopy_data()
    {
        QTest::addColumn<QString>("code");
        QTest::addColumn<QString>("language");
        QTest::addColumn<QString>("header");
        QTest::addColumn<QString>("shown");
        QTest::addColumn<bool>("highlighted");
        // One line break at the end is dropped, and "\r\n" counts as one. The next row ends in
        // two, so "a\tb\n\n" keeps the first of them.
        QTest::newRow("javascript") << "console.log(1)\r\n" << "js" << "JAVASCRIPT" << "console.log(1)" << true;
        QTest::newRow("no language") << "a\tb\n\n" << "" << "CODE" << "a\tb\n" << false;
        QTest::newRow("vb.net") << "Dim x" << "VB.NET" << "VBNET" << "Dim x" << true;
        // A language that is not known still gives its name in upper case as the header, but no
        // highlighting, and code that looks like HTML stays literal.
        QTest::newRow("unknown language") << "<b>x</b>" << "foo" << "FOO" << "<b>x</b>" << false;
    }
    void codeBlockHeaderAndCopy()
    {
        QFETCH(QString, code);
        QFETCH(QString, language);
        QFETCH(QString, header);
        QFETCH(QString, shown);
        QFETCH(bool, highlighted);
        QQuickItem* root =
            load(QStringLiteral("CodeBlock.qml"), {{QStringLiteral("code"), code}, {QStringLiteral("language"), language}});
        QVERIFY(root);
        QCOMPARE(harness->find(QStringLiteral("codeBlock.language"))->property("text").toString(), header);
        QObject* content = root->property("content").value<QObject*>();
        QCOMPARE(content->property("highlighted").toBool(), highlighted);
        // On screen a tab is drawn as eight spaces, so "a\tb" is expected with eight blanks
        // between the letters. The copy is compared with the unexpanded text further down, because
        // the clipboard must receive the real tab.
        QString expanded = shown;
        expanded.replace(QLatin1Char('\t'), QString(8, QLatin1Char(' ')));
        QCOMPARE(shownText(harness->find(QStringLiteral("codeBlock.code"))), expanded);

        QSignalSpy notices(root, SIGNAL(notice(QString)));
        harness->click(harness->find(QStringLiteral("codeBlock.copy")));
        QTRY_COMPARE(clipboard->writtenTexts, QStringList{shown});
        QCOMPARE(notices.count(), 1);
        QCOMPARE(notices.front().front().toString(), QStringLiteral("Código copiado"));
    }

    void failedCopyGivesNoNotice()
    {
        QQuickItem* root = load(QStringLiteral("CodeBlock.qml"), {{QStringLiteral("code"), QStringLiteral("x")}});
        QVERIFY(root);
        // Set after load(), as that is where the clipboard is created. The copy then fails, and
        // the user must not be told that the code was copied.
        clipboard->failWrite = true;
        QSignalSpy notices(root, SIGNAL(notice(QString)));
        harness->click(harness->find(QStringLiteral("codeBlock.copy")));
        QCOMPARE(notices.count(), 0);
    }
};

KOVA_TEST_MAIN(TestChatTextViews)
#include "tst_chat_text_views.moc"
