/*
 * Tests the low-level readers and writers of text, JSON and dates: white space and lower-casing
 * rules, tolerant reading of JSON values, ISO date parsing and the writing of objects in a fixed
 * order. Most slots are table-driven, with a _data slot listing inputs and expected answers and a
 * partner that calls the function under test once per row. For the JSON rows the table holds raw
 * JSON bytes, which a helper parses just before the call. Rows that must be refused sit beside
 * accepted ones and mark the limits of each rule.
 */
#include "core/json/json_read.h"
#include "core/json/ordered_json.h"
#include "core/text/ecma_text.h"
#include "core/time/iso_date_time.h"
#include "support/harness/test_main.h"
#include "support/harness/test_metatypes.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QTest>


namespace {

// The value is wrapped in brackets because a JSON document is parsed here as an array: 42 becomes
// [42] and element 0 is returned. Malformed JSON gives an empty array, whose at(0) is undefined
// rather than null.
QJsonValue val(const QByteArray& json)
{
    return QJsonDocument::fromJson("[" + json + "]").array().at(0);
}

// One code point as text (QString::fromUcs4 would drop a leading U+FEFF as a byte-order mark).
QString ch(char32_t c)
{
    // A code point above U+FFFF needs two UTF-16 units: U+10400 becomes D801 followed by DC00.
    if (QChar::requiresSurrogates(c))
        return QString(QChar(QChar::highSurrogate(c))) + QChar(QChar::lowSurrogate(c));
    // The narrowing loses nothing, since the code points left here fit in 16 bits.
    return QString(QChar(char16_t(c)));
}

} // namespace

class TextAndJsonReadersTest : public QObject {
    Q_OBJECT

private slots:
    void whiteSpaceSet()
    {
        const QList<char32_t> in = {0x09, 0x0A, 0x0B, 0x0C, 0x0D, 0x20, 0xA0, 0x1680, 0x2000, 0x2005, 0x200A,
                                    0x2028, 0x2029, 0x202F, 0x205F, 0x3000, 0xFEFF};
        // Near misses: 0x08 and 0x0E lie just outside the run 0x09 to 0x0D, and 0x200B directly
        // follows the accepted 0x200A.
        const QList<char32_t> out = {0x00, 0x08, 0x0E, 0x1F, 0x85, 0x180E, 0x200B, 0x200C, 0x200D, 0x2060, 0x41, 0x1F600};
        // A failure prints the code point in hexadecimal, since most of these characters are
        // invisible.
        for (char32_t c : in)
            QVERIFY2(EcmaText::isWhiteSpace(c), qPrintable(QString::number(c, 16)));
        for (char32_t c : out)
            QVERIFY2(!EcmaText::isWhiteSpace(c), qPrintable(QString::number(c, 16)));
    }

    void trim_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("expected");
        // Only the ends are trimmed; the blank between the letters stays.
        QTest::newRow("ascii") << u" \t a b \n"_qs << u"a b"_qs;
        QTest::newRow("unicode blanks") << (ch(0xFEFF) + ch(0x3000) + u"x"_qs + ch(0xA0) + ch(0x2029)) << u"x"_qs;
        // QString::trimmed would remove U+0085, so it cannot stand in for this function.
        QTest::newRow("U+0085 stays") << (ch(0x85) + u"x"_qs) << (ch(0x85) + u"x"_qs);
        QTest::newRow("zero-width space stays") << (u"x"_qs + ch(0x200B)) << (u"x"_qs + ch(0x200B));
        QTest::newRow("all blank") << u" \u3000 "_qs << QString();
        QTest::newRow("empty") << QString() << QString();
    }
    void trim()
    {
        QFETCH(QString, text);
        QFETCH(QString, expected);
        QCOMPARE(EcmaText::trim(text), expected);
        // Blankness is tied to trimming: a text is blank exactly when trimming leaves nothing,
        // which includes the empty text.
        QCOMPARE(EcmaText::isBlank(text), expected.isEmpty());
    }

    void toLowerCase_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("expected");
        QTest::newRow("ascii") << u"AnA_01"_qs << u"ana_01"_qs;
        QTest::newRow("latin accents") << u"JOÃO ÇÉ"_qs << u"joão çé"_qs;
        // One character becomes two, i and a combining dot, so the result can be longer than the
        // input and cannot be written over it unit by unit.
        QTest::newRow("dotted capital I grows") << u"İ"_qs << u"i\u0307"_qs;
        // A capital sigma at the end of a word becomes ς, and elsewhere σ. The choice depends on
        // the letters around it, so characters cannot be mapped one at a time.
        QTest::newRow("final sigma") << u"ΟΔΟΣ"_qs << u"οδος"_qs;
        QTest::newRow("sigma before punctuation is final") << u"ΟΔΟΣ,"_qs << u"οδος,"_qs;
        // The first sigma has a letter after it and gives σ. The second ends its word and gives ς,
        // because the space stops the search before the next letter.
        QTest::newRow("sigma inside a word") << u"ΣΑΣ Α"_qs << u"σας α"_qs;
        // With no letter before it, the sigma ends no word and takes the ordinary form.
        QTest::newRow("lone sigma is not final") << u"Σ"_qs << u"σ"_qs;
        // The apostrophe is skipped when looking back for a letter, so the sigma counts as
        // following Α and is final.
        QTest::newRow("sigma after an apostrophe-separated letter") << u"Α'Σ"_qs << u"α'ς"_qs;
        QTest::newRow("capital sharp s") << ch(0x1E9E) << u"ß"_qs;
        QTest::newRow("Kelvin sign") << ch(0x212A) << u"k"_qs;
        // The two surrogates must be mapped together as one code point.
        QTest::newRow("supplementary letter") << ch(0x10400) << ch(0x10428);
        QTest::newRow("emoji unchanged") << u"😀"_qs << u"😀"_qs;
        // A surrogate without its partner passes through as it is, and the letter before it is
        // still lowered.
        QTest::newRow("lone surrogate unchanged") << (u"A"_qs + QChar(char16_t(0xDC00))) << (u"a"_qs + QChar(char16_t(0xDC00)));
    }
    void toLowerCase()
    {
        QFETCH(QString, text);
        QFETCH(QString, expected);
        QCOMPARE(EcmaText::toLowerCase(text), expected);
    }

    void text_data()
    {
        QTest::addColumn<QByteArray>("json");
        QTest::addColumn<std::optional<QString>>("expected");
        // Blanks inside a JSON string are kept; reading as text does not trim.
        QTest::newRow("string") << QByteArray("\" a \"") << std::optional<QString>(u" a "_qs);
        QTest::newRow("integer") << QByteArray("42") << std::optional<QString>(u"42"_qs);
        QTest::newRow("negative") << QByteArray("-7") << std::optional<QString>(u"-7"_qs);
        QTest::newRow("real") << QByteArray("42.5") << std::optional<QString>(u"42.5"_qs);
        // This is 2^53 + 1, which a double cannot hold. Reading the number through a double would
        // give 9007199254740992.
        QTest::newRow("big integer") << QByteArray("9007199254740993") << std::optional<QString>(u"9007199254740993"_qs);
        QTest::newRow("true") << QByteArray("true") << std::optional<QString>(u"true"_qs);
        QTest::newRow("false") << QByteArray("false") << std::optional<QString>(u"false"_qs);
        QTest::newRow("array") << QByteArray("[1,\"a\"]") << std::optional<QString>(u"[1,\"a\"]"_qs);
        // JSON null gives no text at all, not the word "null".
        QTest::newRow("null") << QByteArray("null") << std::optional<QString>();
    }
    void text()
    {
        QFETCH(QByteArray, json);
        QFETCH(std::optional<QString>, expected);
        QCOMPARE(JsonRead::text(val(json)), expected);
    }

    void integer_data()
    {
        QTest::addColumn<QByteArray>("json");
        QTest::addColumn<std::optional<qint64>>("expected");
        const std::optional<qint64> none;
        QTest::newRow("integer") << QByteArray("42") << std::optional<qint64>(42);
        QTest::newRow("big integer") << QByteArray("9007199254740993") << std::optional<qint64>(9007199254740993LL);
        QTest::newRow("real truncated") << QByteArray("42.9") << std::optional<qint64>(42);
        // The fraction is cut off, not floored: -42.9 gives -42, where flooring would give -43.
        QTest::newRow("negative real toward zero") << QByteArray("-42.9") << std::optional<qint64>(-42);
        // The value is clamped before conversion matters: casting a double outside the 64-bit
        // range to an integer is undefined in C++.
        QTest::newRow("huge real saturates") << QByteArray("1e300") << std::optional<qint64>(std::numeric_limits<qint64>::max());
        QTest::newRow("numeric text") << QByteArray("\"42\"") << std::optional<qint64>(42);
        QTest::newRow("signed text") << QByteArray("\"-42\"") << std::optional<qint64>(-42);
        QTest::newRow("text with blanks") << QByteArray("\" 42 \"") << std::optional<qint64>(42);
        // A fraction is dropped only from a JSON number. Text must be a whole integer, so "42.5"
        // gives nothing.
        QTest::newRow("real text") << QByteArray("\"42.5\"") << none;
        QTest::newRow("hex text") << QByteArray("\"0x10\"") << none;
        QTest::newRow("empty text") << QByteArray("\"\"") << none;
        QTest::newRow("sign only") << QByteArray("\"-\"") << none;
        // One more than the largest 64-bit value. Text out of range is refused, whereas the number
        // 1e300 above saturates.
        QTest::newRow("text beyond 64 bits") << QByteArray("\"9223372036854775808\"") << none;
        // The lowest value has no positive counterpart in 64 bits, so parsing the digits first and
        // negating afterwards would overflow.
        QTest::newRow("most negative text") << QByteArray("\"-9223372036854775808\"") << std::optional<qint64>(std::numeric_limits<qint64>::min());
        // Digits from other scripts are refused, although they are digits in Unicode.
        QTest::newRow("Arabic-Indic digits") << QByteArray("\"\u0664\u0662\"") << none;
        QTest::newRow("true") << QByteArray("true") << none;
        QTest::newRow("null") << QByteArray("null") << none;
        QTest::newRow("object") << QByteArray("{}") << none;
    }
    void integer()
    {
        QFETCH(QByteArray, json);
        QFETCH(std::optional<qint64>, expected);
        QCOMPARE(JsonRead::integer(val(json)), expected);
    }

    // Each value is read under both rules. The strict one accepts true and the number 1 here; the
    // lenient one also accepts 2 and the texts "1", "true" and "YES".
    void flags_data()
    {
        QTest::addColumn<QByteArray>("json");
        QTest::addColumn<bool>("strict");
        QTest::addColumn<bool>("lenient");
        QTest::newRow("true") << QByteArray("true") << true << true;
        QTest::newRow("false") << QByteArray("false") << false << false;
        QTest::newRow("1") << QByteArray("1") << true << true;
        QTest::newRow("2") << QByteArray("2") << false << true;
        QTest::newRow("0") << QByteArray("0") << false << false;
        QTest::newRow("text 1") << QByteArray("\"1\"") << false << true;
        QTest::newRow("text true") << QByteArray("\"true\"") << false << true;
        QTest::newRow("text yes") << QByteArray("\"YES\"") << false << true;
        QTest::newRow("text no") << QByteArray("\"no\"") << false << false;
        QTest::newRow("null") << QByteArray("null") << false << false;
        // A list is not a flag, even when it holds true.
        QTest::newRow("list") << QByteArray("[true]") << false << false;
    }
    void flags()
    {
        QFETCH(QByteArray, json);
        QFETCH(bool, strict);
        QFETCH(bool, lenient);
        QCOMPARE(JsonRead::strictBool(val(json)), strict);
        QCOMPARE(JsonRead::lenientBool(val(json)), lenient);
    }

    void firstPresent()
    {
        const QJsonObject o = QJsonDocument::fromJson(R"({"a":null,"b":0,"c":1})").object();
        // A null member counts as absent, so "a" is passed over, while the 0 in "b" is a real
        // value and is returned.
        QCOMPARE(JsonRead::firstPresent(o, {QLatin1StringView("a"), QLatin1StringView("b")}), QJsonValue(0));
        QCOMPARE(JsonRead::firstPresent(o, {QLatin1StringView("x"), QLatin1StringView("c")}), QJsonValue(1));
        // When no name has a value the answer is undefined, even though "a" exists as null.
        QVERIFY(JsonRead::firstPresent(o, {QLatin1StringView("a"), QLatin1StringView("x")}).isUndefined());
    }

    void isoDateTime_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("valid");
        QTest::addColumn<bool>("utc");
        QTest::addColumn<QDateTime>("expected");
        // Expected local times are built in the zone of the machine, so the rows hold wherever the
        // tests run.
        const auto local = [](int y, int mo, int d, int h = 0, int mi = 0, int s = 0, int ms = 0) {
            return QDateTime(QDate(y, mo, d), QTime(h, mi, s, ms), Qt::LocalTime);
        };
        const auto utc = [](int y, int mo, int d, int h = 0, int mi = 0, int s = 0, int ms = 0) {
            return QDateTime(QDate(y, mo, d), QTime(h, mi, s, ms), Qt::UTC);
        };
        QTest::newRow("space separated, local") << u"2024-05-01 10:00:00"_qs << true << false << local(2024, 5, 1, 10);
        QTest::newRow("T separated, local") << u"2024-05-01T10:20:30"_qs << true << false << local(2024, 5, 1, 10, 20, 30);
        QTest::newRow("date only") << u"2024-05-01"_qs << true << false << local(2024, 5, 1);
        QTest::newRow("compact") << u"20240501T102030"_qs << true << false << local(2024, 5, 1, 10, 20, 30);
        QTest::newRow("hours and minutes") << u"2024-05-01T10:20"_qs << true << false << local(2024, 5, 1, 10, 20);
        // Only milliseconds are kept: .123456 gives 123.
        QTest::newRow("fraction to milliseconds") << u"2024-05-01T10:00:00.123456"_qs << true << false << local(2024, 5, 1, 10, 0, 0, 123);
        // The digits are a decimal fraction, so ",5" means 500 ms and not 5 ms.
        QTest::newRow("comma fraction") << u"2024-05-01T10:00:00,5"_qs << true << false << local(2024, 5, 1, 10, 0, 0, 500);
        QTest::newRow("Z") << u"2024-05-01T10:00:00Z"_qs << true << true << utc(2024, 5, 1, 10);
        // The offset is subtracted to reach UTC: 10:00 at +03:00 is 07:00. The negative offset in
        // the next row moves the time forward to 11:30.
        QTest::newRow("offset") << u"2024-05-01T10:00:00+03:00"_qs << true << true << utc(2024, 5, 1, 7);
        QTest::newRow("offset without colon") << u"2024-05-01T10:00:00-0130"_qs << true << true << utc(2024, 5, 1, 11, 30);
        QTest::newRow("offset hours only") << u"2024-05-01T10:00:00+02"_qs << true << true << utc(2024, 5, 1, 8);
        // Out-of-range fields carry over instead of failing: month 13 of 2024 is January 2025.
        QTest::newRow("month rolls over") << u"2024-13-01"_qs << true << false << local(2025, 1, 1);
        // February 2024 has 29 days, so day 30 becomes 1 March.
        QTest::newRow("day rolls over") << u"2024-02-30"_qs << true << false << local(2024, 3, 1);
        QTest::newRow("garbage") << u"ontem"_qs << false << false << QDateTime();
        QTest::newRow("empty") << QString() << false << false << QDateTime();
        // The whole text must match; a valid date followed by anything else is refused.
        QTest::newRow("trailing text") << u"2024-05-01T10:00:00 x"_qs << false << false << QDateTime();
        QTest::newRow("bad separator") << u"2024/05/01"_qs << false << false << QDateTime();
        QTest::newRow("single-digit month") << u"2024-5-01"_qs << false << false << QDateTime();
        QTest::newRow("dangling colon") << u"2024-05-01T10:"_qs << false << false << QDateTime();
    }
    void isoDateTime()
    {
        QFETCH(QString, text);
        QFETCH(bool, valid);
        QFETCH(bool, utc);
        QFETCH(QDateTime, expected);
        const std::optional<QDateTime> parsed = parseIsoDateTime(text);
        QCOMPARE(parsed.has_value(), valid);
        // Refused texts stop here, because the checks below dereference the parsed value.
        if (!valid)
            return;
        QCOMPARE(parsed->timeSpec() == Qt::UTC, utc);
        // This compares instants only, so whether the result is in UTC needs its own check above.
        QCOMPARE(parsed->toMSecsSinceEpoch(), expected.toMSecsSinceEpoch());
    }

    // The writer of objects in order: the members as given, names and texts escaped, a
    // nested object in its own order, a plain object value as QJsonObject writes it.
    void orderedObjects_data()
    {
        QTest::addColumn<QByteArray>("written");
        QTest::addColumn<QByteArray>("expected");
        QTest::newRow("empty") << orderedJsonObject({}) << QByteArray("{}");
        QTest::newRow("order kept, text escaped")
            << orderedJsonObject({{"company_id", 7}, {"label", "a\"b"}, {"expires_in_days", 90}})
            << QByteArray("{\"company_id\":7,\"label\":\"a\\\"b\",\"expires_in_days\":90}");
        // Names are escaped like texts, and "z" stays ahead of "a" because members are not sorted.
        QTest::newRow("escaped name, null, list")
            << orderedJsonObject({{"z\n", QJsonValue()}, {"a", QJsonArray{1, "x"}}}) << QByteArray("{\"z\\n\":null,\"a\":[1,\"x\"]}");
        QTest::newRow("nested in order")
            << orderedJsonObject({{"b", true}, {"inner", OrderedJsonMembers{{"y", 1}, {"x", 2}}}})
            << QByteArray(R"({"b":true,"inner":{"y":1,"x":2}})");
        // QJsonObject sorts its keys when it is built, so the order y, x is already lost before
        // the writer sees it.
        QTest::newRow("a plain object value sorted")
            << orderedJsonObject({{"inner", QJsonObject{{"y", 1}, {"x", 2}}}}) << QByteArray(R"({"inner":{"x":2,"y":1}})");
    }
    void orderedObjects()
    {
        QFETCH(QByteArray, written);
        QFETCH(QByteArray, expected);
        QCOMPARE(written, expected);
    }
};

KOVA_TEST_APPLESS_MAIN(TextAndJsonReadersTest)
#include "tst_text_and_json_readers.moc"
