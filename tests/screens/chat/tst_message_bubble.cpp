/*
 * Drives one message bubble with real mouse events and property changes, and checks its signals,
 * its visible parts and their geometry. load writes a small QML holder to a temporary folder,
 * opens it in a new harness with a fake address opener, sets the tested properties on the finished
 * bubble and lets it settle. The tests then look parts up by object name and compare positions in
 * the scene's or the bubble's coordinates. A few tests leave the holder out and use the background
 * painter or the delivery label alone. Parts may be made and destroyed as the message changes, so
 * an item pointer is good only until the next change that can remove it.
 */
#include "screens/chat/bubble_background.h"
#include "screens/chat/bubble_frame.h"
#include "platform/links/url_opener_provider.h"
#include "support/harness/qml_harness.h"
#include "support/harness/queued_turns.h"
#include "support/harness/test_main.h"
#include "support/platform/fake_url_opener.h"

#include <QQuickItem>
#include <QPointer>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

// The bubble frame as the user meets it: what its frame shows around a body, where taps,
// swipes and presses go, and that selection mode lets nothing inside the bubble react.
class TestMessageBubble : public QObject {
    Q_OBJECT

    // A bubble holding a text with a link and a button, as a screen would fill it.
    static constexpr const char* holder = R"QML(
import QtQuick
import QtQuick.Controls
import Kova

Item {
    property int buttonClicks: 0
    property alias bubble: bubble
    MessageBubble {
        id: bubble
        objectName: "bubble"
        width: parent.width
        messageId: 42
        sender: "bia"
        timestamp: new Date(2026, 5, 15, 9, 5)
        replyQuote: Rectangle {
            objectName: "quote"
            implicitWidth: 120
            width: parent ? parent.width : 0
            height: 24
            color: "#808080"
        }
        Item {
            implicitWidth: Math.max(bodyText.implicitWidth, button.implicitWidth)
            implicitHeight: content.height
            Column {
                id: content
                width: parent.width
                VortelText {
                    id: bodyText
                    objectName: "body.text"
                    width: parent.width
                    linkify: true
                }
                Button {
                    id: button
                    objectName: "body.button"
                    text: "Responder"
                    onClicked: buttonClicks++
                }
            }
        }
    }
}
)QML";

    // Owns the window and all items in it. A new load replaces it, which ends the life of the
    // items found before.
    std::unique_ptr<QmlHarness> harness;
    // Records the addresses that links in the bubble ask the system to open.
    std::shared_ptr<FakeUrlOpener> system;
    // Lives as long as the test object and is removed with it; the holder's file in it is written
    // anew by each load.
    QTemporaryDir folder;

    // Returns the bubble, or null when the holder cannot be written or loaded, so callers check it
    // first. The properties are set one by one after the load and in the order of their names, as
    // a QVariantMap is sorted. A test therefore sees how the bubble follows changes and not only
    // how it starts.
    QObject* load(const QVariantMap& properties, QSize size = {1000, 400})
    {
        harness = std::make_unique<QmlHarness>();
        system = std::make_shared<FakeUrlOpener>();
        harness->container.overrideWithValue<UrlOpener>(urlOpenerProvider, system);
        const QString file = folder.filePath(QStringLiteral("BubbleHolder.qml"));
        QFile out(file);
        // write gives -1 on an error, so a negative count is the sign of failure.
        if (!out.open(QIODevice::WriteOnly) || out.write(holder) < 0)
            return nullptr;
        // Closing flushes the text to disk, which has to happen before the engine reads the file.
        out.close();
        if (!harness->load(QUrl::fromLocalFile(file).toString(), {}, size))
            return nullptr;
        QObject* bubble = harness->find(QStringLiteral("bubble"));
        // Set here: a raw string holding an address would hide this class from moc.
        harness->find(QStringLiteral("body.text"))->setProperty("text", QStringLiteral("https://host.com"));
        for (auto it = properties.begin(); it != properties.end(); ++it)
            bubble->setProperty(it.key().toUtf8().constData(), it.value());
        // Lets the layout and the parts made on demand catch up, so that callers can look them up
        // at once.
        harness->settle();
        return bubble;
    }

    /// A bubble with no message, its frame and its one background (none when it has
    /// another count of them).
    struct FramedBubble {
        // All three stay null when the holder does not load. frame and back belong to the bubble
        // and go with the harness.
        QObject* bubble = nullptr;
        BubbleFrame* frame = nullptr;
        BubbleBackground* back = nullptr;
    };
    // Checking frame and back is enough for a caller: neither can be set without a bubble. back is
    // set only when there is exactly one background, so a second one painted by mistake fails the
    // tests that use it.
    FramedBubble framedBubble()
    {
        FramedBubble made;
        made.bubble = load({});
        if (!made.bubble)
            return made;
        // The conversion gives null when the property is missing or holds another type.
        made.frame = made.bubble->property("frame").value<BubbleFrame*>();
        const QList<BubbleBackground*> backs = made.bubble->findChildren<BubbleBackground*>();
        if (backs.size() == 1)
            made.back = backs.front();
        return made;
    }

    // Finds the part whether or not it is visible. A null result therefore means that the part
    // does not exist, which is stronger than shown being false.
    QQuickItem* item(const QString& name) const { return harness->find(name); }
    // Whether the part is there and visible; parts a bubble seldom shows are made only then.
    bool shown(const QString& name) const
    {
        QQuickItem* part = harness->find(name);
        return part && part->isVisible();
    }

    // The scene's coordinates are also the window's, which is what the mouse functions of Qt Test
    // take.
    QPoint centreOf(QQuickItem* it) const
    {
        return it->mapToScene(QPointF(it->width() / 2, it->height() / 2)).toPoint();
    }

    // Clicks the first link of a chat text; false when its first line shows none.
    bool clickLink(QQuickItem* text)
    {
        QQuickItem* label = nullptr;
        // Goes through the direct children only, as the label lies right under the text item.
        for (QQuickItem* child : text->childItems()) {
            if (child->objectName() == QLatin1String("vortelText.label"))
                label = child;
        }
        if (!label)
            return false;
        // Half the height runs through the line of text when the label has a single line.
        const qreal y = label->height() / 2;
        for (qreal x = 1; x < label->width(); x += 2) {
            QString link;
            // Called by name through the meta-object, because the label is known here only as a
            // QQuickItem.
            QMetaObject::invokeMethod(label, "linkAt", Q_RETURN_ARG(QString, link), Q_ARG(qreal, x), Q_ARG(qreal, y));
            if (link.isEmpty())
                continue;
            // The first point that hits lies at the link's edge, so the click goes 3 pixels
            // further in: a hit at x = 1 is clicked at x = 4.
            const QPoint point = label->mapToScene(QPointF(x + 3, y)).toPoint();
            // The pointer is moved there first, so that hovering has taken effect before the
            // press.
            QTest::mouseMove(harness->view(), point);
            QTest::mouseClick(harness->view(), Qt::LeftButton, Qt::NoModifier, point);
            return true;
        }
        return false;
    }

    // Presses, moves in ten steps and releases. The steps in between matter, as a drag is
    // recognised from the movement and not from two distant points. With dx = 270 the moves come
    // at 27, 54 and so on up to 270, where the release follows; a negative dx drags to the left.
    void drag(QPoint from, int dx)
    {
        QTest::mousePress(harness->view(), Qt::LeftButton, Qt::NoModifier, from);
        const int steps = 10;
        for (int i = 1; i <= steps; ++i)
            QTest::mouseMove(harness->view(), from + QPoint(dx * i / steps, 0));
        QTest::mouseRelease(harness->view(), Qt::LeftButton, Qt::NoModifier, from + QPoint(dx, 0));
    }

private slots:
    void cleanup()
    {
        // The harness goes before the opener, since its container holds the opener as an override.
        harness.reset();
        system.reset();
    }

    // The counterpart of the selection mode test: with the mode off, the link and the button get
    // their taps and the bubble does not take them as a selection.
    void insideTheBubbleLinksAndButtonsReact()
    {
        QObject* bubble = load({});
        QVERIFY(bubble);
        QSignalSpy toggles(bubble, SIGNAL(toggleSelected()));
        QVERIFY(clickLink(item(QStringLiteral("body.text"))));
        QTRY_COMPARE(system->opened, QList<QUrl>{QUrl(QStringLiteral("https://host.com"))});
        harness->click(item(QStringLiteral("body.button")));
        QTRY_COMPARE(harness->root()->property("buttonClicks").toInt(), 1);
        QCOMPARE(toggles.count(), 0);
    }

    void selectionModeSwallowsTapsOnLinksAndButtons_data()
    {
        QTest::addColumn<bool>("selected");
        QTest::newRow("not selected") << false;
        QTest::newRow("selected") << true;
    }
    // Menu and swipe are turned on as well, so that selection mode is seen to win over them. Both
    // values of selected are tried, because the taps must be taken in either state.
    void selectionModeSwallowsTapsOnLinksAndButtons()
    {
        QFETCH(bool, selected);
        QObject* bubble = load({{QStringLiteral("selectionMode"), true},
                                {QStringLiteral("selected"), selected},
                                {QStringLiteral("menuEnabled"), true},
                                {QStringLiteral("swipeReplyEnabled"), true}});
        QVERIFY(bubble);
        QSignalSpy toggles(bubble, SIGNAL(toggleSelected()));
        QSignalSpy menus(bubble, SIGNAL(openMenu(QPointF)));
        QVERIFY(shown(QStringLiteral("bubble.selectionMark")));
        QVERIFY(!shown(QStringLiteral("bubble.menuArrow")));

        // The helper's result matters here: it tells that the tap really landed on the link,
        // without which the checks that nothing opened would prove little.
        QVERIFY(clickLink(item(QStringLiteral("body.text"))));
        QTRY_COMPARE(toggles.count(), 1);
        harness->click(item(QStringLiteral("body.button")));
        QTRY_COMPARE(toggles.count(), 2);
        // A tap on the box itself, beside those on its content, must toggle in the same way.
        harness->click(item(QStringLiteral("bubbleContentBox")));
        QTRY_COMPARE(toggles.count(), 3);

        // Read after the third toggle has arrived, when the effects of the earlier taps would have
        // shown.
        QVERIFY(system->opened.isEmpty());
        QCOMPARE(harness->root()->property("buttonClicks").toInt(), 0);
        QCOMPARE(menus.count(), 0);
    }

    // The key comes from the message's id once the server has it, as in msg-id-42. A negative id
    // is temporary, so the key is made from the nonce instead: -3 with n-1 gives msg-nonce-n-1.
    void swipeGivesTheReplyKey_data()
    {
        QTest::addColumn<QVariant>("id");
        QTest::addColumn<QString>("nonce");
        QTest::addColumn<int>("direction");
        QTest::addColumn<QString>("key");
        QTest::newRow("to the right") << QVariant(42) << "" << 1 << "msg-id-42";
        QTest::newRow("to the left") << QVariant(42) << "" << -1 << "msg-id-42";
        QTest::newRow("not yet on the server") << QVariant(-3) << "n-1" << 1 << "msg-nonce-n-1";
    }
    void swipeGivesTheReplyKey()
    {
        QFETCH(QVariant, id);
        QFETCH(QString, nonce);
        QFETCH(int, direction);
        QFETCH(QString, key);
        QObject* bubble = load({{QStringLiteral("swipeReplyEnabled"), true},
                                {QStringLiteral("messageId"), id},
                                {QStringLiteral("clientNonce"), nonce}});
        QVERIFY(bubble);
        QSignalSpy replies(bubble, SIGNAL(swipeReply(QString)));
        QQuickItem* box = item(QStringLiteral("bubbleContentBox"));
        // The swipe area carries the id in its name, sign included: msg-swipe-42, and msg-swipe--3
        // for the temporary one.
        QVERIFY(item(QStringLiteral("msg-swipe-") + id.toString()));
        const int width = int(qobject_cast<QQuickItem*>(bubble)->width());
        // A quarter of the row and 20 pixels more, to either side. With a row 1000 wide that is
        // 270 pixels.
        drag(centreOf(box), direction * (width / 4 + 20));
        QTRY_COMPARE(replies.count(), 1);
        QCOMPARE(replies.front().front().toString(), key);
        QTRY_COMPARE(box->parentItem()->x(), 0.0); // the row slid back into place
        kova::test::runQueuedTurns();
        // Counted again once the row is back and the queued work is done, so a second reply sent
        // late would be noticed.
        QCOMPARE(replies.count(), 1);
    }

    // The short swipe covers a fifth of the width. The other two cover 0.4 of it, further than the
    // swipe that gives a reply in swipeGivesTheReplyKey, so it must be the settings that stop them
    // and not the distance.
    void swipeThatFallsShortOrIsOffDoesNothing_data()
    {
        QTest::addColumn<bool>("enabled");
        QTest::addColumn<bool>("selectionMode");
        QTest::addColumn<qreal>("share");
        QTest::newRow("short") << true << false << 0.2;
        QTest::newRow("no swipe wanted") << false << false << 0.4;
        QTest::newRow("selection mode") << true << true << 0.4;
    }
    void swipeThatFallsShortOrIsOffDoesNothing()
    {
        QFETCH(bool, enabled);
        QFETCH(bool, selectionMode);
        QFETCH(qreal, share);
        QObject* bubble = load({{QStringLiteral("swipeReplyEnabled"), enabled}, {QStringLiteral("selectionMode"), selectionMode}});
        QVERIFY(bubble);
        QSignalSpy replies(bubble, SIGNAL(swipeReply(QString)));
        QQuickItem* box = item(QStringLiteral("bubbleContentBox"));
        drag(centreOf(box), int(qobject_cast<QQuickItem*>(bubble)->width() * share));
        // The box's parent is the part that slides. It must be at rest at 0 whether it slid back
        // or did not move at all.
        QTRY_COMPARE(box->parentItem()->x(), 0.0);
        QCOMPARE(replies.count(), 0);
    }

    // A tap on the quote is a jump, a selection or nothing. Selection mode takes it even when
    // jumping is wanted.
    void replyQuoteTap_data()
    {
        QTest::addColumn<bool>("tappable");
        QTest::addColumn<bool>("selectionMode");
        QTest::addColumn<int>("taps");
        QTest::newRow("tappable") << true << false << 1;
        QTest::newRow("no jump wanted") << false << false << 0;
        QTest::newRow("selection mode") << true << true << 0;
    }
    void replyQuoteTap()
    {
        QFETCH(bool, tappable);
        QFETCH(bool, selectionMode);
        QFETCH(int, taps);
        QObject* bubble = load({{QStringLiteral("replyQuoteTappable"), tappable}, {QStringLiteral("selectionMode"), selectionMode}});
        QVERIFY(bubble);
        QSignalSpy quoteTaps(bubble, SIGNAL(replyQuoteTapped()));
        QSignalSpy toggles(bubble, SIGNAL(toggleSelected()));
        QVERIFY(shown(QStringLiteral("quote")));
        harness->click(item(QStringLiteral("quote")));
        // Where no toggle is expected this passes at once. In selection mode it waits for the
        // toggle, after which a jump in addition would be counted below.
        QTRY_COMPARE(toggles.count(), selectionMode ? 1 : 0);
        QCOMPARE(quoteTaps.count(), taps);
    }

    // The forwarded text has two parts around ||: the first gives the line with the person, the
    // second the line with the group. Tags in either of them, or in the sender's name, must reach
    // the screen as typed.
    void namesShapedLikeHtmlShowLiterally()
    {
        QObject* bubble = load({{QStringLiteral("senderName"), QStringLiteral("<b>x</b>")},
                                {QStringLiteral("forwardedFrom"), QStringLiteral("<i>bia</i>||<u>Equipe</u>")}});
        QVERIFY(bubble);
        const struct {
            const char* name;
            const char* shown;
        } lines[] = {{"bubble.sender", "<b>x</b>"},
                     {"bubble.forwardedFirst", "Encaminhada de: <i>bia</i>"},
                     {"bubble.forwardedGroup", "Grupo: <u>Equipe</u>"}};
        for (const auto& line : lines) {
            QVERIFY2(shown(QLatin1String(line.name)), line.name);
            QQuickItem* text = item(QLatin1String(line.name));
            // The literals in the table are UTF-8. The text alone would match even if it were
            // rendered as markup, hence the check of the format after it.
            QCOMPARE(text->property("text").toString(), QString::fromUtf8(line.shown));
            QCOMPARE(text->property("textFormat").toInt(), 0); // Text.PlainText
        }
    }

    // The line needs both conditions: the message is someone else's and the name is not empty.
    void senderLineOnlyForOtherPeoplesNamedMessages_data()
    {
        QTest::addColumn<bool>("isMine");
        QTest::addColumn<QString>("senderName");
        QTest::addColumn<bool>("visible");
        QTest::newRow("other, named") << false << "Bia" << true;
        QTest::newRow("other, no name") << false << "" << false;
        QTest::newRow("own") << true << "Bia" << false;
    }
    void senderLineOnlyForOtherPeoplesNamedMessages()
    {
        QFETCH(bool, isMine);
        QFETCH(QString, senderName);
        QFETCH(bool, visible);
        QVERIFY(load({{QStringLiteral("isMine"), isMine}, {QStringLiteral("senderName"), senderName}}));
        QCOMPARE(shown(QStringLiteral("bubble.sender")), visible);
        // With nothing set in forwardedFrom there is no forwarded label in any of the rows.
        QVERIFY(!shown(QStringLiteral("bubble.forwarded")));
    }

    // A name that fits takes its own width and is not cut; one wider than the widest box
    // is cut with an ellipsis at the box's inner width, also after the window narrows.
    void senderLineIsCutOnlyPastTheWidestBox_data()
    {
        QTest::addColumn<QString>("senderName");
        QTest::addColumn<bool>("cut");
        QTest::newRow("short name") << "Bia" << false;
        // Nine characters repeated 20 times make 180, far more than the widest box can hold.
        QTest::newRow("name wider than any box") << QString(QStringLiteral("Bia Lima ")).repeated(20) << true;
    }
    void senderLineIsCutOnlyPastTheWidestBox()
    {
        QFETCH(QString, senderName);
        QFETCH(bool, cut);
        QObject* bubble = load({{QStringLiteral("senderName"), senderName}}, {1000, 400});
        QVERIFY(bubble);
        QQuickItem* sender = item(QStringLiteral("bubble.sender"));
        QVERIFY(sender && sender->isVisible());
        // Reads the widest width anew at each call, since it changes with the window. A failed
        // comparison in here leaves only the lambda and not the test, though the test still counts
        // as failed.
        const auto checkWidth = [&] {
            const qreal widest = bubble->property("bodyMaxWidth").toReal();
            QCOMPARE(sender->property("truncated").toBool(), cut);
            QCOMPARE(sender->width(), cut ? widest : sender->implicitWidth());
            // The line may not stick out of the part that holds it, cut or not.
            QVERIFY(sender->width() <= sender->parentItem()->width());
        };
        checkWidth();
        harness->view()->resize(360, 400);
        // The resize reaches the items later, so the new width is awaited before the layout is
        // allowed to settle.
        QTRY_COMPARE(qobject_cast<QQuickItem*>(bubble)->width(), 360.0);
        harness->settle();
        checkWidth();
    }

    // The menu arrow stays in the box's top-right corner as the box's width changes.
    void menuArrowSitsInTheBoxsTopRightCorner()
    {
        // At a width of 400 the arrow shows without the mouse over the bubble, so no hovering is
        // needed to measure it.
        QVERIFY(load({{QStringLiteral("menuEnabled"), true}}, {400, 400}));
        QQuickItem* box = item(QStringLiteral("bubbleContentBox"));
        const auto checkCorner = [&] {
            QQuickItem* arrow = item(QStringLiteral("bubble.menuArrow"));
            QVERIFY(arrow && arrow->isVisible());
            // The arrow's own top-right corner, seen from the box, must fall on the box's: x equal
            // to the box's width and y equal to 0.
            const QPointF topRight = arrow->mapToItem(box, QPointF(arrow->width(), 0));
            QCOMPARE(topRight, QPointF(box->width(), 0));
        };
        checkCorner();
        // A longer address gives the box other content to fit, so the arrow must be placed again.
        harness->find(QStringLiteral("body.text"))->setProperty("text", QStringLiteral("https://host.com/a/longer/address"));
        harness->settle();
        QVERIFY(box->width() > 0);
        checkCorner();
    }

    // In selection mode the row's background and the tap area cover the whole bubble.
    void selectionPartsCoverTheBubble()
    {
        QObject* bubble = load({{QStringLiteral("selectionMode"), true}, {QStringLiteral("selected"), true}});
        QVERIFY(bubble);
        auto* whole = qobject_cast<QQuickItem*>(bubble);
        QQuickItem* tap = item(QStringLiteral("bubble.selectionTap"));
        QVERIFY(tap);
        // The rectangle is compared whole, in the bubble's coordinates, so a margin on any side
        // would fail.
        QCOMPARE(tap->mapRectToItem(whole, tap->boundingRect()), whole->boundingRect());
        QQuickItem* mark = item(QStringLiteral("bubble.selectionMark"));
        QVERIFY(mark);
        // The background has no lookup of its own here; it is reached as the parent of the
        // selection mark.
        QQuickItem* background = mark->parentItem();
        QCOMPARE(background->mapRectToItem(whole, background->boundingRect()), whole->boundingRect());
    }

    // Other people's messages carry the sender's picture from the server, whoever builds
    // the bubble (the chat, the favourites); own ones show no avatar at all.
    void avatarIsTheSendersPicture_data()
    {
        QTest::addColumn<bool>("isMine");
        QTest::addColumn<QString>("senderName");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("url");
        QTest::newRow("other, named") << false << "Ana Maria" << "Ana Maria" << "https://s.example/api/serve_avatar.php?user=ana+%26+c%C3%AA";
        QTest::newRow("other, blank name") << false << " " << "ana & cê" << "https://s.example/api/serve_avatar.php?user=ana+%26+c%C3%AA";
        QTest::newRow("own") << true << "" << "ana & cê" << "";
    }
    void avatarIsTheSendersPicture()
    {
        QFETCH(bool, isMine);
        QFETCH(QString, senderName);
        QFETCH(QString, name);
        QFETCH(QString, url);
        const QByteArray previous = qgetenv("KOVA_SERVER_URL");
        // Set before the load, as the picture's address is built while the bubble takes its
        // properties.
        qputenv("KOVA_SERVER_URL", "https://s.example");
        QObject* bubble = load({{QStringLiteral("isMine"), isMine},
                                {QStringLiteral("sender"), QStringLiteral("ana & cê")},
                                {QStringLiteral("senderName"), senderName}});
        // Put back before the first check, because a failed QVERIFY leaves the function at once
        // and the later rows and tests would inherit the address.
        qputenv("KOVA_SERVER_URL", previous);
        QVERIFY(bubble);
        QQuickItem* avatar = item(QStringLiteral("bubble.avatar"));
        QVERIFY(avatar);
        QCOMPARE(avatar->isVisible(), !isMine);
        // Own messages get an empty address and not merely a hidden avatar, so no picture is asked
        // for.
        QCOMPARE(avatar->property("imageUrl").toString(), url);
        QCOMPARE(avatar->property("name").toString(), name);
        QCOMPARE(avatar->width(), 32.0);
    }

    void footerShowsItsPartsInOrder()
    {
        QVERIFY(load({{QStringLiteral("isMine"), true},
                      {QStringLiteral("isFavorite"), true},
                      {QStringLiteral("editedFromId"), 3},
                      {QStringLiteral("status"), QStringLiteral("delivered")}}));
        QQuickItem* star = item(QStringLiteral("bubble.star"));
        QQuickItem* edited = item(QStringLiteral("bubble.edited"));
        QQuickItem* time = item(QStringLiteral("bubble.time"));
        QQuickItem* ticks = item(QStringLiteral("bubble.ticks"));
        // Each part is checked for null before its position is used further down.
        for (QQuickItem* part : {star, edited, time, ticks})
            QVERIFY(part && part->isVisible());
        QCOMPARE(edited->property("text").toString(), QStringLiteral("editada"));
        // The holder's timestamp is 9 hours and 5 minutes in local time, shown with two digits for
        // both.
        QCOMPARE(time->property("text").toString(), QStringLiteral("09:05"));
        QCOMPARE(ticks->findChild<QQuickItem*>(QStringLiteral("statusTicks.label"))->property("text").toString(),
                 QStringLiteral("Entregue"));
        // Left edges are taken in the scene's coordinates, because the parts may lie in different
        // parents and their own x values would not compare.
        const auto left = [](QQuickItem* part) { return part->mapToScene(QPointF(0, 0)).x(); };
        QVERIFY(left(star) < left(edited));
        QVERIFY(left(edited) < left(time));
        QVERIFY(left(time) < left(ticks));
    }

    // The parts few messages have are made as the message comes to show them and go when
    // it no longer does (a list reuses its rows), each in its place among the lines.
    void partsComeAndGoWithTheMessage()
    {
        // Begins with a failed own message that can be retried, which shows the retry part in
        // place of the ticks.
        QObject* bubble = load({{QStringLiteral("isMine"), true}, {QStringLiteral("status"), QStringLiteral("failed")},
                                {QStringLiteral("retryEnabled"), true}});
        QVERIFY(bubble);
        const auto top = [](QQuickItem* part) { return part->mapToScene(QPointF(0, 0)).y(); };
        const auto left = [](QQuickItem* part) { return part->mapToScene(QPointF(0, 0)).x(); };
        QQuickItem* time = item(QStringLiteral("bubble.time"));
        QVERIFY(shown(QStringLiteral("bubble.retry")));
        // item is used instead of shown here: the parts must not exist at all, while a hidden one
        // would still satisfy shown.
        QVERIFY(!item(QStringLiteral("bubble.ticks")));
        QVERIFY(!item(QStringLiteral("bubble.forwarded")));
        QVERIFY(!item(QStringLiteral("bubble.star")));
        // The place of the quote while there is no forwarded label; both later stages are measured
        // against it.
        const qreal quoteTop = top(item(QStringLiteral("quote")));

        // The three changes come one after another with no settling between them, as when a list
        // gives a row another message.
        bubble->setProperty("status", QStringLiteral("read"));
        bubble->setProperty("isFavorite", true);
        bubble->setProperty("forwardedFrom", QStringLiteral("bia||Equipe"));
        harness->settle();
        QVERIFY(!item(QStringLiteral("bubble.retry")));
        // Looked up only now, since the parts were made during the settling.
        QQuickItem* ticks = item(QStringLiteral("bubble.ticks"));
        QQuickItem* star = item(QStringLiteral("bubble.star"));
        QQuickItem* forwarded = item(QStringLiteral("bubble.forwarded"));
        for (QQuickItem* part : {ticks, star, forwarded})
            QVERIFY(part && part->isVisible());
        QCOMPARE(ticks->findChild<QQuickItem*>(QStringLiteral("statusTicks.label"))->property("text").toString(),
                 QStringLiteral("Lida"));
        QVERIFY(left(star) < left(time));
        QVERIFY(left(time) < left(ticks));
        // the label takes the top line and pushes the quote down by its height
        QCOMPARE(top(forwarded), quoteTop);
        QCOMPARE(top(item(QStringLiteral("quote"))), quoteTop + forwarded->height());
        // The label spans the same width as the body below it.
        QCOMPARE(forwarded->width(), item(QStringLiteral("bubble.body"))->width());

        // Goes back to the first state. The pointers taken above may be dead after the settling,
        // so the parts are looked up by name again.
        bubble->setProperty("isFavorite", false);
        bubble->setProperty("forwardedFrom", QString());
        bubble->setProperty("status", QStringLiteral("failed"));
        harness->settle();
        QVERIFY(!item(QStringLiteral("bubble.star")));
        QVERIFY(!item(QStringLiteral("bubble.forwarded")));
        QVERIFY(!item(QStringLiteral("bubble.ticks")));
        QVERIFY(shown(QStringLiteral("bubble.retry")));
        QVERIFY(left(time) < left(item(QStringLiteral("bubble.retry"))));
        // Polled, as the quote may move up a moment after the label is gone.
        QTRY_COMPARE(top(item(QStringLiteral("quote"))), quoteTop);
    }

    // The status and the retry setting are given on purpose: neither may show anything on a
    // message that is not the user's own.
    void otherPeoplesMessagesShowNoDeliveryLabel()
    {
        QVERIFY(load({{QStringLiteral("isMine"), false}, {QStringLiteral("status"), QStringLiteral("failed")},
                      {QStringLiteral("retryEnabled"), true}}));
        QVERIFY(!shown(QStringLiteral("bubble.ticks")));
        QVERIFY(!shown(QStringLiteral("bubble.retry")));
        QVERIFY(!shown(QStringLiteral("bubble.edited")));
        QVERIFY(!shown(QStringLiteral("bubble.star")));
    }

    // Where retrying is offered the word sits in the retry part, otherwise in the plain ticks; the
    // text is the same in both.
    void failedOwnMessageRetriesOnATap_data()
    {
        QTest::addColumn<bool>("retryEnabled");
        QTest::newRow("chat") << true;
        QTest::newRow("favourites") << false;
    }
    void failedOwnMessageRetriesOnATap()
    {
        QFETCH(bool, retryEnabled);
        QObject* bubble = load({{QStringLiteral("isMine"), true}, {QStringLiteral("status"), QStringLiteral("failed")},
                                {QStringLiteral("retryEnabled"), retryEnabled}});
        QVERIFY(bubble);
        QSignalSpy retries(bubble, SIGNAL(retry()));
        QCOMPARE(shown(QStringLiteral("bubble.retry")), retryEnabled);
        QCOMPARE(shown(QStringLiteral("bubble.ticks")), !retryEnabled);
        QQuickItem* label = item(retryEnabled ? QStringLiteral("bubble.retry") : QStringLiteral("bubble.ticks"));
        QCOMPARE(label->findChild<QQuickItem*>(QStringLiteral("statusTicks.label"))->property("text").toString(),
                 QStringLiteral("Falhou"));
        harness->click(label);
        if (retryEnabled)
            QTRY_COMPARE(retries.count(), 1);
        // Runs what is still queued, so that a retry sent from the plain label, or a second one
        // from the retry part, would be counted.
        kova::test::runQueuedTurns();
        QCOMPARE(retries.count(), retryEnabled ? 1 : 0);
    }

    void deliveryLabelCrossFadesOnAChange()
    {
        QObject* bubble = load({{QStringLiteral("isMine"), true}, {QStringLiteral("status"), QStringLiteral("delivered")}});
        QVERIFY(bubble);
        QQuickItem* ticks = item(QStringLiteral("bubble.ticks"));
        auto* label = ticks->findChild<QQuickItem*>(QStringLiteral("statusTicks.label"));
        // the status the bubble was given settles first (the fading word is made only at a
        // change of status)
        QTRY_VERIFY(label->opacity() == 1.0);
        // The fading word may be missing altogether; if it exists, an earlier fade has to end
        // before the new one is watched.
        if (auto* before = ticks->findChild<QQuickItem*>(QStringLiteral("statusTicks.leaving")))
            QTRY_VERIFY(!before->isVisible());
        // Kept from before the change, to compare with the word that fades out.
        const QColor faded = label->property("color").value<QColor>();
        // isRead wins over the status, which still says delivered: the word changes from
        // "Entregue" to "Lida".
        bubble->setProperty("isRead", true);
        // Looked up with no waiting, because the fade has just begun and the old word must be
        // there from the moment of the change.
        auto* leaving = ticks->findChild<QQuickItem*>(QStringLiteral("statusTicks.leaving"));
        QVERIFY(leaving);
        QCOMPARE(label->property("text").toString(), QStringLiteral("Lida"));
        // The number is alpha, red, green and blue in turn: FF is full opacity, followed by 9B, E0
        // and FF.
        QCOMPARE(label->property("color").value<QColor>(), QColor::fromRgba(0xFF9BE0FF));
        QCOMPARE(leaving->property("text").toString(), QStringLiteral("Entregue"));
        QCOMPARE(leaving->property("color").value<QColor>(), faded);
        QVERIFY(leaving->isVisible());
        // The old word ends hidden and the new one fully opaque, so the two do not stay on top of
        // each other.
        QTRY_VERIFY(!leaving->isVisible());
        QCOMPARE(label->opacity(), 1.0);
    }

    // Loads the label on its own, because load would give the bubble its status after the start
    // and so cause a change. The first word must be opaque at once, with no older word fading.
    void firstDeliveryLabelShowsAtOnce()
    {
        harness = std::make_unique<QmlHarness>();
        QQuickItem* ticks = harness->load(QStringLiteral("screens/chat/StatusTicks.qml"),
                                          {{QStringLiteral("status"), QStringLiteral("played")}}, {200, 100});
        QVERIFY(ticks);
        auto* label = ticks->findChild<QQuickItem*>(QStringLiteral("statusTicks.label"));
        QCOMPARE(label->property("text").toString(), QStringLiteral("Reproduzido"));
        QCOMPARE(label->opacity(), 1.0);
        auto* leaving = ticks->findChild<QQuickItem*>(QStringLiteral("statusTicks.leaving"));
        QVERIFY(!leaving || !leaving->isVisible());
    }

    void menuArrowOnDesktopShowsOnHover()
    {
        QObject* bubble = load({{QStringLiteral("menuEnabled"), true}}, {1000, 400});
        QVERIFY(bubble);
        // Moves the window away from the screen's origin, so that a position given in screen
        // coordinates would differ from the expected one.
        harness->view()->setPosition(300, 200);
        QSignalSpy menus(bubble, SIGNAL(openMenu(QPointF)));
        QVERIFY(!shown(QStringLiteral("bubble.menuArrow"))); // hidden: nothing there takes a press

        QTest::mouseMove(harness->view(), centreOf(item(QStringLiteral("bubbleContentBox"))));
        QTRY_VERIFY(shown(QStringLiteral("bubble.menuArrow")));
        // Guarded, since the arrow can be destroyed once it has faded out; the pointer then turns
        // null instead of dangling.
        QPointer<QQuickItem> arrow = item(QStringLiteral("bubble.menuArrow"));
        // The arrow fades in, so the press waits until it takes input and is fully drawn.
        QTRY_VERIFY(arrow->isEnabled());
        QTRY_COMPARE(arrow->opacity(), 1.0);
        QTest::mousePress(harness->view(), Qt::LeftButton, Qt::NoModifier, centreOf(arrow));
        QCOMPARE(menus.count(), 1); // on the press, before the release
        QTest::mouseRelease(harness->view(), Qt::LeftButton, Qt::NoModifier, centreOf(arrow));
        // In the window's coordinates, wherever the window stands on the screen.
        QCOMPARE(menus.front().front().toPointF().toPoint(), centreOf(arrow));

        // A point near the bottom-left corner of the 1000 by 400 window, away from the box, which
        // ends the hovering.
        QTest::mouseMove(harness->view(), QPoint(2, 390));
        // Either the arrow is already gone or it has stopped taking presses while it fades.
        QTRY_VERIFY(!arrow || !arrow->isEnabled());
        QTRY_VERIFY(!shown(QStringLiteral("bubble.menuArrow"))); // gone once faded out
    }

    // The mouse is not moved over the bubble before the checks: at this width the arrow has to be
    // visible, enabled and opaque from the start.
    void menuArrowOnNarrowLayoutIsAlwaysThere()
    {
        QObject* bubble = load({{QStringLiteral("menuEnabled"), true}}, {400, 400});
        QVERIFY(bubble);
        QSignalSpy menus(bubble, SIGNAL(openMenu(QPointF)));
        QQuickItem* arrow = item(QStringLiteral("bubble.menuArrow"));
        QVERIFY(arrow->isVisible());
        QVERIFY(arrow->isEnabled());
        QCOMPARE(arrow->opacity(), 1.0);
        harness->click(arrow);
        QCOMPARE(menus.count(), 1);
    }

    // Uses the width at which the arrow would show without hovering, so its absence can come only
    // from menuEnabled.
    void noMenuArrowWithoutAMenu()
    {
        QVERIFY(load({{QStringLiteral("menuEnabled"), false}}, {400, 400}));
        QVERIFY(!shown(QStringLiteral("bubble.menuArrow")));
    }

    void longPressGivesThePositionInTheWindow()
    {
        QObject* bubble = load({{QStringLiteral("longPressEnabled"), true}});
        QVERIFY(bubble);
        harness->view()->setPosition(300, 200);
        QSignalSpy presses(bubble, SIGNAL(longPressed(QPointF)));
        const QPoint at = centreOf(item(QStringLiteral("bubble.time")));
        // The button stays down while the next line waits, as releasing it early would make this
        // an ordinary click.
        QTest::mousePress(harness->view(), Qt::LeftButton, Qt::NoModifier, at);
        QTRY_COMPARE(presses.count(), 1);
        QTest::mouseRelease(harness->view(), Qt::LeftButton, Qt::NoModifier, at);
        QCOMPARE(presses.front().front().toPointF().toPoint(), at); // the window's coordinates
    }

    void backgroundPatchKeepsEachCorner_data()
    {
        QTest::addColumn<qreal>("devicePixelRatio");
        QTest::newRow("1x") << 1.0;
        QTest::newRow("2x") << 2.0;
    }
    // The patch is a small picture holding the four corners, meant to be stretched over the
    // bubble. Three corners have a radius of 16 and one has 4, so a corner put in the wrong place
    // or drawn with another's radius shows up in the pixels below.
    void backgroundPatchKeepsEachCorner()
    {
        QFETCH(qreal, devicePixelRatio);
        BubbleBackground back;
        back.setColor(QColor(0x20, 0xA0, 0x78));
        back.setRadiusTopLeft(16);
        back.setRadiusTopRight(16);
        back.setRadiusBottomRight(4); // the first bubble of an own run
        back.setRadiusBottomLeft(16);
        // With no shadow set, nothing is reserved around the box, and the patch's edge is the
        // box's edge.
        QCOMPARE(back.spread(), 0.0);
        const QImage patch = back.patchImage(devicePixelRatio);
        // Two corners with one pixel between them that can be stretched. With a corner of 16 the
        // edge is 33, which makes 66 device pixels at 2x.
        const qreal edge = 2 * back.patchCorner() + 1;
        QCOMPARE(patch.width(), qCeil(edge * devicePixelRatio));
        // Points in logical pixels, one and a half inside each corner.
        const auto colourAt = [&](qreal x, qreal y) {
            return QColor::fromRgba(patch.pixel(int(x * devicePixelRatio), int(y * devicePixelRatio)));
        };
        // Mirrors the near points at 1. The centre of that pixel is 1.5 from each side: with
        // radius 16 it lies about 20.5 from the arc's centre and so outside the curve, while with
        // radius 4 it is about 3.5 away and inside.
        const qreal far = edge - 2;
        QCOMPARE(colourAt(1, 1).alpha(), 0);     // round top-left
        QCOMPARE(colourAt(far, 1).alpha(), 0);   // round top-right
        QCOMPARE(colourAt(1, far).alpha(), 0);   // round bottom-left
        QVERIFY(colourAt(far, far).alpha() > 0); // sharp bottom-right
        QCOMPARE(colourAt(edge / 2, edge / 2), QColor(0x20, 0xA0, 0x78));
        QCOMPARE(colourAt(edge / 2, 0), QColor(0x20, 0xA0, 0x78)); // straight edges reach the rim
    }

    // The background takes the frame's look whole, and takes it again when the bubble's side,
    // its place in a run or the theme change.
    void backgroundFollowsTheFramesLook_data()
    {
        QTest::addColumn<QByteArray>("property");
        QTest::addColumn<QVariant>("value");
        QTest::newRow("own message") << QByteArray("isMine") << QVariant(true);
        QTest::newRow("later in a run") << QByteArray("startsRun") << QVariant(false);
        QTest::newRow("dark theme") << QByteArray("dark") << QVariant(true);
    }
    void backgroundFollowsTheFramesLook()
    {
        QFETCH(QByteArray, property);
        QFETCH(QVariant, value);
        // Keeps the bubble and its parts valid for the whole test, as the harness they live in
        // stays until cleanup.
        const FramedBubble made = framedBubble();
        QVERIFY(made.frame && made.back);
        QObject* bubble = made.bubble;
        BubbleFrame* frame = made.frame;
        const BubbleBackground& back = *made.back;
        // Compares all that the background paints: colours, border, the four corners and the
        // shadow.
        const auto matches = [&] {
            return back.color() == frame->fill() && back.borderColor() == frame->borderColor()
                   && back.borderWidth() == frame->borderWidth() && back.radiusTopLeft() == frame->radiusTopLeft()
                   && back.radiusTopRight() == frame->radiusTopRight()
                   && back.radiusBottomRight() == frame->radiusBottomRight()
                   && back.radiusBottomLeft() == frame->radiusBottomLeft()
                   && back.shadowColor() == frame->shadowColor() && back.shadowOffsetY() == frame->shadowOffsetY()
                   && back.shadowBlur() == frame->shadowBlur();
        };
        QVERIFY(matches());
        // Taken before the change, so that the end of the test can tell a background that followed
        // from a frame that did not change at all.
        const QColor fillBefore = back.color();
        // The sum is enough to notice one corner growing or shrinking, whichever it is.
        const qreal cornerBefore = back.radiusTopLeft() + back.radiusTopRight() + back.radiusBottomRight() + back.radiusBottomLeft();
        // The frame's own input: the bubble's alias would be set again by the bubble's binding.
        if (property == "isMine")
            bubble->setProperty(property.constData(), value);
        else
            frame->setProperty(property.constData(), value);
        // There is no settling in between: the background must have followed by the time the
        // property is set.
        QVERIFY(matches());
        // The change shows: another fill or other corners.
        QVERIFY(back.color() != fillBefore
                || back.radiusTopLeft() + back.radiusTopRight() + back.radiusBottomRight() + back.radiusBottomLeft() != cornerBefore);
    }

    // The frame takes the app's theme and follows it, in both directions: the fill of
    // other people's bubbles, the highlight and the background drawn from them.
    void frameFollowsTheAppsTheme()
    {
        const FramedBubble made = framedBubble();
        QVERIFY(made.frame && made.back);
        BubbleFrame* frame = made.frame;
        const auto followsTheTheme = [&] {
            const AppTheme& theme = harness->theme;
            QCOMPARE(frame->dark(), theme.isDark());
            // The expected look is worked out from the theme's present colours and not read from
            // the frame, so a frame that kept old ones would differ.
            const BubbleLook look = BubbleLook::of(false, true, {theme.isDark(), theme.surfaceContainerHighest(), theme.onSurface()});
            QCOMPARE(frame->fill(), look.fill);
            QCOMPARE(frame->foreground(), look.foreground);
            QCOMPARE(frame->highlightColor(), BubbleLook::highlightColour(theme.primary(), theme.isDark()));
            QCOMPARE(made.back->color(), look.fill);
        };
        // The mode is set explicitly, so the test does not depend on the one the harness starts
        // with.
        harness->theme.setThemeMode(ThemeModes::ThemeMode::Light);
        followsTheTheme();
        const QColor lightFill = frame->fill();
        harness->theme.setThemeMode(ThemeModes::ThemeMode::Dark);
        followsTheTheme();
        // Without this, a theme whose two modes gave the same fill would pass with a frame that
        // had not followed.
        QVERIFY(frame->fill() != lightFill);
        // Back to light, which catches a frame that follows only the first change.
        harness->theme.setThemeMode(ThemeModes::ThemeMode::Light);
        followsTheTheme();
    }

    void backgroundShadowReachesPastTheBox()
    {
        BubbleBackground back;
        back.setColor(Qt::white);
        back.setShadowColor(QColor(0, 0, 0, 46));
        back.setShadowOffsetY(1);
        back.setShadowBlur(3);
        // The blur of 3 and the offset of 1 add up to the 4 pixels the shadow needs around the
        // box.
        QCOMPARE(back.spread(), 4.0);
        const QImage patch = back.patchImage(1);
        const int middle = patch.width() / 2;
        QCOMPARE(qAlpha(patch.pixel(middle, 0)), 0);              // nothing at the rim
        // With 4 pixels kept below the box, the third row from the end is the second one past its
        // lower edge, where there is shadow only.
        QVERIFY(qAlpha(patch.pixel(middle, patch.height() - 3)) > 0); // shadow below the box
        // The middle must be plain white with full opacity, with no shadow showing through the
        // box.
        QCOMPARE(patch.pixel(middle, middle), QColor(Qt::white).rgba());
    }

    // The gap above the box is 6 when the message starts a run and 2 inside one, on either side of
    // the chat.
    void rowPlacement_data()
    {
        QTest::addColumn<bool>("isMine");
        QTest::addColumn<bool>("startsRun");
        QTest::addColumn<int>("top");
        QTest::newRow("own, first of a run") << true << true << 6;
        QTest::newRow("own, inside a run") << true << false << 2;
        QTest::newRow("other, first of a run") << false << true << 6;
        QTest::newRow("other, inside a run") << false << false << 2;
    }
    void rowPlacement()
    {
        QFETCH(bool, isMine);
        QFETCH(bool, startsRun);
        QFETCH(int, top);
        QObject* bubble = load({{QStringLiteral("isMine"), isMine}, {QStringLiteral("startsRun"), startsRun}});
        QVERIFY(bubble);
        auto* root = qobject_cast<QQuickItem*>(bubble);
        QQuickItem* box = item(QStringLiteral("bubbleContentBox"));
        // The box's rectangle in the bubble's coordinates, so that the margins can be read off
        // directly.
        const QRectF r = box->mapRectToItem(root, QRectF(0, 0, box->width(), box->height()));
        QCOMPARE(r.top(), qreal(top));
        // The row ends 2 below the box, whatever the gap above it.
        QCOMPARE(root->height(), r.bottom() + 2);
        if (isMine) {
            QCOMPARE(root->width() - r.right(), 8.0);
            QVERIFY(r.left() >= 64);
        } else {
            // A margin of 8, the avatar's 32 and a gap of 8 put the box at 48, while an own box
            // ends 8 from the right edge.
            QCOMPARE(r.left(), 8.0 + 32 + 8);
            QVERIFY(root->width() - r.right() >= 64);
        }
        QVERIFY(box->width() <= 520);
    }

    // The row places the box from its content and the room it has, and follows both: as
    // wide as the content and the padding up to the widest box, or the row's room when that
    // is narrower; the content inside the padding; the avatar beside other people's boxes,
    // level with the box's bottom; the row's height the box's with its margins.
    void rowFollowsTheContentAndTheRoom_data()
    {
        QTest::addColumn<bool>("isMine");
        QTest::newRow("own") << true;
        QTest::newRow("other") << false;
    }
    void rowFollowsTheContentAndTheRoom()
    {
        QFETCH(bool, isMine);
        QObject* bubble = load({{QStringLiteral("isMine"), isMine}}, {1000, 400});
        QVERIFY(bubble);
        auto* root = qobject_cast<QQuickItem*>(bubble);
        QQuickItem* box = item(QStringLiteral("bubbleContentBox"));
        QQuickItem* body = item(QStringLiteral("bubble.body"));
        QQuickItem* avatar = item(QStringLiteral("bubble.avatar"));
        // The 64 kept free on the far side and the 8 on the near one.
        const qreal sideMargins = 64 + 8;
        // The avatar's 32 and the gap of 8 beside it; own messages reserve nothing for it.
        const qreal avatarRoom = isMine ? 0 : 40;
        // Checks the box's width against the given one, then the places of box, content and avatar
        // that should follow from it.
        const auto check = [&](qreal boxWidth) {
            QCOMPARE(box->width(), boxWidth);
            const QRectF r = box->mapRectToItem(root, QRectF(0, 0, box->width(), box->height()));
            QCOMPARE(isMine ? root->width() - r.right() : r.left(), isMine ? 8.0 : 8.0 + avatarRoom);
            QCOMPARE(root->height(), r.bottom() + 2);
            const QRectF inner = body->mapRectToItem(box, QRectF(0, 0, body->width(), body->height()));
            QCOMPARE(inner.left(), 13.0);
            // The padding is 13 on each side, so a box of 520 leaves 494 for the content.
            QCOMPARE(inner.width(), boxWidth - 26);
            QVERIFY(inner.bottom() <= box->height() - 7);
            QCOMPARE(avatar->isVisible(), !isMine);
            if (!isMine) {
                const QRectF face = avatar->mapRectToItem(root, QRectF(0, 0, avatar->width(), avatar->height()));
                QCOMPARE(face.left(), 8.0);
                QCOMPARE(face.bottom(), r.bottom());
            }
        };
        // A short text: the box fits it.
        QVERIFY(box->width() < 520);
        // The box must have room for the content's natural width and both paddings.
        QVERIFY(box->width() >= body->implicitWidth() + 26);
        // Given its own width, this call checks only the placement; the width was checked by the
        // two lines before.
        check(box->width());
        const qreal shortHeight = root->height();
        // A long one: the widest box, and a taller row.
        harness->find(QStringLiteral("body.text"))->setProperty("text", QStringLiteral("palavra ").repeated(120));
        // 120 words of eight characters are too many for one line of the widest box, so the text
        // wraps and the row grows.
        harness->settle();
        check(520);
        QVERIFY(root->height() > shortHeight);
        // A narrow window: the room the row has.
        harness->view()->resize(360, 400);
        QTRY_COMPARE(root->width(), 360.0);
        harness->settle();
        // Of the 360 pixels an own box gets 288, after the margins of 72; another person's gets
        // 248, after the avatar's 40 as well.
        check(360 - sideMargins - avatarRoom);
    }
};

KOVA_TEST_MAIN(TestMessageBubble)
#include "tst_message_bubble.moc"
