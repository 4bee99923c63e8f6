/*
 * Checks a writer that turns UTF-8 into QStrings which share one memory block when they are short.
 * The reference is QString::fromUtf8: whatever the bytes, valid or not, the packed text must equal
 * its result. Further tests cover what sharing adds: texts that start in the middle of a block, a
 * move to a new block, writes that must not reach a neighbour, and blocks that must live as long
 * as one text uses them.
 */
#include "core/text/packed_texts.h"
#include "support/harness/test_main.h"

#include <QRandomGenerator>
#include <QTest>

#include <vector>

namespace {

// Compares the allocation headers, not the characters. Two texts at different offsets in one block
// have different data pointers but the same header.
bool sameBlock(const QString& a, const QString& b) { return a.data_ptr().d == b.data_ptr().d; }

// Ends with the '\0' Qt expects after a text's last code unit.
bool terminated(const QString& text) { return text.utf16()[text.size()] == u'\0'; }

} // namespace

class PackedTextsTest : public QObject {
    Q_OBJECT

private slots:
    void sameTextAsFromUtf8_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::newRow("one letter") << QByteArray("a");
        QTest::newRow("plain") << QByteArray("Mensagem 12: combinado, nos vemos amanha");
        QTest::newRow("accented") << QByteArray("n\xc3\xbamero, amanh\xc3\xa3 \xc3\xa0s dez");
        QTest::newRow("emoji") << QByteArray("ok \xf0\x9f\x98\x80\xf0\x9f\x91\x8d");
        QTest::newRow("leading byte order mark") << QByteArray("\xef\xbb\xbfhello");
        QTest::newRow("only a byte order mark") << QByteArray("\xef\xbb\xbf");
        // The length is given because the constructor would otherwise stop at the nul and keep
        // only "a".
        QTest::newRow("nul inside") << QByteArray("a\0b", 3);
        QTest::newRow("lone continuation byte") << QByteArray("a\x80z");
        QTest::newRow("invalid lead byte") << QByteArray("\xff\xfe text");
        QTest::newRow("cut short at the end") << QByteArray("abc\xe2\x82");
        QTest::newRow("cut short in the middle") << QByteArray("a\xe2\x82z");
        // C0 AF spells U+002F, the slash, in two bytes although one is enough; UTF-8 forbids such
        // long forms.
        QTest::newRow("overlong slash") << QByteArray("\xc0\xaf");
        // ED A0 80 would be U+D800, a surrogate, which UTF-8 may not encode.
        QTest::newRow("encoded surrogate") << QByteArray("\xed\xa0\x80x");
        // F4 90 80 80 would be U+110000, one past U+10FFFF, the last code point, which the next
        // row uses.
        QTest::newRow("beyond the last code point") << QByteArray("\xf4\x90\x80\x80");
        QTest::newRow("the last code point") << QByteArray("\xf4\x8f\xbf\xbf");
        // The lowest and highest values by length: U+007F, then U+0080 and U+07FF in two bytes,
        // U+0800 and U+FFFF in three, and U+10000 as the first in four.
        QTest::newRow("the edges of each length") << QByteArray("\x7f\xc2\x80\xdf\xbf\xe0\xa0\x80\xef\xbf\xbf\xf0\x90\x80\x80");
        // U+D7FF and U+E000, the valid neighbours of the surrogate range.
        QTest::newRow("just below and above the surrogates") << QByteArray("\xed\x9f\xbf\xee\x80\x80");
        QTest::newRow("noncharacters") << QByteArray("\xef\xbf\xbe\xef\xb7\x90\xf4\x8f\xbf\xbe");
        // U+07FF in three bytes, where two are enough; the next row does the same with U+FFFF in
        // four.
        QTest::newRow("overlong of three bytes") << QByteArray("\xe0\x9f\xbf");
        QTest::newRow("overlong of four bytes") << QByteArray("\xf0\x8f\xbf\xbf");
        QTest::newRow("lead bytes past four") << QByteArray("\xf5\x80\x80\x80 \xf8\x88\x80\x80\x80");
        QTest::newRow("byte order mark later") << QByteArray("a\xef\xbb\xbf");
        QTest::newRow("ascii runs around accents") << QByteArray("Mensagem n\xc3\xbamero 41: combinado, nos vemos amanh\xc3\xa3 \xc3\xa0s dez na entrada.");
        // Fifteen ASCII bytes put the two-byte é across the sixteen-byte mark. The literal is
        // split because the f that follows is a hex digit and would be read as part of the escape.
        QTest::newRow("accent at the sixteenth byte") << QByteArray("0123456789abcde\xc3\xa9" "fghijklmnopqrstu");
        // Fourteen ASCII bytes come first, so the emoji takes bytes fifteen to eighteen and
        // crosses the mark in its middle.
        QTest::newRow("four bytes across sixteen") << QByteArray("0123456789abcd\xf0\x9f\x98\x80xyz0123456789");
        QTest::newRow("longest packed") << QByteArray(PackedTexts::kLongestPacked, 'x');
        // Each é is two bytes but one UTF-16 unit, so the text needs only half as many units as it
        // has bytes.
        QTest::newRow("longest packed, accented") << QByteArray("\xc3\xa9").repeated(PackedTexts::kLongestPacked / 2);
        QTest::newRow("one byte longer than packed") << QByteArray(PackedTexts::kLongestPacked + 1, 'y');
        QTest::newRow("long") << QByteArray(100'000, 'z');
    }
    void sameTextAsFromUtf8()
    {
        QFETCH(QByteArray, bytes);
        PackedTexts texts;
        texts.fromUtf8("before", 6); // the text does not start its block
        const QString text = texts.fromUtf8(bytes.constData(), bytes.size());
        const QString expected = QString::fromUtf8(bytes);
        QCOMPARE(text, expected);
        QCOMPARE(text.size(), expected.size());
        // The row with only a byte order mark gives an empty text, and equality would not tell
        // that from a null one.
        QVERIFY(!text.isNull());
        QVERIFY(terminated(text));
    }

    void emptyAndNullTextsAsFromUtf8()
    {
        PackedTexts texts;
        const char empty[] = "";
        // Zero length is compared with Qt's own answer for an empty and for a null pointer,
        // because Qt treats the two differently.
        QCOMPARE(texts.fromUtf8(empty, 0).isNull(), QString::fromUtf8(empty, 0).isNull());
        QVERIFY(texts.fromUtf8(empty, 0).isEmpty());
        QCOMPARE(texts.fromUtf8(nullptr, 0).isNull(), QString::fromUtf8(nullptr, 0).isNull());
    }

    // Bytes of every kind, most of them not valid UTF-8, one after another through one
    // writer: each text is fromUtf8's, whatever came before it in the block.
    void randomBytesReadLikeFromUtf8()
    {
        // A fixed seed gives the same bytes in each run, so a failure can be repeated.
        QRandomGenerator random(20261217);
        PackedTexts texts;
        std::vector<std::pair<QByteArray, QString>> made;
        for (int i = 0; i < 5000; ++i) {
            // bounded() excludes its limit, so lengths run from 0 to kLongestPacked + 7 and cover
            // empty, packed and long texts.
            QByteArray bytes(random.bounded(PackedTexts::kLongestPacked + 8), Qt::Uninitialized);
            // About one text in three is pure ASCII; the others draw from all 256 byte values.
            const bool ascii = random.bounded(3) == 0;
            for (char& b : bytes)
                b = char(random.bounded(ascii ? 0x80 : 0x100));
            made.emplace_back(bytes, texts.fromUtf8(bytes.constData(), bytes.size()));
        }
        // Compared only after all 5000 texts exist, so a text that was overwritten by a later one
        // is found as well.
        for (const auto& [bytes, text] : made) {
            QCOMPARE(text, QString::fromUtf8(bytes));
            QVERIFY(terminated(text));
        }
    }

    void shortTextsShareBlocksAndLongOnesDoNot()
    {
        PackedTexts texts;
        const QString a = texts.fromUtf8("first text", 10);
        const QString b = texts.fromUtf8("second text", 11);
        QVERIFY(sameBlock(a, b));
        QCOMPARE(a, QStringLiteral("first text"));
        QCOMPARE(b, QStringLiteral("second text"));
        const QByteArray longBytes(PackedTexts::kLongestPacked + 1, 'l');
        const QString longText = texts.fromUtf8(longBytes.constData(), longBytes.size());
        QVERIFY(!sameBlock(longText, a));
        // Not shared means that the long text is the only owner of its memory; the writer keeps no
        // hold on it.
        QVERIFY(!longText.data_ptr().isShared());

        // A block holds at most its size: the texts go on into a new one.
        const QByteArray bytes(PackedTexts::kLongestPacked, 'f');
        QList<QString> filling;
        // Each text takes its length plus one unit for the terminator. These texts alone add up to
        // at least kBlockUnits, and "first text" and "second text" have already used 11 + 12 = 23
        // units, so the last one cannot fit in the first block.
        for (qsizetype used = 0; used < PackedTexts::kBlockUnits; used += bytes.size() + 1)
            filling.append(texts.fromUtf8(bytes.constData(), bytes.size()));
        QVERIFY(!sameBlock(filling.first(), filling.last()));
        for (const QString& text : filling) {
            QCOMPARE(text, QString::fromLatin1(bytes));
            QVERIFY(terminated(text));
        }
    }

    // Writing to a text copies it: its neighbours in the block stay as they were, also once
    // the writer has moved on and the other texts are gone.
    void writingToATextLeavesTheOthers()
    {
        auto texts = std::make_unique<PackedTexts>();
        QString first = texts->fromUtf8("alpha", 5);
        QString second = texts->fromUtf8("beta", 4);
        QString third = texts->fromUtf8("gamma", 5);
        // The block has several owners, so appending first moves this text to memory of its own.
        // Growing in place would run over "beta", which lies right behind it.
        first.append(QStringLiteral(" and more text than the gap"));
        // The first write detaches the text, and the write through data() then lands in that
        // private copy.
        second[0] = u'B';
        second.data()[1] = u'E';
        QCOMPARE(first, QStringLiteral("alpha and more text than the gap"));
        QCOMPARE(second, QStringLiteral("BEta"));
        QCOMPARE(third, QStringLiteral("gamma"));
        QVERIFY(terminated(third));

        // The last text over its block, on its own: it may grow in place.
        QString last = texts->fromUtf8("delta", 5);
        // The writer gives up its hold on the block, and the next line removes the last neighbour.
        // `first` and `second` got their own memory when they were written to, so `last` is now
        // the only owner.
        texts.reset();
        third = QString();
        last.append(QStringLiteral(" grows"));
        // Asks for an allocation that fits a text which did not begin at the start of its block.
        last.squeeze();
        QCOMPARE(last, QStringLiteral("delta grows"));
        QCOMPARE(second, QStringLiteral("BEta"));
    }

    // A text outlives the writer and the texts made before it (a fault here is a use after
    // free, which the sanitizer builds report).
    void aTextOutlivesItsWriterAndNeighbours()
    {
        QString kept;
        {
            PackedTexts texts;
            QList<QString> others;
            for (int i = 0; i < 50; ++i)
                others.append(texts.fromUtf8("neighbour", 9));
            kept = texts.fromUtf8("the kept one", 12);
        }
        QCOMPARE(kept, QStringLiteral("the kept one"));
        QVERIFY(terminated(kept));
    }
};

KOVA_TEST_APPLESS_MAIN(PackedTextsTest)
#include "tst_packed_texts.moc"
