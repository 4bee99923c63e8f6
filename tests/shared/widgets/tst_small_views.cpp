/*
 * Runs small QML snippets offscreen and checks avatars, the empty state, date separators, the
 * offline banner and the emoji picker. init() gives each data row a new harness whose container
 * holds an in-memory store, a clock fixed at noon and a scripted network monitor, so results do
 * not depend on the machine. A test passes its snippet to show(), finds items by object name, then
 * clicks, types or changes a fake and compares properties. The store and monitor stay reachable as
 * members, which lets tests seed or read storage and switch the network while a view is live.
 */
#include "core/time/clock_provider.h"
#include "data/net/network_monitor.h"
#include "data/net/online_status.h"
#include "data/net/providers.h"
#include "platform/storage/key_value_store_provider.h"
#include "support/harness/qml_harness.h"
#include "support/harness/test_main.h"
#include "support/platform/fake_clock.h"
#include "support/platform/in_memory_key_value_store.h"

#include <QFile>
#include <QQuickItem>
#include <QTemporaryDir>
#include <QTest>

namespace {

class ScriptedNetworkMonitor final : public NetworkMonitor {
public:
    bool isOnline() const override { return m_online; }
    void set(bool online)
    {
        // Only a real change is signalled; setting the current state again does nothing.
        if (online == m_online)
            return;
        // Stored before the signal goes out, so a receiver that calls isOnline() already gets the
        // new value.
        m_online = online;
        emit statusChange(online);
    }

private:
    bool m_online = true;
};

// 2026-06-15 12:00 local time.
qint64 smallViewsNoonMicros()
{
    // Qt gives milliseconds, so the factor of 1000 turns them into the microseconds the fake clock
    // is given. Noon keeps the date rows well away from midnight.
    return QDateTime(QDate(2026, 6, 15), QTime(12, 0)).toMSecsSinceEpoch() * 1000;
}

} // namespace

// The shared small views, offscreen, found by object name.
class TestSmallViews : public QObject {
    Q_OBJECT

    QTemporaryDir folder;
    std::unique_ptr<QmlHarness> harness;
    std::shared_ptr<InMemoryKeyValueStore> store;
    std::shared_ptr<ScriptedNetworkMonitor> monitor;

    // Loads `body` (QML items) inside a plain root item of the module's imports.
    QQuickItem* show(const QString& body)
    {
        // Names the file after the current data row, with spaces turned into underscores.
        // currentDataTag() is null in a test without rows, which then uses view_x.qml.
        const QString file = folder.filePath(QStringLiteral("view_%1.qml").arg(QTest::currentDataTag() ? QTest::currentDataTag() : "x").replace(QLatin1Char(' '), QLatin1Char('_')));
        QFile out(file);
        if (!out.open(QIODevice::WriteOnly | QIODevice::Truncate))
            return nullptr;
        // The body is placed directly inside the root item, so properties it declares belong to
        // root, and its handlers can reach them through that id.
        out.write("import QtQuick\nimport Kova\nItem {\n    id: root\n" + body.toUtf8() + "\n}\n");
        out.close();
        return harness->load(QUrl::fromLocalFile(file).toString());
    }

private slots:
    void init()
    {
        QVERIFY(folder.isValid());
        harness = std::make_unique<QmlHarness>();
        store = std::make_shared<InMemoryKeyValueStore>();
        monitor = std::make_shared<ScriptedNetworkMonitor>();
        harness->container.overrideWithValue<KeyValueStore>(keyValueStoreProvider, store);
        harness->container.overrideWithValue<Clock>(clockProvider, std::make_shared<FakeClock>(smallViewsNoonMicros()));
        // OnlineStatus gets a bare pointer, so the monitor member has to keep the object alive for
        // as long as the harness is in use.
        harness->container.overrideWithValue(isOnlineProvider, std::make_shared<OnlineStatus>(monitor.get()));
    }

    // Dropped while the store and monitor still exist. Left to the destructor, the harness would
    // go last, since members are destroyed in reverse order of declaration.
    void cleanup() { harness.reset(); }

    void avatarInitialsAndColours_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("initials");
        QTest::addColumn<QString>("first");
        // A single word gives its first two letters in capitals, while several words give the
        // first character of each of two words.
        QTest::newRow("Ana") << "Ana" << "AN" << "#88cb4d";
        QTest::newRow("empty") << "" << "?" << "#c5cb4d";
        // Blank names share the question mark with the empty one but not its colour, so the colour
        // must come from the name as given, before any trimming.
        QTest::newRow("three spaces keep their colours") << "   " << "?" << "#80cb4d";
        // Both words begin with a tag, so the initials are two angle brackets. The empty last
        // column means that the colour is not compared.
        QTest::newRow("markup shows literally") << "<b>Bia</b> <i>Lu</i>" << "<<" << "";
    }

    void avatarInitialsAndColours()
    {
        QFETCH(QString, name);
        QFETCH(QString, initials);
        QFETCH(QString, first);
        QString quoted = name;
        // The name is pasted into a QML string literal, which an unescaped double quote would end
        // early.
        quoted.replace(QLatin1Char('"'), QStringLiteral("\\\""));
        QVERIFY(show(QStringLiteral("Avatar { objectName: \"avatar\"; name: \"%1\" }").arg(quoted)));
        // The initials are drawn by the avatar itself, from its plain initials.
        QQuickItem* avatar = harness->find(QStringLiteral("avatar"));
        QVERIFY(avatar);
        QCOMPARE(avatar->property("initials").toString(), initials);
        QVERIFY(avatar->property("initialsShown").toBool());
        QVERIFY(avatar->isVisible());
        if (!first.isEmpty())
            QCOMPARE(avatar->property("firstColor").value<QColor>().name(), first);
        // No size is set in the snippet, so 44 is the default; the tests below expect 32 for Small
        // and 50 for an explicit diameter.
        QCOMPARE(avatar->width(), 44.0);
    }

    void avatarDiameterOverridesSize()
    {
        QVERIFY(show(QStringLiteral("Avatar { objectName: \"avatar\"; name: \"Ana\"; size: AvatarSize.Large; diameter: 50 }")));
        QQuickItem* avatar = harness->find(QStringLiteral("avatar"));
        QCOMPARE(avatar->width(), 50.0);
        QCOMPARE(avatar->height(), 50.0);
        // The initials have to fit the overriding diameter as well: 20 pixels is two fifths of 50.
        QCOMPARE(avatar->property("initialsFont").value<QFont>().pixelSize(), 20);
    }

    void avatarWithoutPictureStartsNoLoad()
    {
        // An address made only of spaces counts as no picture, so the initials stay.
        QVERIFY(show(QStringLiteral("Avatar { objectName: \"avatar\"; name: \"Ana\"; imageUrl: \"  \"; size: AvatarSize.Small }")));
        QQuickItem* avatar = harness->find(QStringLiteral("avatar"));
        QCOMPARE(avatar->width(), 32.0);
        QCOMPARE(avatar->property("showsPicture").toBool(), false);
        QVERIFY(avatar->property("initialsShown").toBool());
    }

    // A picture that cannot be had ends in an error at once (the avatar then keeps its
    // initials, an AuthImage shows its error view); it never stays loading.
    void providersFailWhatTheyCannotLoad_data()
    {
        QTest::addColumn<QString>("source");
        QTest::newRow("avatar, not an address") << "image://kova-avatar/%25%25%25";
        QTest::newRow("avatar, a local file") << "image://kova-avatar/ZmlsZTovLy9ldGMvcGFzc3dk";
        QTest::newRow("session picture, not an address") << "image://kova-auth/%25%25%25";
    }

    void providersFailWhatTheyCannotLoad()
    {
        QFETCH(QString, source);
        QVERIFY(show(QStringLiteral("Image { objectName: \"picture\"; asynchronous: true; source: \"%1\" }").arg(source)));
        QQuickItem* picture = harness->find(QStringLiteral("picture"));
        QVERIFY(picture);
        // The image loads asynchronously, so the error is waited for; a source stuck in loading
        // would run into the timeout and fail.
        QTRY_COMPARE(picture->property("status").toInt(), 3); // Image.Error
    }

    void emptyStateButton_data()
    {
        QTest::addColumn<QString>("label");
        QTest::addColumn<bool>("enabled");
        QTest::addColumn<bool>("shown");
        QTest::newRow("label and action") << "Nova conversa" << true << true;
        // The button needs both a label and an enabled action; either one alone leaves it hidden.
        QTest::newRow("label only") << "Nova conversa" << false << false;
        QTest::newRow("action only") << "" << true << false;
    }

    void emptyStateButton()
    {
        QFETCH(QString, label);
        QFETCH(bool, enabled);
        QFETCH(bool, shown);
        // The doubled backslash leaves the icon escape for QML to resolve. Passing both values to
        // one arg() call fills them in a single pass, so a percent sign in the label could not be
        // taken for a placeholder.
        QVERIFY(show(QStringLiteral("property int actions: 0\n"
                                    "EmptyState { icon: \"\\ue0cb\"; title: \"Nada\"; actionLabel: \"%1\"; actionEnabled: %2;"
                                    " onAction: root.actions++ }")
                         .arg(label, enabled ? QStringLiteral("true") : QStringLiteral("false"))));
        QQuickItem* button = harness->find(QStringLiteral("emptyStateAction"));
        QVERIFY(button);
        // The button exists in every row, and only its visibility differs. The same holds for the
        // subtitle, which is hidden here because the snippet sets none.
        QCOMPARE(button->isVisible(), shown);
        QCOMPARE(harness->find(QStringLiteral("emptyStateSubtitle"))->isVisible(), false);
        if (shown) {
            harness->click(button);
            QTRY_COMPARE(harness->root()->property("actions").toInt(), 1);
        }
    }

    void serverTextShowsLiterally()
    {
        QVERIFY(show(QStringLiteral("EmptyState { icon: \"\\ue0cb\"; title: \"<b>x</b>\"; subtitle: \"<img src=x>\" }")));
        QQuickItem* title = harness->find(QStringLiteral("emptyStateTitle"));
        QQuickItem* subtitle = harness->find(QStringLiteral("emptyStateSubtitle"));
        QCOMPARE(title->property("text").toString(), QStringLiteral("<b>x</b>"));
        // A QML Text guesses the format by default and would render these tags, so plain text has
        // to be set explicitly.
        QCOMPARE(title->property("textFormat").toInt(), int(Qt::PlainText));
        QCOMPARE(subtitle->property("textFormat").toInt(), int(Qt::PlainText));
        // Drawn as written: the tags take room, which rich text would not give them.
        QVERIFY(title->property("contentWidth").toReal() > 4 * title->property("font").value<QFont>().pixelSize());
        QVERIFY(subtitle->isVisible());
    }

    void dateSeparator_data()
    {
        QTest::addColumn<QString>("date");
        QTest::addColumn<QString>("text");
        QTest::newRow("today") << "2026-06-15T08:00:00" << "Hoje";
        // Only 12.5 hours before the fixed noon, yet it is yesterday: the label goes by calendar
        // day, not by 24-hour spans.
        QTest::newRow("yesterday") << "2026-06-14T23:30:00" << "Ontem";
        // There is no special word for a future day. The year is left out because it is the
        // current one, unlike in the 2024 row.
        QTest::newRow("tomorrow") << "2026-06-16T08:00:00" << "16 de junho";
        QTest::newRow("earlier year") << "2024-03-05T08:00:00" << QString::fromUtf8("5 de março de 2024");
    }

    void dateSeparator()
    {
        QFETCH(QString, date);
        QFETCH(QString, text);
        // A date and time without an offset is read as local time in JavaScript, which matches the
        // local noon of the fake clock.
        QVERIFY(show(QStringLiteral("width: 300\nDateSeparator { date: new Date(\"%1\") }").arg(date)));
        QCOMPARE(harness->find(QStringLiteral("dateSeparatorText"))->property("text").toString(), text);
    }

    void offlineBannerFollowsTheNetwork()
    {
        QVERIFY(show(QStringLiteral("OfflineBanner { objectName: \"banner\" }")));
        QQuickItem* banner = harness->find(QStringLiteral("banner"));
        // The scripted monitor starts online, so the banner must take no room at first.
        QCOMPARE(banner->height(), 0.0);
        monitor->set(false);
        // The height is polled because the change travels from the monitor through OnlineStatus to
        // the QML, and the banner need not reach its size at once.
        QTRY_VERIFY(banner->height() > 10);
        QVERIFY(harness->find(QStringLiteral("offlineBannerText"))->isVisible());
        monitor->set(true);
        QTRY_COMPARE(banner->height(), 0.0);
    }

    void pickerSearchesAndRemembers()
    {
        // Assigning the result of concat() makes the property signal a change, which pushing into
        // the existing array would not do.
        QVERIFY(show(QStringLiteral("property var picks: []\n"
                                    "EmojiPicker { objectName: \"picker\"; width: 340; height: 320;"
                                    " onPicked: emoji => root.picks = root.picks.concat([emoji]) }")));
        QTRY_VERIFY(harness->find(QStringLiteral("emojiNoRecents"))->isVisible());

        harness->click(harness->find(QStringLiteral("emojiSearchButton")));
        QQuickItem* field = harness->find(QStringLiteral("emojiSearchField"));
        QVERIFY(field && field->isVisible());
        QCOMPARE(field->property("placeholderText").toString(), QStringLiteral("Buscar emoji"));
        harness->type(field, QStringLiteral("gato preto"));
        // This emoji is several code points joined into one. The cell name, the pick and the
        // stored entry must all carry the whole sequence.
        const QString cat = QString::fromUtf8("🐈‍⬛");
        QTRY_VERIFY(harness->find(QStringLiteral("emojiCell_") + cat));
        harness->settle();
        harness->click(harness->find(QStringLiteral("emojiCell_") + cat));
        QTRY_COMPARE(harness->root()->property("picks").toStringList(), QStringList{cat});

        harness->click(harness->find(QStringLiteral("emojiSearchBack")));
        harness->settle();
        QTRY_VERIFY(harness->find(QStringLiteral("emojiCell_") + cat));
        // The hidden placeholder shows that the cat is now listed as a recent, and is not just
        // left over from the search results.
        QVERIFY(!harness->find(QStringLiteral("emojiNoRecents"))->isVisible());
        // Recents are stored as a JSON array of strings, so one pick gives an array with one
        // entry. The write is waited for, as it may come after the view has changed.
        QTRY_COMPARE(store->values.value(QStringLiteral("emoji_recents_v1")), QStringLiteral("[\"%1\"]").arg(cat));
    }

    void pickerOpensOnTheStoredRecents()
    {
        // Seeded before show(), so the picker finds the recents when it is created. The second
        // emoji carries a skin tone and must come back with it.
        store->values.insert(QStringLiteral("emoji_recents_v1"), QString::fromUtf8("[\"😀\",\"👍🏽\"]"));
        QVERIFY(show(QStringLiteral("EmojiPicker { width: 340; height: 320 }")));
        QTRY_VERIFY(harness->find(QStringLiteral("emojiCell_") + QString::fromUtf8("👍🏽")));
        QVERIFY(harness->find(QStringLiteral("emojiCell_") + QString::fromUtf8("😀")));
        QVERIFY(!harness->find(QStringLiteral("emojiNoRecents"))->isVisible());
    }

    void panelDismissal_data()
    {
        QTest::addColumn<bool>("dismissOnSelect");
        QTest::newRow("closes before the pick is handed over") << true;
        QTest::newRow("stays open for several picks") << false;
    }

    void panelDismissal()
    {
        QFETCH(bool, dismissOnSelect);
        // The handler notes whether the panel is open before it records the pick, so once picks
        // has an entry, openAtPick has its match.
        QVERIFY(show(QStringLiteral("property var picks: []\nproperty var openAtPick: []\n"
                                    "EmojiPickerPanel { id: panel; objectName: \"panel\";"
                                    " onSelected: emoji => { root.openAtPick = root.openAtPick.concat([panel.opened]);"
                                    " root.picks = root.picks.concat([emoji]) } }")));
        QObject* panel = harness->findObject(QStringLiteral("panel"));
        QVERIFY(panel);
        // An untyped QML function takes its parameters as QVariant, so the bool is passed as one;
        // otherwise the call would not find the method.
        QMetaObject::invokeMethod(panel, "showEmojiPickerPanel", Q_ARG(QVariant, dismissOnSelect));
        QTRY_VERIFY(panel->property("opened").toBool());
        QQuickItem* smileys = harness->find(QStringLiteral("emojiCategory1"));
        QVERIFY(smileys);
        harness->click(smileys);
        const QString grin = QString::fromUtf8("😀");
        QTRY_VERIFY(harness->find(QStringLiteral("emojiCell_") + grin));
        harness->settle();
        harness->click(harness->find(QStringLiteral("emojiCell_") + grin));
        QTRY_COMPARE(harness->root()->property("picks").toStringList().size(), 1);
        const QVariantList openAtPick = harness->root()->property("openAtPick").toList();
        // When dismissing on select, the panel must already count as closed inside the handler, so
        // the expected value is the opposite of the flag.
        QCOMPARE(openAtPick.first().toBool(), !dismissOnSelect);
        if (dismissOnSelect) {
            // visible is waited for separately, since a closing popup can stay visible for a while
            // after opened has turned false.
            QTRY_VERIFY(!panel->property("visible").toBool());
            return;
        }
        // The second pick needs no reopening and no new category click, which shows that the panel
        // kept its place.
        harness->click(harness->find(QStringLiteral("emojiCell_") + QString::fromUtf8("😃")));
        QTRY_COMPARE(harness->root()->property("picks").toStringList().size(), 2);
        QVERIFY(panel->property("opened").toBool());
    }
};

KOVA_TEST_MAIN(TestSmallViews)
#include "tst_small_views.moc"
