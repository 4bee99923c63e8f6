/*
 * Compares the functions that find, filter, extract and replace "@name" mentions in chat text with
 * expected values written out by hand. QTest pairs each test slot with the slot of the same name
 * ending in _data: the data slot fills a table, then the test slot runs once per row and fetches
 * the columns by name. The small builders at the top keep those tables short, and the two code
 * point lists feed the one test that loops instead of using rows. No state passes between rows or
 * slots.
 */
#include "features/chat/domain/mentions.h"
#include "support/harness/test_main.h"

#include <QTest>

// QTest keeps column values by their meta-type, so the types given to addColumn and QFETCH are
// declared here. The macro specialises a Qt template and has to stay at global scope, outside the
// unnamed namespace.
Q_DECLARE_METATYPE(std::optional<MentionQuery>)
Q_DECLARE_METATYPE(QList<MentionCandidate>)
Q_DECLARE_METATYPE(QList<SegmentoMencao>)
Q_DECLARE_METATYPE(MentionsMap)

namespace {

// One code point as text (QString::fromUcs4 would drop a leading U+FEFF as a byte-order mark).
QString ch(char32_t c)
{
    // Above U+FFFF one code point takes two UTF-16 units: U+1F600 becomes D83D followed by DE00. A
    // plain cast to char16_t would cut off the upper bits and give another character.
    if (QChar::requiresSurrogates(c))
        return QString(QChar(QChar::highSurrogate(c))) + QChar(QChar::lowSurrogate(c));
    return QString(QChar(char16_t(c)));
}

MentionCandidate cand(const QString& username, const QString& displayName)
{
    return {username, displayName};
}

SegmentoMencao plain(const QString& text)
{
    return {text, false, std::nullopt};
}

// The shown text is the display name without the at sign, and the username is the lower-cased key
// of the map, even where the message wrote it in capitals.
SegmentoMencao mention(const QString& shown, const QString& username)
{
    return {shown, true, username};
}

// Keeps the order of the list, so one comparison checks both which candidates were kept and how
// they were ranked.
QStringList usernames(const QList<MentionCandidate>& list)
{
    QStringList out;
    for (const MentionCandidate& c : list)
        out << c.username;
    return out;
}

// Every character of ECMAScript's \s class, and look-alikes that are not in it.
const char32_t kWhiteSpace[] = {0x09, 0x0A, 0x0B, 0x0C, 0x0D, 0x20, 0xA0, 0x1680, 0x2000, 0x2001, 0x2002,
                                0x2003, 0x2004, 0x2005, 0x2006, 0x2007, 0x2008, 0x2009, 0x200A, 0x2028,
                                0x2029, 0x202F, 0x205F, 0x3000, 0xFEFF};
const char32_t kNotWhiteSpace[] = {0x85, 0x180E, 0x200B, 0x200C, 0x200D, 0x2060, 0x1F600};

} // namespace

// Several slots share the name of the free function they test and hide it inside the class. The
// leading :: in those calls is therefore required: without it the name would mean the slot, which
// takes no arguments.
class MentionsTest : public QObject {
    Q_OBJECT

private slots:
    void findMentionQuery_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("caret");
        QTest::addColumn<std::optional<MentionQuery>>("expected");
        const std::optional<MentionQuery> none;
        QTest::newRow("typing after a blank") << u"oi @an"_qs << 6 << std::optional<MentionQuery>({3, u"an"_qs});
        QTest::newRow("lone at sign") << u"@"_qs << 1 << std::optional<MentionQuery>({0, QString()});
        QTest::newRow("at the start") << u"@ana"_qs << 4 << std::optional<MentionQuery>({0, u"ana"_qs});
        QTest::newRow("after a letter: e-mail") << u"ana@x"_qs << 5 << none;
        QTest::newRow("caret before the at sign") << u"oi @an"_qs << 2 << none;
        // Only text before the caret counts. Caret 3 leaves "oi ", which holds no at sign yet;
        // caret 5 in the next row leaves "oi @a", hence the query "a".
        QTest::newRow("caret at the at sign") << u"oi @an"_qs << 3 << none;
        QTest::newRow("caret inside the query") << u"oi @ana"_qs << 5 << std::optional<MentionQuery>({3, u"a"_qs});
        // A caret past the end acts like the text length, here 6, whereas a negative one gives no
        // query at all.
        QTest::newRow("caret beyond the end") << u"oi @an"_qs << 99 << std::optional<MentionQuery>({3, u"an"_qs});
        QTest::newRow("negative caret") << u"@an"_qs << -4 << none;
        QTest::newRow("query holds a blank") << u"@ana b"_qs << 6 << none;
        QTest::newRow("query holds a no-break space") << u"@ana\u00a0b"_qs << 6 << none;
        QTest::newRow("after a tab") << u"x\t@b"_qs << 4 << std::optional<MentionQuery>({2, u"b"_qs});
        QTest::newRow("after a line feed") << u"x\n@b"_qs << 4 << std::optional<MentionQuery>({2, u"b"_qs});
        QTest::newRow("after a carriage return") << u"x\r@b"_qs << 4 << std::optional<MentionQuery>({2, u"b"_qs});
        QTest::newRow("after a no-break space") << u"x\u00a0@b"_qs << 4 << std::optional<MentionQuery>({2, u"b"_qs});
        // Only those five open a mention: other white space does not.
        QTest::newRow("after an ideographic space") << u"x\u3000@b"_qs << 4 << none;
        QTest::newRow("after a thin space") << u"x\u2009@b"_qs << 4 << none;
        // The nearest at sign before the caret decides, here index 3. Starting from index 0 would
        // give a query with a blank in it, and so no result.
        QTest::newRow("last at sign wins") << u"@a @b"_qs << 5 << std::optional<MentionQuery>({3, u"b"_qs});
        QTest::newRow("non-ASCII query") << u"olá @joã"_qs << 8 << std::optional<MentionQuery>({4, u"joã"_qs});
        QTest::newRow("empty text") << QString() << 0 << none;
        QTest::newRow("no at sign") << u"ola"_qs << 3 << none;
    }
    void findMentionQuery()
    {
        QFETCH(QString, text);
        QFETCH(int, caret);
        QFETCH(std::optional<MentionQuery>, expected);
        QCOMPARE(::findMentionQuery(text, caret), expected);
    }

    void filterMentionCandidates_data()
    {
        QTest::addColumn<QList<MentionCandidate>>("candidates");
        QTest::addColumn<QString>("query");
        QTest::addColumn<QStringList>("expected");

        const QList<MentionCandidate> people = {cand(u"joana"_qs, u"Joana"_qs), cand(u"bob"_qs, u"Ana"_qs),
                                                cand(u"carla"_qs, u"Carla Souza"_qs), cand(u"anderson"_qs, u"Zé"_qs)};
        // "anderson" starts with "an" in the username and bob's "Ana" in the display name, while
        // "joana" has it only at index 2. Carla has no match and is dropped.
        QTest::newRow("prefix beats inner match, username prefix first")
            << people << u"an"_qs << QStringList{u"anderson"_qs, u"bob"_qs, u"joana"_qs};
        QTest::newRow("blank query: all by display name")
            << people << u"   "_qs << QStringList{u"bob"_qs, u"carla"_qs, u"joana"_qs, u"anderson"_qs};
        QTest::newRow("query trimmed and lower-cased") << people << u" SOU "_qs << QStringList{u"carla"_qs};
        QTest::newRow("no match") << people << u"xyz"_qs << QStringList{};

        // "ana" is found at 2, 1 and 5. The display names Q and R stand in the opposite order to
        // the first two positions, so the row fails if names are compared before positions.
        const QList<MentionCandidate> positions = {cand(u"xxana"_qs, u"Q"_qs), cand(u"xana"_qs, u"R"_qs),
                                                   cand(u"p"_qs, u"zzzzzana"_qs)};
        QTest::newRow("smaller match position first")
            << positions << u"ana"_qs << QStringList{u"xana"_qs, u"xxana"_qs, u"p"_qs};

        // All three match at index 0 of the display name. A case-sensitive order would give B1, a,
        // b2; with case set aside, both spellings of maria come before "Mário" and the username
        // settles their tie.
        const QList<MentionCandidate> ties = {cand(u"b2"_qs, u"maria"_qs), cand(u"B1"_qs, u"Maria"_qs),
                                              cand(u"a"_qs, u"Mário"_qs)};
        QTest::newRow("ties by display name, then username")
            << ties << u"m"_qs << QStringList{u"B1"_qs, u"b2"_qs, u"a"_qs};

        const QList<MentionCandidate> accents = {cand(u"joao"_qs, u"João"_qs), cand(u"jo"_qs, u"ÉLISE"_qs)};
        QTest::newRow("non-ASCII display name lower-cased") << accents << u"éli"_qs << QStringList{u"jo"_qs};
        QTest::newRow("non-ASCII query") << accents << u"JOÃ"_qs << QStringList{u"joao"_qs};

        // Filled from 9 down to 0, so cutting before sorting would give user9 to user2. Getting
        // user0 to user7 shows that the limit of eight applies to the sorted list.
        QList<MentionCandidate> ten;
        for (int i = 9; i >= 0; --i)
            ten << cand(u"user%1"_qs.arg(i), u"User %1"_qs.arg(i));
        QTest::newRow("ten matches give eight")
            << ten << u"user"_qs
            << QStringList{u"user0"_qs, u"user1"_qs, u"user2"_qs, u"user3"_qs, u"user4"_qs, u"user5"_qs, u"user6"_qs, u"user7"_qs};
        QTest::newRow("ten without query give eight")
            << ten << QString()
            << QStringList{u"user0"_qs, u"user1"_qs, u"user2"_qs, u"user3"_qs, u"user4"_qs, u"user5"_qs, u"user6"_qs, u"user7"_qs};
    }
    void filterMentionCandidates()
    {
        QFETCH(QList<MentionCandidate>, candidates);
        QFETCH(QString, query);
        QFETCH(QStringList, expected);
        QCOMPARE(usernames(::filterMentionCandidates(candidates, query)), expected);
    }

    // A token runs from behind an at sign to the next white space, the next at sign or the end.
    // Punctuation stays in it, and empty tokens are left out.
    void extractMentionTokens_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QStringList>("expected");
        QTest::newRow("empty") << QString() << QStringList{};
        QTest::newRow("no at sign") << u"olá"_qs << QStringList{};
        QTest::newRow("two tokens") << u"oi @ana e @bob!"_qs << QStringList{u"ana"_qs, u"bob!"_qs};
        // Unlike findMentionQuery, this function needs no blank before the at sign, so an e-mail
        // address yields a token as well.
        QTest::newRow("inside a word") << u"mail ana@empresa.com"_qs << QStringList{u"empresa.com"_qs};
        QTest::newRow("adjacent tokens do not overlap") << u"@a@b"_qs << QStringList{u"a"_qs, u"b"_qs};
        QTest::newRow("double at sign") << u"@@ana"_qs << QStringList{u"ana"_qs};
        QTest::newRow("lone at signs") << u"@ @"_qs << QStringList{};
        QTest::newRow("non-ASCII") << u"@joão, @Ωmega"_qs << QStringList{u"joão,"_qs, u"Ωmega"_qs};
        QTest::newRow("emoji inside") << u"@ana😀x y"_qs << QStringList{u"ana😀x"_qs};
        QTest::newRow("lone surrogate stays in the token")
            << (u"@a"_qs + QChar(char16_t(0xD800)) + u"b c"_qs) << QStringList{u"a"_qs + QChar(char16_t(0xD800)) + u"b"_qs};
        QTest::newRow("U+0085 is not white space") << (u"@a"_qs + ch(0x85) + u"b"_qs) << QStringList{u"a"_qs + ch(0x85) + u"b"_qs};
    }
    void extractMentionTokens()
    {
        QFETCH(QString, text);
        QFETCH(QStringList, expected);
        QCOMPARE(::extractMentionTokens(text), expected);
    }

    void tokensEndAtEveryWhiteSpace()
    {
        // A loop has no row name, so the failure message gives the code point in hexadecimal.
        for (char32_t ws : kWhiteSpace) {
            const QString text = u"@ana"_qs + ch(ws) + u"x"_qs;
            QVERIFY2(::extractMentionTokens(text) == QStringList{u"ana"_qs}, qPrintable(QString::number(ws, 16)));
            QVERIFY(::isUserMentioned(text, u"ana"_qs));
        }
        for (char32_t other : kNotWhiteSpace) {
            const QString text = u"@ana"_qs + ch(other) + u"x"_qs;
            QVERIFY2(::extractMentionTokens(text) == QStringList{u"ana"_qs + ch(other) + u"x"_qs},
                     qPrintable(QString::number(other, 16)));
        }
    }

    // A name counts when a token starts with it, case ignored, and the next character is not an
    // ASCII letter, digit or underscore. So "@ana.silva" mentions ana and "@ana_b" does not.
    void isUserMentioned_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("username");
        QTest::addColumn<bool>("expected");
        QTest::newRow("exact") << u"oi @ana"_qs << u"ana"_qs << true;
        QTest::newRow("comma after") << u"@ana, tudo bem?"_qs << u"ana"_qs << true;
        QTest::newRow("full stop and more") << u"@ana.silva"_qs << u"ana"_qs << true;
        QTest::newRow("hyphen after") << u"@ana-b"_qs << u"ana"_qs << true;
        QTest::newRow("underscore continues the name") << u"@ana_b"_qs << u"ana"_qs << false;
        QTest::newRow("digit continues the name") << u"@ana2"_qs << u"ana"_qs << false;
        QTest::newRow("letter continues the name") << u"@anabela"_qs << u"ana"_qs << false;
        QTest::newRow("upper-case letter continues the name") << u"@anaB"_qs << u"ana"_qs << false;
        QTest::newRow("capital token, spaced username") << u"@ANA!"_qs << u"  ana "_qs << true;
        QTest::newRow("address counts") << u"fale com x@ana"_qs << u"ana"_qs << true;
        QTest::newRow("no at sign") << u"ana"_qs << u"ana"_qs << false;
        // Trimming leaves an empty name, which any token would start with, so this case has to be
        // refused separately.
        QTest::newRow("blank username") << u"@ana"_qs << u"  "_qs << false;
        QTest::newRow("accented name") << u"@JOÃO!"_qs << u"joão"_qs << true;
        QTest::newRow("accent after the name is no boundary for it") << u"@anaé"_qs << u"ana"_qs << true;
        // Lower-casing depends on the place in the word: the Σ ending ΟΔΟΣ must match ς, while the
        // Σ opening the word in the next row must match σ.
        QTest::newRow("Greek final sigma") << u"@ΟΔΟΣ"_qs << u"οδος"_qs << true;
        QTest::newRow("Greek sigma inside the word") << u"@ΣΑ"_qs << u"σα"_qs << true;
        QTest::newRow("dotted capital I") << u"@İlker"_qs << u"i̇lker"_qs << true;
        QTest::newRow("second token") << u"@bob e @ana"_qs << u"ana"_qs << true;
    }
    void isUserMentioned()
    {
        QFETCH(QString, text);
        QFETCH(QString, username);
        QFETCH(bool, expected);
        QCOMPARE(::isUserMentioned(text, username), expected);
    }

    void resolveMentionDisplay_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<MentionsMap>("mentions");
        QTest::addColumn<QString>("expected");
        const MentionsMap map{{u"ana"_qs, u"Ana Souza"_qs}, {u"ana.b"_qs, u"Ana Beatriz"_qs}, {u"joão"_qs, u"João"_qs}};
        QTest::newRow("keeps punctuation as written") << u"Oi @Ana!"_qs << map << u"Oi @Ana Souza!"_qs;
        QTest::newRow("longest key wins") << u"@ana.b ok"_qs << map << u"@Ana Beatriz ok"_qs;
        // "ana.b" does not fit "ana.c", but "ana" does because a full stop ends a name. The rest,
        // ".c", stays behind the display name.
        QTest::newRow("shorter key when the longer does not fit") << u"@ana.c"_qs << map << u"@Ana Souza.c"_qs;
        QTest::newRow("unmapped stays") << u"@bob e @ana"_qs << map << u"@bob e @Ana Souza"_qs;
        QTest::newRow("name continues: unresolved") << u"@anab"_qs << map << u"@anab"_qs;
        QTest::newRow("non-ASCII key") << u"@JOÃO?"_qs << map << u"@João?"_qs;
        QTest::newRow("inside a word") << u"x@ana"_qs << map << u"x@Ana Souza"_qs;
        QTest::newRow("empty map") << u"@ana"_qs << MentionsMap{} << u"@ana"_qs;
        QTest::newRow("no at sign") << u"ana"_qs << map << u"ana"_qs;
        QTest::newRow("empty text") << QString() << map << QString();
        const MentionsMap dotted{{u"i̇"_qs, u"Eu"_qs}};
        // İ is one UTF-16 unit but lower-cases to two, i and U+0307. The key therefore has length
        // 2 while only one unit of the text may be replaced; cutting two would swallow the comma.
        QTest::newRow("lower-casing lengthens the token") << u"@İ, oi"_qs << dotted << u"@Eu, oi"_qs;
    }
    void resolveMentionDisplay()
    {
        QFETCH(QString, text);
        QFETCH(MentionsMap, mentions);
        QFETCH(QString, expected);
        QCOMPARE(::resolveMentionDisplay(text, mentions), expected);
    }

    void segmentarMencoes_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<MentionsMap>("mentions");
        QTest::addColumn<QList<SegmentoMencao>>("expected");
        const MentionsMap map{{u"ana"_qs, u"Ana Souza"_qs}, {u"joão"_qs, u"João Lima"_qs}};
        QTest::newRow("greeting, mention, comma and rest")
            << u"Olá @ana, tudo bem?"_qs << map
            << QList<SegmentoMencao>{plain(u"Olá "_qs), mention(u"Ana Souza"_qs, u"ana"_qs), plain(u", tudo bem?"_qs)};
        QTest::newRow("unmapped mention and word join one plain run")
            << u"@bob diz @ana"_qs << map
            << QList<SegmentoMencao>{plain(u"@bob diz "_qs), mention(u"Ana Souza"_qs, u"ana"_qs)};
        // Nothing lies between the two mentions, and no empty plain run is put there.
        QTest::newRow("two mentions side by side")
            << u"@ana@joão"_qs << map
            << QList<SegmentoMencao>{mention(u"Ana Souza"_qs, u"ana"_qs), mention(u"João Lima"_qs, u"joão"_qs)};
        QTest::newRow("capital token maps to the lower-cased key")
            << u"@JOÃO."_qs << map << QList<SegmentoMencao>{mention(u"João Lima"_qs, u"joão"_qs), plain(u"."_qs)};
        QTest::newRow("empty map: one plain run") << u"@ana"_qs << MentionsMap{} << QList<SegmentoMencao>{plain(u"@ana"_qs)};
        QTest::newRow("no at sign: one plain run") << u"oi"_qs << map << QList<SegmentoMencao>{plain(u"oi"_qs)};
        QTest::newRow("empty text") << QString() << map << QList<SegmentoMencao>{};
        QTest::newRow("nothing resolves") << u"@x @y"_qs << map << QList<SegmentoMencao>{plain(u"@x @y"_qs)};
        const MentionsMap dotted{{u"i̇"_qs, u"Eu"_qs}};
        // Here the key is longer than what is left of the text, so a cut by key length would reach
        // past the end.
        QTest::newRow("lower-casing lengthens the token at the end")
            << u"oi @İ"_qs << dotted << QList<SegmentoMencao>{plain(u"oi "_qs), mention(u"Eu"_qs, u"i̇"_qs)};
    }
    void segmentarMencoes()
    {
        QFETCH(QString, text);
        QFETCH(MentionsMap, mentions);
        QFETCH(QList<SegmentoMencao>, expected);
        QCOMPARE(::segmentarMencoes(text, mentions), expected);
    }
};

// The class with Q_OBJECT is defined in this source file, so the .moc include has to come after
// it; without that include the meta-object code for the slots would be absent.
KOVA_TEST_APPLESS_MAIN(MentionsTest)
#include "tst_mentions.moc"
