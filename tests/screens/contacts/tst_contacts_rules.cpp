/*
 * Covers the plain rules behind the contacts pages, mostly as data tables over static functions.
 * Contacts are sorted by effective name and then grouped into letter sections, and the index bar
 * maps a pointer position to one of those letters. Two classes hold state: the index tracker,
 * which remembers the last letter it reported, and the row model, which compares a new list with
 * the old one and signals only the differences. The other tests cover badge and tile texts and the
 * user name and message limits of the form.
 */
#include "screens/contacts/add_contact_rules.h"
#include "screens/contacts/contact_rows_model.h"
#include "screens/contacts/contact_sections.h"
#include "screens/contacts/contact_tile_text.h"
#include "support/harness/test_main.h"
#include "support/harness/test_metatypes.h"

#include <QSignalSpy>
#include <QTest>

namespace {

// The user name goes into contactName. A missing display name is nullopt, which is not the same
// input as a blank one, and both cases are used below.
Contact contactNamed(qint64 id, const QString& username, const std::optional<QString>& display = std::nullopt)
{
    Contact c;
    c.id = id;
    c.contactName = username;
    c.displayName = display;
    c.status = ContactStatus::Accepted;
    return c;
}

/// "name:id" of each contact, in order.
QStringList namesAndIds(const QList<Contact>& contacts)
{
    QStringList out;
    for (const Contact& c : contacts)
        out << QStringLiteral("%1:%2").arg(c.effectiveName()).arg(c.id);
    return out;
}

// The title defaults to the key, so two rows built from the same key are equal and the model sees
// no change between them.
ContactRow rowKeyed(const QString& key, const QString& title = {})
{
    ContactRow r;
    r.key = key;
    r.title = title.isEmpty() ? key : title;
    return r;
}

QStringList keysOf(const ContactRowsModel& model)
{
    QStringList keys;
    for (const ContactRow& r : model.rows())
        keys << r.key;
    return keys;
}

} // namespace

// The rules of the contacts pages: order and alphabet sections, the index bar, badges, the
// tile's texts, the add-contact form, and the row model's updates.
class TestContactsRules : public QObject {
    Q_OBJECT

private slots:
    // --- Order and sections ---------------------------------------------------------

    void sortingAndSections_data()
    {
        QTest::addColumn<QList<Contact>>("contacts");
        QTest::addColumn<QStringList>("order");
        QTest::addColumn<QStringList>("sections");

        // "Ana" and "ana" are equal once case is ignored, so the ids decide: 3 before 7. Digits
        // have lower code units than letters, which puts "12a" first.
        QTest::newRow("equal names by id, digits first")
            << QList<Contact>{contactNamed(1, "bruno"), contactNamed(7, "x", "Ana"), contactNamed(3, "ana"),
                              contactNamed(4, "12a")}
            << QStringList{"12a:4", "ana:3", "Ana:7", "bruno:1"} << QStringList{"#", "A", "B"};
        // A display name of blanks counts as missing, so contact 1 sorts as "zeca", after "Yara".
        QTest::newRow("blank display name sorts by user name")
            << QList<Contact>{contactNamed(1, "zeca", "   "), contactNamed(2, "maria", "Yara")}
            << QStringList{"Yara:2", "zeca:1"} << QStringList{"Y", "Z"};
        // Á is above the ASCII letters even in lower case, so it sorts after "Bia" and its "#"
        // section comes last, not first.
        QTest::newRow("accented initial goes to #")
            << QList<Contact>{contactNamed(1, "x", "Álvaro"), contactNamed(2, "y", "Bia")}
            << QStringList{"Bia:2", "Álvaro:1"} << QStringList{"B", "#"};
        // z is U+007A and é is U+00E9, so "Zé" comes before "éder". A sort by locale would put
        // "éder" first of the three.
        QTest::newRow("code units, not locale: lower-case before accents")
            << QList<Contact>{contactNamed(1, "x", "éder"), contactNamed(2, "y", "Zé"), contactNamed(3, "z", "eva")}
            << QStringList{"eva:3", "Zé:2", "éder:1"} << QStringList{"E", "Z", "#"};
        // The underscore (0x5F) lies between the upper-case and lower-case letters. It comes first
        // only because names are compared in lower case; folding to upper case would put it last.
        QTest::newRow("sections in order of first appearance")
            << QList<Contact>{contactNamed(1, "carla"), contactNamed(2, "_x"), contactNamed(3, "ana")}
            << QStringList{"_x:2", "ana:3", "carla:1"} << QStringList{"#", "A", "C"};
        QTest::newRow("empty list") << QList<Contact>{} << QStringList{} << QStringList{};
    }
    void sortingAndSections()
    {
        QFETCH(QList<Contact>, contacts);
        QFETCH(QStringList, order);
        QFETCH(QStringList, sections);
        // Grouping gets the sorted list, so the sections follow the order of the names. This is
        // why "#" can stand at either end.
        const QList<Contact> sorted = ContactSections::sortByName(contacts);
        QCOMPARE(namesAndIds(sorted), order);
        QStringList letters;
        int counted = 0;
        for (const ContactSection& section : ContactSections::group(sorted)) {
            letters << section.letter;
            // Asks letterOf again for each contact, so grouping and the single-letter rule cannot
            // drift apart.
            for (const Contact& c : section.contacts)
                QCOMPARE(ContactSections::letterOf(c.effectiveName()), section.letter);
            counted += static_cast<int>(section.contacts.size());
        }
        QCOMPARE(letters, sections);
        // Together with the letter check, this catches a contact that is lost or put in two
        // sections.
        QCOMPARE(counted, contacts.size());
    }

    void sectionLetter_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("letter");
        QTest::newRow("lower-case") << "ana" << "A";
        // Leading blanks are skipped before the initial is taken.
        QTest::newRow("leading blanks") << "  bia" << "B";
        QTest::newRow("digit") << "9lives" << "#";
        QTest::newRow("empty") << "" << "#";
        QTest::newRow("blank") << "   " << "#";
        // Only A to Z have sections of their own; É is not reduced to E.
        QTest::newRow("accented") << "Érica" << "#";
        // The emoji is a surrogate pair in UTF-16, so the first code unit is no letter, and the x
        // after it is not looked for.
        QTest::newRow("emoji") << "\U0001F600 x" << "#";
        // Names are plain text: the initial is "<", not the b inside the tag.
        QTest::newRow("html-shaped") << "<b>x</b>" << "#";
        QTest::newRow("Z") << "zoe" << "Z";
    }
    void sectionLetter()
    {
        QFETCH(QString, name);
        QFETCH(QString, letter);
        QCOMPARE(ContactSections::letterOf(name), letter);
    }

    // --- Index bar ------------------------------------------------------------------

    void indexSlots_data()
    {
        QTest::addColumn<double>("y");
        QTest::addColumn<double>("height");
        QTest::addColumn<int>("slot"); // -1: none
        QTest::newRow("top") << 0.0 << 270.0 << 0;
        // 270 px over 27 slots is 10 px each. 10 / 10 gives slot 1, while 9.99 / 10 is cut down to
        // 0.
        QTest::newRow("second slot starts at one 27th") << 10.0 << 270.0 << 1;
        QTest::newRow("just before it") << 9.99 << 270.0 << 0;
        QTest::newRow("last") << 269.0 << 270.0 << 26;
        // A drag may leave the bar, so positions are held within 0 and 26: 400 / 10 would be 40.
        QTest::newRow("below the bar") << 400.0 << 270.0 << 26;
        QTest::newRow("above the bar") << -5.0 << 270.0 << 0;
        // Without a positive height there is no slot size to divide by, so the answer is nullopt,
        // shown as -1 in this table.
        QTest::newRow("no height") << 5.0 << 0.0 << -1;
        QTest::newRow("negative height") << 5.0 << -10.0 << -1;
    }
    void indexSlots()
    {
        QFETCH(double, y);
        QFETCH(double, height);
        QFETCH(int, slot);
        const std::optional<int> found = ContactSections::indexSlotAt(y, height);
        QCOMPARE(found.value_or(-1), slot);
        // "#" plus the 26 letters. The slot numbers above are positions in this list, so its
        // length and order must match them.
        QCOMPARE(ContactSections::indexLetters().size(), 27);
        QCOMPARE(ContactSections::indexLetters().first(), QStringLiteral("#"));
        QCOMPARE(ContactSections::indexLetters().last(), QStringLiteral("Z"));
    }

    void dragOverTheIndexJumpsOncePerLetterWithContacts()
    {
        // The tracker keeps the last letter it reported between calls, so the order of the calls
        // below matters.
        AlphabetIndexTracker tracker;
        const QStringList withSections{"A", "C"};
        const double h = 270; // 10 pixels per slot: "#" 0-9, "A" 10-19, "B" 20-29, "C" 30-39
        // 15 / 10 falls in slot 1, which is "A".
        QCOMPARE(tracker.handlePosition(15, h, withSections), std::optional<QString>("A"));
        QCOMPARE(tracker.handlePosition(16, h, withSections), std::nullopt); // same letter
        QCOMPARE(tracker.handlePosition(25, h, withSections), std::nullopt); // "B" has no contacts
        QCOMPARE(tracker.handlePosition(35, h, withSections), std::optional<QString>("C"));
        // Going back to "A" jumps again, because only the last letter reported is held back, not
        // every letter already visited.
        QCOMPARE(tracker.handlePosition(15, h, withSections), std::optional<QString>("A"));
        QCOMPARE(tracker.handlePosition(14, h, withSections), std::nullopt);
        // Release forgets the last letter. Position 14 gave nothing just before, and now it
        // reports "A" again, as a new press should.
        tracker.release();
        QCOMPARE(tracker.handlePosition(14, h, withSections), std::optional<QString>("A"));
        // A bar without height has no slot, so there is no letter to report.
        QCOMPARE(tracker.handlePosition(14, 0, withSections), std::nullopt);
    }

    void unreadBadge_data()
    {
        QTest::addColumn<qint64>("count");
        QTest::addColumn<QString>("badge");
        QTest::newRow("none") << qint64(0) << "";
        QTest::newRow("negative") << qint64(-3) << "";
        QTest::newRow("one") << qint64(1) << "1";
        QTest::newRow("99") << qint64(99) << "99";
        // 99 is the last count written out; from 100 on the badge keeps to three characters.
        QTest::newRow("100") << qint64(100) << "99+";
    }
    void unreadBadge()
    {
        QFETCH(qint64, count);
        QFETCH(QString, badge);
        QCOMPARE(ContactSections::unreadBadge(count), badge);
    }

    // --- Tile texts -----------------------------------------------------------------

    void tileSubtitle_data()
    {
        // The status is carried as an int and cast back in the test.
        QTest::addColumn<int>("status");
        QTest::addColumn<std::optional<QString>>("requestMessage");
        QTest::addColumn<std::optional<QString>>("about");
        QTest::addColumn<QString>("subtitle");
        const auto none = std::optional<QString>();
        QTest::newRow("pending without message") << int(ContactStatus::Pending) << none << none << "WANTS";
        // A blank message is treated like a missing one, so the caller's text is used.
        QTest::newRow("pending, blank message") << int(ContactStatus::Pending) << std::optional<QString>("  ") << none
                                                << "WANTS";
        QTest::newRow("pending, message trimmed")
            << int(ContactStatus::Pending) << std::optional<QString>(" oi! ") << none << "oi!";
        // The request message "x" matters only while pending; once accepted, only the about text
        // is read.
        QTest::newRow("accepted without about") << int(ContactStatus::Accepted) << std::optional<QString>("x") << none
                                                << "";
        QTest::newRow("accepted, about trimmed")
            << int(ContactStatus::Accepted) << none << std::optional<QString>(" Design ") << "Design";
    }
    void tileSubtitle()
    {
        QFETCH(int, status);
        QFETCH(std::optional<QString>, requestMessage);
        QFETCH(std::optional<QString>, about);
        QFETCH(QString, subtitle);
        Contact c = contactNamed(1, "ana");
        c.status = ContactStatus(status);
        c.requestMessage = requestMessage;
        c.about = about;
        QCOMPARE(ContactTileText::defaultSubtitle(c, QStringLiteral("WANTS")), subtitle);
    }

    void sentSubtitleKeepsTheMessageAsStored()
    {
        Contact c = contactNamed(1, "ana");
        c.status = ContactStatus::Pending;
        QCOMPARE(ContactTileText::sentSubtitle(c, "WAIT"), QStringLiteral("WAIT"));
        // The blank test ignores white space of other kinds too, here a tab.
        c.requestMessage = QStringLiteral(" \t ");
        QCOMPARE(ContactTileText::sentSubtitle(c, "WAIT"), QStringLiteral("WAIT"));
        c.requestMessage = QStringLiteral(" oi");
        // Unlike defaultSubtitle, which trims " oi! " to "oi!", the leading blank stays: white
        // space decides whether there is a message but is not removed from it.
        QCOMPARE(ContactTileText::sentSubtitle(c, "WAIT"), QStringLiteral(" oi"));
    }

    void tileTitleTakesTheNicknameAndIsCleaned()
    {
        // The embedded NUL must go from the title, while the ordinary space after it stays.
        Contact c = contactNamed(1, "ana", QStringLiteral("Ana\u0000 S"));
        QCOMPARE(ContactTileText::title(c, std::nullopt), QStringLiteral("Ana S"));
        // A nickname takes the place of the display name.
        QCOMPARE(ContactTileText::title(c, QStringLiteral("Mana")), QStringLiteral("Mana"));
        // A high surrogate with no low one after it is not valid UTF-16, so it is dropped and only
        // "x" is left.
        c.displayName = QString(QChar(0xD800)) + QStringLiteral("x");
        QCOMPARE(ContactTileText::title(c, std::nullopt), QStringLiteral("x"));
    }

    // --- Add-contact form -----------------------------------------------------------

    void userNameFilter_data()
    {
        QTest::addColumn<QString>("edited");
        QTest::addColumn<int>("cursor");
        QTest::addColumn<QString>("kept");
        QTest::addColumn<int>("keptCursor");
        // The A is removed, not turned into "a". It stood before the caret, so the caret moves
        // from 4 to 3.
        QTest::newRow("capitals are dropped, not converted") << "Ana1" << 4 << "na1" << 3;
        // The caret was at 12, beyond the ten characters kept, and has to end at 10 to stay inside
        // the text.
        QTest::newRow("twelve pasted characters keep ten") << "abcdefghijkl" << 12 << "abcdefghij" << 10;
        QTest::newRow("blanks and punctuation") << "a b.c-d_e" << 9 << "abcde" << 5;
        QTest::newRow("accents and other scripts") << "jo\u00e3o\u0436" << 5 << "joo" << 3;
        // U+FF11 is a digit to Unicode, so a test such as QChar::isDigit would let it through;
        // only ASCII digits are kept.
        QTest::newRow("full-width digits") << "a\uff11b" << 3 << "ab" << 2;
        // The caret moves back by the number of characters dropped before it: of "abX" two stay,
        // so 3 becomes 2.
        QTest::newRow("caret after the kept character it followed") << "abXcd" << 3 << "abcd" << 2;
        QTest::newRow("caret at the start") << "Xab" << 0 << "ab" << 0;
        QTest::newRow("one character passes") << "a" << 1 << "a" << 1;
        QTest::newRow("empty") << "" << 0 << "" << 0;
    }
    void userNameFilter()
    {
        QFETCH(QString, edited);
        QFETCH(int, cursor);
        QFETCH(QString, kept);
        QFETCH(int, keptCursor);
        const AddContactNameEdit edit = AddContactRules::filterUsername(edited, cursor);
        QCOMPARE(edit.text, kept);
        QCOMPARE(edit.cursor, keptCursor);
        // The rule is stable: what it keeps passes unchanged.
        QCOMPARE(AddContactRules::filterUsername(edit.text, edit.cursor), edit);
    }

    void userNameCheck_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("problem");
        using P = AddContactRules::UsernameProblem;
        // Empty and Invalid are separate results, so a form can tell a name not yet typed from a
        // wrong one. Blanks alone count as empty.
        QTest::newRow("empty") << "" << int(P::Empty);
        QTest::newRow("blank") << "  " << int(P::Empty);
        // The accepted length is 2 to 10, shown by the rows on both sides of each limit.
        QTest::newRow("one character") << "a" << int(P::Invalid);
        QTest::newRow("two") << "ab" << int(P::None);
        QTest::newRow("ten") << "abcdefghi0" << int(P::None);
        QTest::newRow("eleven") << "abcdefghi01" << int(P::Invalid);
        // The filter would drop this capital while typing; the check does not rely on that and
        // refuses it.
        QTest::newRow("capital") << "Ana" << int(P::Invalid);
        // The blanks at the ends are removed before the check; inside a name they would not be
        // allowed characters.
        QTest::newRow("trimmed first") << " ana " << int(P::None);
    }
    void userNameCheck()
    {
        QFETCH(QString, text);
        QFETCH(int, problem);
        QCOMPARE(int(AddContactRules::checkUsername(text)), problem);
    }

    void messageLengthCountsCodeUnits()
    {
        // 500 is the last length allowed and 501 the first one refused.
        QVERIFY(!AddContactRules::messageTooLong(QString(500, QLatin1Char('a'))));
        QVERIFY(AddContactRules::messageTooLong(QString(501, QLatin1Char('a'))));
        // 250 emoji are 500 code units.
        QString emoji;
        for (int i = 0; i < 250; ++i)
            emoji += QStringLiteral("\U0001F600");
        QVERIFY(!AddContactRules::messageTooLong(emoji));
        // One more unit makes 501. Counted as visible characters this would be only 251 and would
        // pass.
        QVERIFY(AddContactRules::messageTooLong(emoji + QStringLiteral("a")));
    }

    // --- Row model ------------------------------------------------------------------

    void rowModelChangesRowsWithoutReset()
    {
        ContactRowsModel model;
        // The first fill comes before the spies are made, so its own signals are not counted.
        model.setRows({rowKeyed("a"), rowKeyed("b"), rowKeyed("c"), rowKeyed("d")});
        QSignalSpy reset(&model, &QAbstractItemModel::modelReset);
        QSignalSpy inserted(&model, &QAbstractItemModel::rowsInserted);
        QSignalSpy removed(&model, &QAbstractItemModel::rowsRemoved);
        QSignalSpy moved(&model, &QAbstractItemModel::rowsMoved);
        QSignalSpy changed(&model, &QAbstractItemModel::dataChanged);

        // One row's text changes: one dataChanged for that row, nothing else.
        model.setRows({rowKeyed("a"), rowKeyed("b", "B!"), rowKeyed("c"), rowKeyed("d")});
        QCOMPARE(changed.size(), 1);
        // The first argument of dataChanged is the top left index; row 1 is "b", the only row
        // whose title differs.
        QCOMPARE(changed.first().at(0).value<QModelIndex>().row(), 1);
        QCOMPARE(inserted.size() + removed.size() + moved.size(), 0);

        // Remove, move and insert at once.
        model.setRows({rowKeyed("d"), rowKeyed("a"), rowKeyed("e"), rowKeyed("c")});
        // From a, b, c, d this takes b out, puts e in and brings d to the front.
        QCOMPARE(keysOf(model), (QStringList{"d", "a", "e", "c"}));
        QCOMPARE(removed.size(), 1);
        QCOMPARE(inserted.size(), 1);
        // The number of moves is left open: moving d up takes one, moving the rows before it down
        // takes more, and both end in the same order.
        QVERIFY(moved.size() >= 1);
        // A reset would make a view drop its scroll position and delegates, so even a change of
        // this size has to go through row signals.
        QCOMPARE(reset.size(), 0);
        QCOMPARE(model.count(), 4);
        QCOMPARE(model.data(model.index(0), ContactRowsModel::TitleRole).toString(), QStringLiteral("d"));

        model.setRows({});
        QCOMPARE(model.count(), 0);
        // Emptying the list also removes rows one way or another without a reset.
        QCOMPARE(reset.size(), 0);
    }

    void rowModelMakesRepeatedKeysUnique()
    {
        ContactRowsModel model;
        // Rows are matched by key between updates, so two rows with the same key could not be told
        // apart. Both are kept, not merged.
        model.setRows({rowKeyed("x", "1"), rowKeyed("x", "2")});
        QCOMPARE(model.count(), 2);
        QCOMPARE(model.data(model.index(1), ContactRowsModel::TitleRole).toString(), QStringLiteral("2"));
        // The first row keeps the key "x" and is the one found by it.
        QCOMPARE(model.indexOfKey(QStringLiteral("x")), 0);
        QCOMPARE(model.indexOfKey(QStringLiteral("nope")), -1);
    }
};

// The .moc include that follows is needed because the Q_OBJECT class is declared in a .cpp file;
// without it the class's meta-object code would not be compiled in.
KOVA_TEST_GUILESS_MAIN(TestContactsRules)
#include "tst_contacts_rules.moc"
