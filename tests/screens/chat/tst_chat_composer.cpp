/*
 * Drives the composer with synthetic keys, clicks and clipboard data, then checks both what the
 * screen shows and what the controller holds. A test calls load first: it builds a new rig and
 * harness, puts the rig's controller, clock and folders into the harness's container and loads the
 * QML. The helpers that read the field or the mention list rely on the items load found, so they
 * cannot run before it. Delays are stepped by advancing the rig's clock, while effects that arrive
 * later are awaited with the QTRY macros.
 */
#include "core/time/clock_provider.h"
#include "data/http/sessionless_api_client_provider.h"
#include "screens/chat/controller/chat_controller_provider.h"
#include "features/link_preview/data/link_preview_providers.h"
#include "platform/media/media_platform_providers.h"
#include "platform/storage/key_value_store_provider.h"
#include "platform/storage/known_folders_provider.h"
#include "support/harness/qml_harness.h"
#include "support/harness/queued_turns.h"
#include "support/harness/test_main.h"
#include "support/platform/fake_clipboard.h"
#include "support/platform/in_memory_key_value_store.h"

#include "chat_controller_rig.h"

#include <QAccessible>
#include <QBuffer>
#include <QImage>
#include <QLoggingCategory>
#include <QQuickItem>
#include <QSignalSpy>
#include <QTest>

using namespace std::chrono_literals;

namespace {

// The maps carry the keys the mention list reads. Order matters to the tests: bruno is row 1,
// which the arrow keys reach, and only carla matches the query "car".
QVariantList composerMembers()
{
    QVariantList out;
    for (const auto& [user, name] : {std::pair{"ana", "Ana Souza"}, {"bruno", "Bruno"}, {"carla", "Carla Dias"}})
        out.append(QVariantMap{{"username", QString::fromLatin1(user)}, {"displayName", QString::fromUtf8(name)}});
    return out;
}

// Encodes a tiny picture in memory, so the clipboard offers real PNG data and the test needs no
// image file on disk.
QByteArray composerPng()
{
    QImage image(4, 4, QImage::Format_ARGB32);
    image.fill(Qt::red);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

} // namespace

// The composer as the user meets it: the keys of the text field and the mention list, the
// paste of media and text, and the link-preview strip, over a controller whose sends reach
// the fake chat server.
class TestChatComposer : public QObject {
    Q_OBJECT

    std::unique_ptr<ChatControllerRig> rig;
    // Declared after the rig, so it is destroyed before it even when cleanup has not run.
    std::unique_ptr<QmlHarness> harness;
    std::shared_ptr<FakeClipboard> clipboard;
    // Borrowed pointers to items of the loaded QML: they are valid only while the harness lives,
    // which is why cleanup nulls them.
    QQuickItem* root = nullptr;
    QQuickItem* field = nullptr;

    // Returns false when the QML does not load or has no text field, so callers wrap it in QVERIFY
    // and stop there. The size picks the behaviour under test: 1100 wide gives the desktop keys,
    // 400 wide the narrow ones.
    bool load(QSize size = {1100, 720})
    {
        rig = std::make_unique<ChatControllerRig>();
        harness = std::make_unique<QmlHarness>();
        clipboard = std::make_shared<FakeClipboard>();
        ProviderContainer& c = harness->container;
        // The overrides go in before the QML is loaded, so what the composer reads while it is
        // being created is already the test's own object.
        c.overrideWithValue(chatControllerProvider(ChatControllerRig::kGroup), rig->controller);
        c.overrideWithValue<Clipboard>(clipboardProvider, clipboard);
        // This is the clock the link-preview API gets below too, so one advance moves both.
        c.overrideWithValue<Clock>(clockProvider, rig->rig.clock);
        c.overrideWithValue<KnownFolders>(knownFoldersProvider, rig->rig.folders);
        // A new store for every load, so nothing saved by one test is seen by the next.
        c.overrideWithValue<KeyValueStore>(keyValueStoreProvider, std::make_shared<InMemoryKeyValueStore>());
        c.overrideWithValue(linkPreviewApiProvider,
                            std::make_shared<LinkPreviewApi>(rig->rig.container->read(sessionlessApiClientProvider), rig->rig.clock));
        root = harness->load(QStringLiteral("screens/chat/composer/ChatComposer.qml"),
                             {{"conversationId", ChatControllerRig::kGroup}}, size);
        if (!root)
            return false;
        harness->settle();
        field = harness->find(QStringLiteral("composer.field"));
        if (!field)
            return false;
        // Key events are sent to the window, which passes them to the item with active focus;
        // without this the typed text would not reach the field.
        field->forceActiveFocus();
        return true;
    }

    QString fieldText() const { return field->property("text").toString(); }
    void key(int k, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        QTest::keyClick(harness->view(), Qt::Key(k), modifiers);
    }
    // A list that does not exist counts as not shown, so this can be asked at any moment after
    // load.
    bool overlayShown() const
    {
        QQuickItem* overlay = harness->find(QStringLiteral("composer.mentions"));
        return overlay && overlay->isVisible();
    }
    // Has no null check, unlike overlayShown: call it once the list is known to exist.
    int highlighted() const { return harness->find(QStringLiteral("composer.mentions"))->property("highlighted").toInt(); }

private slots:
    void initTestCase() { QLoggingCategory::setFilterRules("qt.httpserver.warning=false"); }
    // Qt Test runs this after each test function, failed ones included. The harness goes first
    // because its QML works on the rig's controller.
    void cleanup()
    {
        harness.reset();
        rig.reset();
        root = field = nullptr;
    }

    void enterSendsAndShiftEnterBreaksTheLine()
    {
        QVERIFY(load());
        QQuickItem* send = harness->find(QStringLiteral("composer.send"));
        QQuickItem* mic = harness->find(QStringLiteral("composer.mic"));
        QVERIFY(!send->isEnabled());
        QVERIFY(mic->isVisible());

        key(Qt::Key_Return); // blank: nothing sent, no line break
        QCOMPARE(fieldText(), QString());

        harness->typeText(harness->view(), QStringLiteral("olá"));
        QVERIFY(send->isEnabled());
        QVERIFY(!mic->isVisible());
        key(Qt::Key_Return, Qt::ShiftModifier);
        QCOMPARE(fieldText(), QStringLiteral("olá\n"));
        harness->typeText(harness->view(), QStringLiteral("mundo"));
        QCOMPARE(rig->controller->state().draft, QStringLiteral("olá\nmundo"));

        key(Qt::Key_Return);
        QCOMPARE(fieldText(), QString());
        QCOMPARE(field->property("cursorPosition").toInt(), 0);
        QCOMPARE(rig->controller->state().draft, QString());
        // The row is awaited, whereas the field and the draft are already empty as soon as the key
        // has been handled.
        QTRY_COMPARE(rig->rows().size(), 1);
        QCOMPARE(rig->rows().first().body, std::optional<QString>(QStringLiteral("olá\nmundo")));
    }

    void narrowEnterBreaksTheLine()
    {
        QVERIFY(load({400, 800}));
        harness->typeText(harness->view(), QStringLiteral("a"));
        key(Qt::Key_Return);
        QCOMPARE(fieldText(), QStringLiteral("a\n"));
        // Runs the queued work first, so a send started by mistake would have its chance to add a
        // row before the check.
        kova::test::runQueuedTurns();
        QVERIFY(rig->rows().isEmpty());
    }

    void mentionListKeys()
    {
        QVERIFY(load());
        root->setProperty("mentionCandidates", composerMembers());
        harness->typeText(harness->view(), QStringLiteral("oi@"));
        QVERIFY(!overlayShown()); // an "@" right after a letter starts no mention
        harness->typeText(harness->view(), QStringLiteral(" @"));
        QTRY_VERIFY(overlayShown());
        // An empty query lists all the candidates.
        QCOMPARE(harness->find(QStringLiteral("composer.mentions"))->property("rows").toList().size(), 3);
        QCOMPARE(highlighted(), 0);

        key(Qt::Key_Up); // from the first row to the last
        QCOMPARE(highlighted(), 2);
        key(Qt::Key_Down);
        QCOMPARE(highlighted(), 0);
        key(Qt::Key_Down);
        QCOMPARE(highlighted(), 1);
        QCOMPARE(fieldText(), QStringLiteral("oi@ @")); // the keys moved nothing in the text

        // Tab takes the highlighted row: "@" becomes "@bruno" plus a space, with the cursor after
        // it, ready for more text.
        key(Qt::Key_Tab);
        QCOMPARE(fieldText(), QStringLiteral("oi@ @bruno "));
        QCOMPARE(field->property("cursorPosition").toInt(), fieldText().size());
        QVERIFY(!overlayShown());

        harness->typeText(harness->view(), QStringLiteral("@car"));
        QTRY_VERIFY(overlayShown());
        QCOMPARE(harness->find(QStringLiteral("composer.mentions"))->property("rows").toList().size(), 1);
        // Escape closes the list but keeps the typed query; typing on, from "@car" to "@carla",
        // opens it again.
        key(Qt::Key_Escape);
        QVERIFY(!overlayShown());
        QCOMPARE(fieldText(), QStringLiteral("oi@ @bruno @car"));

        harness->typeText(harness->view(), QStringLiteral("la"));
        QTRY_VERIFY(overlayShown());
        key(Qt::Key_Return); // chooses; sends nothing
        QCOMPARE(fieldText(), QStringLiteral("oi@ @bruno @carla "));
        kova::test::runQueuedTurns();
        QVERIFY(rig->rows().isEmpty());

        harness->typeText(harness->view(), QStringLiteral("@a "));
        QVERIFY(!overlayShown()); // a space after the query ends it
    }

    void pastedImageGoesToTheController()
    {
        QVERIFY(load());
        harness->typeText(harness->view(), QStringLiteral("legenda"));
        clipboard->setData(QStringLiteral("image/png"), composerPng());
        // Both spies are attached before the key press, so a signal emitted during the paste is
        // counted.
        QSignalSpy received(rig->controller.get(), &ChatController::pastedMediaReceived);
        // The signal is looked up by its text signature because it belongs to the QML root, which
        // has no C++ member to point to.
        QSignalSpy offered(root, SIGNAL(pastedMedia(QString, QString, QString)));
        key(Qt::Key_V, Qt::ControlModifier);
        QTRY_COMPARE(received.count(), 1);
        const auto media = received.first().first().value<PastedMedia>();
        QCOMPARE(media.kind, MediaKind::image);
        // QFileInfo gives size 0 for a missing file, so this checks that the file exists as well
        // as that it has content.
        QVERIFY(QFileInfo(media.media.path).size() > 0);
        QCOMPARE(offered.count(), 1);
        QCOMPARE(offered.first().at(2).toString(), QStringLiteral("image"));
        QCOMPARE(fieldText(), QStringLiteral("legenda")); // no text pasted
    }

    void pastedTextReplacesTheSelection()
    {
        QVERIFY(load());
        harness->typeText(harness->view(), QStringLiteral("abcd"));
        // Selects from position 1 up to 3, the "bc" of "abcd". Pasting "XY" over it gives "aXYd"
        // and leaves the cursor at 1 + 2 = 3.
        QMetaObject::invokeMethod(field, "select", Q_ARG(int, 1), Q_ARG(int, 3));
        clipboard->setData(QStringLiteral("text/plain"), QByteArrayLiteral("XY"));
        QSignalSpy received(rig->controller.get(), &ChatController::pastedMediaReceived);
        key(Qt::Key_V, Qt::ControlModifier);
        QTRY_COMPARE(fieldText(), QStringLiteral("aXYd"));
        QCOMPARE(field->property("cursorPosition").toInt(), 3);
        QCOMPARE(rig->controller->state().draft, QStringLiteral("aXYd"));
        QCOMPARE(received.count(), 0);
    }

    void linkPreviewStripWaitsForTheAddressToSettle()
    {
        QVERIFY(load());
        rig->rig.server->state().linkPreviews.insert(
            QStringLiteral("https://a.com"),
            QJsonObject{{"success", true}, {"title", "Página A"}, {"site_name", "A"}, {"description", "Sobre A"}});
        QQuickItem* strip = harness->find(QStringLiteral("composer.linkPreview"));
        harness->typeText(harness->view(), QStringLiteral("veja https://a.co"));
        rig->rig.clock->advance(400ms);
        harness->typeText(harness->view(), QStringLiteral("m"));
        rig->rig.clock->advance(400ms); // 800 ms in all, but the address changed 400 ms ago
        QVERIFY(!strip->isVisible());
        harness->typeText(harness->view(), QStringLiteral(" agora")); // words after it do not delay it
        // The address has now been unchanged for 400 + 100 = 500 ms, which is enough; had the
        // added words restarted the wait, only 100 ms would have counted.
        rig->rig.clock->advance(100ms);
        QTRY_VERIFY(strip->isVisible());
        QCOMPARE(harness->find(QStringLiteral("linkPreviewCard.title"))->property("text").toString(),
                 QStringLiteral("Página A"));

        harness->click(harness->find(QStringLiteral("composer.linkPreview.dismiss")));
        QTRY_VERIFY(!strip->isVisible());
        // The dismissed address is kept in the controller's state, not just hidden on screen.
        QCOMPARE(rig->controller->state().linkPreviewDescartada, std::optional<QString>(QStringLiteral("https://a.com")));
    }

    // The emoji button opens the picker over a barrier that a press outside the panel
    // closes; on a desktop-wide window the barrier is clear and named for assistive tools.
    void emojiPanelBarrier_data()
    {
        QTest::addColumn<QSize>("size");
        QTest::addColumn<QString>("name");
        // The name also tells the test which look to expect: a non-empty one means a clear
        // barrier.
        QTest::newRow("desktop") << QSize(1100, 720) << u"Fechar seletor de emoji"_qs;
        QTest::newRow("narrow") << QSize(400, 800) << QString();
    }
    void emojiPanelBarrier()
    {
        QFETCH(QSize, size);
        QFETCH(QString, name);
        QVERIFY(load(size));
        harness->click(harness->find(QStringLiteral("composer.emoji")));
        QObject* panel = harness->findObject(QStringLiteral("emojiPickerPanel"));
        QVERIFY(panel);
        // Waits until the panel has finished opening, so the press further down meets a settled
        // panel.
        QTRY_VERIFY(panel->property("opened").toBool());
        QQuickItem* barrier = harness->find(QStringLiteral("emojiPickerBarrier"));
        QVERIFY(barrier);
        QVERIFY(barrier->isVisible());
        QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(barrier);
        QVERIFY(accessible);
        QCOMPARE(accessible->text(QAccessible::Name), name);
        // Compares two booleans: on the desktop both are true (alpha 0, name set), on the narrow
        // window both are false.
        QCOMPARE(barrier->property("color").value<QColor>().alpha() == 0, !name.isEmpty()); // clear on the desktop only

        // The point near the top left corner lies outside the panel at both sizes, so the press
        // lands on the barrier.
        QTest::mouseClick(harness->view(), Qt::LeftButton, Qt::NoModifier, QPoint(10, 10));
        QTRY_VERIFY(!panel->property("visible").toBool());
    }

    void replyBarFollowsTheReplyTarget()
    {
        QVERIFY(load());
        QQuickItem* bar = harness->find(QStringLiteral("composer.replyBar"));
        QVERIFY(!bar->isVisible());
        // The key is "ana" while the message's sender is "Ana": the title still resolves to the
        // full name, so the lookup ignores case.
        root->setProperty("senderNames", QVariantMap{{"ana", "Ana Souza"}});
        // The extra parentheses around the map keep its commas from being read as separate macro
        // arguments. The message has spaces around it to show that the bar trims them.
        QMetaObject::invokeMethod(root->property("viewModel").value<QObject*>(), "replyTo",
                                  Q_ARG(QVariantMap, (QVariantMap{{"id", 9}, {"sender", "Ana"}, {"message", "  bom dia "},
                                                                  {"msg_type", "text"}})));
        QTRY_VERIFY(bar->isVisible());
        QCOMPARE(harness->find(QStringLiteral("replyBar.title"))->property("text").toString(), QStringLiteral("Ana Souza"));
        QCOMPARE(harness->find(QStringLiteral("replyBar.text"))->property("text").toString(), QStringLiteral("bom dia"));
        // Cancelling must clear the target in the controller too, or the next message would still
        // go out as a reply.
        harness->click(harness->find(QStringLiteral("replyBar.cancel")));
        QTRY_VERIFY(!bar->isVisible());
        QVERIFY(!rig->controller->state().replyTo);
    }
};

KOVA_TEST_MAIN(TestChatComposer)
#include "tst_chat_composer.moc"
