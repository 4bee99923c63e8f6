/*
 * Checks the emoji data and the two things built on it: the stored list of recent picks and the
 * list model that shows them. EmojiCatalog parses and searches the entries, EmojiRecents turns a
 * list of picks into its next state and to and from its stored text, and EmojiPickerModel shows
 * the recents, one category or the search results. Tests that use EmojiCatalog::shared run against
 * the real data, so a change to that data can alter their results.
 */
#include "shared/emoji/emoji_catalog.h"
#include "shared/emoji/emoji_picker_model.h"
#include "shared/emoji/emoji_recents.h"
#include "support/harness/test_main.h"

#include <QSignalSpy>
#include <QTest>

namespace {

// Gives distinct entries "0" to count - 1 in order, so a test can tell which end of a list was
// cut.
QStringList recentsOf(int count)
{
    QStringList list;
    for (int i = 0; i < count; ++i)
        list.append(QString::number(i));
    return list;
}

// Reads the model row by row through emojiAt, so a comparison covers both the order and the number
// of rows.
QStringList emojiOf(const EmojiPickerModel& model)
{
    QStringList out;
    for (int row = 0; row < model.count(); ++row)
        out.append(model.emojiAt(row));
    return out;
}

} // namespace

// The picker's data, its search and the recent list.
class TestEmojiPickerModel : public QObject {
    Q_OBJECT

private slots:
    void theResourceHoldsEveryCategory()
    {
        const auto catalogue = EmojiCatalog::shared();
        // A lower bound rather than an exact size, so entries can be added without touching the
        // test.
        QVERIFY(catalogue->entries().size() > 1500);
        for (int category = 0; category < EmojiCatalog::CategoryCount; ++category)
            QVERIFY2(!catalogue->inCategory(category).empty(), qPrintable(QString::number(category)));
        // Skin-tone variants hang off their base emoji instead of filling the grid.
        const EmojiEntry* wave = catalogue->find(QString::fromUtf8("👋"));
        // The lines below dereference the pointer, so a missing entry must stop the test here.
        QVERIFY(wave);
        QCOMPARE(wave->tones.size(), 5);
        QCOMPARE(wave->tones.first(), QString::fromUtf8("👋🏻"));
        // This compares pointers: looking up a tone variant must lead to the very entry of its
        // base emoji, not to a copy or an entry of its own.
        QCOMPARE(catalogue->find(QString::fromUtf8("👋🏿")), wave);
        for (const EmojiEntry& entry : catalogue->entries())
            QVERIFY2(!entry.emoji.contains(QString::fromUtf8("🏽")), qPrintable(entry.emoji));
    }

    void parseSkipsMalformedLines()
    {
        // The tab-separated fields are category number, emoji, tones split by spaces, name and
        // keywords. Of the five lines, the one without tabs, the one with category 12 and the
        // blank one are dropped, which leaves two entries.
        const QByteArray text = "0\t😀\t\trosto risonho\trindo | grinning face\n"
                                "garbage\n"
                                "12\t😀\t\tfora\tx\n"
                                "1\t👍\ta b\tpolegar\tjoinha\n"
                                "\n";
        const EmojiCatalog catalogue = EmojiCatalog::parse(text);
        QCOMPARE(catalogue.entries().size(), size_t(2));
        // A wrong number of tones costs the entry only its tones, not its place in the catalogue.
        QVERIFY(catalogue.entries()[1].tones.isEmpty()); // two tones are not five
    }

    void search_data()
    {
        QTest::addColumn<QString>("query");
        QTest::addColumn<QString>("first");
        QTest::newRow("Portuguese name") << QString::fromUtf8("coração vermelho") << QString::fromUtf8("❤️");
        QTest::newRow("accents and case ignored") << "CORACAO VERMELHO" << QString::fromUtf8("❤️");
        QTest::newRow("keyword") << QString::fromUtf8("dedão") << QString::fromUtf8("👍");
        QTest::newRow("English name") << "thumbs up" << QString::fromUtf8("👍");
        // Other entries may match gato as well, so this row fixes the ranking and not just the
        // match.
        QTest::newRow("name prefix first") << "gato" << QString::fromUtf8("🐈");
        QTest::newRow("flag") << "bandeira brasil" << QString::fromUtf8("🇧🇷");
    }

    void search()
    {
        QFETCH(QString, query);
        QFETCH(QString, first);
        const auto results = EmojiCatalog::shared()->search(query);
        QVERIFY2(!results.empty(), qPrintable(query));
        // Only the first result is compared; the order of the rest is left open.
        QCOMPARE(results.front()->emoji, first);
    }

    void searchFindsNothingForNonsense()
    {
        QVERIFY(EmojiCatalog::shared()->search(QStringLiteral("zzqxj")).empty());
        // A query of spaces counts as no query and finds nothing, rather than matching every
        // entry.
        QVERIFY(EmojiCatalog::shared()->search(QStringLiteral("   ")).empty());
    }

    void remember_data()
    {
        QTest::addColumn<QStringList>("before");
        QTest::addColumn<QString>("emoji");
        QTest::addColumn<QStringList>("after");
        QTest::newRow("first pick") << QStringList{} << "a" << QStringList{"a"};
        QTest::newRow("newest first") << QStringList{"a", "b"} << "c" << QStringList{"c", "a", "b"};
        // The old place of "c" is removed when it moves to the front, so the list stays at three
        // entries without a duplicate.
        QTest::newRow("a repeat moves to the front") << QStringList{"a", "b", "c"} << "c" << QStringList{"c", "a", "b"};
        QTest::newRow("blank changes nothing") << QStringList{"a"} << "  " << QStringList{"a"};
        QTest::newRow("overlong changes nothing") << QStringList{"a"} << QString(40, QLatin1Char('x')) << QStringList{"a"};
        QStringList full = recentsOf(28);
        // The new entry plus "0" to "26" makes 28 again; "27", the last and so the oldest, falls
        // out.
        QStringList afterFull = QStringList{"new"} + recentsOf(27);
        QTest::newRow("at most 28, the oldest goes") << full << "new" << afterFull;
        // Here "27" is already in the list, so moving it makes room for itself and nothing is
        // lost. Cutting the list before removing the repeat would go wrong only in other orders,
        // so the size of 28 is checked along with the content.
        QTest::newRow("a repeat in a full list keeps all") << full << "27" << (QStringList{"27"} + recentsOf(27));
    }

    void remember()
    {
        QFETCH(QStringList, before);
        QFETCH(QString, emoji);
        QFETCH(QStringList, after);
        QCOMPARE(EmojiRecents::remember(before, emoji), after);
    }

    void storedForm_data()
    {
        QTest::addColumn<QString>("stored");
        QTest::addColumn<QStringList>("list");
        QTest::newRow("array") << R"(["a","b"])" << QStringList{"a", "b"};
        QTest::newRow("not JSON") << "a,b" << QStringList{};
        QTest::newRow("an object") << R"({"a":1})" << QStringList{};
        // Bad elements are skipped one by one and the rest of the array is kept, unlike text that
        // is no JSON array, which gives an empty list.
        QTest::newRow("non-texts, blanks and repeats dropped") << R"(["a",1,"", "a", null, "b"])" << QStringList{"a", "b"};
        // 40 entries go in and the first 28, the newest, come back.
        QTest::newRow("surplus dropped") << EmojiRecents::format(recentsOf(40)) << recentsOf(28);
    }

    void storedForm()
    {
        QFETCH(QString, stored);
        QFETCH(QStringList, list);
        QCOMPARE(EmojiRecents::parse(stored), list);
        // A list that has been cleaned once must survive writing and reading unchanged, the empty
        // list included.
        QCOMPARE(EmojiRecents::parse(EmojiRecents::format(list)), list);
    }

    void opensOnTheRecentOnes()
    {
        EmojiPickerModel model;
        // Category 0 is the recent list, so a new model without recents has no rows.
        QCOMPARE(model.category(), 0);
        QCOMPARE(model.count(), 0);
        QSignalSpy counts(&model, &EmojiPickerModel::countChanged);
        model.setRecents({QString::fromUtf8("👍🏽"), QString::fromUtf8("😀")});
        QCOMPARE(emojiOf(model), (QStringList{QString::fromUtf8("👍🏽"), QString::fromUtf8("😀")}));
        // Replacing the whole list emits one signal, not one for each row.
        QCOMPARE(counts.count(), 1);
        // A recent tone variant offers no further tones.
        QVERIFY(model.data(model.index(0), EmojiPickerModel::TonesRole).toStringList().isEmpty());
        // The name is not part of the recents, which are bare strings, so the model must find it
        // in the catalogue.
        QCOMPARE(model.data(model.index(1), EmojiPickerModel::NameRole).toString(), QStringLiteral("rosto risonho"));
    }

    void showsACategoryOrTheSearch()
    {
        EmojiPickerModel model;
        // The catalogue's categories are shifted by one in the model because 0 is taken by the
        // recents.
        model.setCategory(1 + EmojiCatalog::People);
        QCOMPARE(model.count(), int(EmojiCatalog::shared()->inCategory(EmojiCatalog::People).size()));
        // A query takes the place of the category without changing it, so clearing the query below
        // brings the People rows back.
        model.setQuery(QStringLiteral("polegar para"));
        QCOMPARE(model.emojiAt(0), QString::fromUtf8("👍"));
        QCOMPARE(model.data(model.index(0), EmojiPickerModel::TonesRole).toStringList().size(), 5);
        model.setQuery(QString());
        QCOMPARE(model.count(), int(EmojiCatalog::shared()->inCategory(EmojiCatalog::People).size()));
        // An index past the end is clamped to the last category instead of being refused.
        model.setCategory(99);
        QCOMPARE(model.category(), model.categoryCount() - 1);
    }

    void toneChoices()
    {
        EmojiPickerModel model;
        const QStringList choices = model.toneChoices(QString::fromUtf8("👍"));
        // The untoned emoji comes first, followed by its five tones.
        QCOMPARE(choices.size(), 6);
        QCOMPARE(choices.first(), QString::fromUtf8("👍"));
        // An emoji without tones and a text that is no emoji both give an empty list, not a list
        // with just the base.
        QVERIFY(model.toneChoices(QString::fromUtf8("🐱")).isEmpty());
        QVERIFY(model.toneChoices(QStringLiteral("not an emoji")).isEmpty());
    }
};

KOVA_TEST_GUILESS_MAIN(TestEmojiPickerModel)
#include "tst_emoji_picker_model.moc"
