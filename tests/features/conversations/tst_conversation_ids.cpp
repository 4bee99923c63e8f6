/*
 * Pins down two string hashes that turn a username or a nonce into a numeric id. Data tables fix
 * exact results for each, and further slots check how units wider than one byte are fed in. For
 * text whose units fit in a byte the two share one 31-bit value h: the first id is h itself and
 * the second is -h - 1, so their ranges cannot overlap.
 */
#include "core/conversation/dm_conversation_id.h"
#include "features/chat/data/temp_id_for_nonce.h"
#include "support/harness/test_main.h"

#include <QTest>

class ConversationIdsTest : public QObject {
    Q_OBJECT

private slots:
    void dmConversationId_data()
    {
        QTest::addColumn<QString>("username");
        QTest::addColumn<qint64>("expected");
        QTest::newRow("abc") << u"abc"_qs << qint64(440920331);
        QTest::newRow("empty: the offset basis, masked") << QString() << qint64(18652613);
        QTest::newRow("one letter, top bit masked off") << u"a"_qs << qint64(1678518572);
        QTest::newRow("case matters") << u"Ana"_qs << qint64(1991636261);
        QTest::newRow("lower case") << u"ana"_qs << qint64(338283141);
        QTest::newRow("blanks are hashed, not trimmed") << u" ana "_qs << qint64(804629957);
        QTest::newRow("units up to 255 feed one byte") << u"joão"_qs << qint64(1229346688);
        QTest::newRow("unit above 255 feeds two bytes") << u"Ωmega"_qs << qint64(1207947059);
        QTest::newRow("euro sign") << u"€"_qs << qint64(143838321);
        QTest::newRow("surrogate pair: two units") << u"😀"_qs << qint64(860495274);
        QTest::newRow("underscore and digits") << u"user_01"_qs << qint64(839663484);
    }
    void dmConversationId()
    {
        QFETCH(QString, username);
        QFETCH(qint64, expected);
        // This slot has the same name as the free function, so the leading :: is needed. Without
        // it, lookup stops at the member, which takes no arguments.
        QCOMPARE(::dmConversationId(username), expected);
        QVERIFY(expected >= 0 && expected <= 0x7FFFFFFF);
    }

    void dmConversationIdFeedsLowByteFirst()
    {
        // U+0100 contributes 0x00 then 0x01: the same bytes as the two units 0, 1.
        const QString wide(QChar(char16_t(0x0100)));
        const QString lowThenHigh = QString(QChar(char16_t(0))) + QChar(char16_t(1));
        const QString highThenLow = QString(QChar(char16_t(1))) + QChar(char16_t(0));
        QCOMPARE(::dmConversationId(wide), ::dmConversationId(lowThenHigh));
        QVERIFY(::dmConversationId(wide) != ::dmConversationId(highThenLow));
    }

    void tempIdForNonce_data()
    {
        QTest::addColumn<QString>("nonce");
        QTest::addColumn<qint64>("expected");
        // For abc the other table holds 440920331, and -440920331 - 1 = -440920332. The extra 1
        // keeps a hash of 0 from giving the id 0.
        QTest::newRow("abc") << u"abc"_qs << qint64(-440920332);
        QTest::newRow("empty") << QString() << qint64(-18652614);
        QTest::newRow("ascii nonce") << u"user_01"_qs << qint64(-839663485);
        QTest::newRow("only the low byte of a wide unit") << u"Ωmega"_qs << qint64(-1398038179);
        QTest::newRow("euro sign: low byte only") << u"€"_qs << qint64(-688639052);
    }
    void tempIdForNonce()
    {
        QFETCH(QString, nonce);
        QFETCH(qint64, expected);
        QCOMPARE(::tempIdForNonce(nonce), expected);
        // A hash of 0 gives -1 and a hash of 0x7FFFFFFF gives -2147483648, the two ends of this
        // range.
        QVERIFY(expected <= -1 && expected >= -2147483648LL);
    }

    void tempIdIgnoresHighBytes()
    {
        // The euro sign is U+20AC. Its 0x20 is dropped, so it hashes like the single unit 0x00AC.
        QCOMPARE(::tempIdForNonce(u"€"_qs), ::tempIdForNonce(QString(QChar(char16_t(0xAC)))));
        QVERIFY(::tempIdForNonce(u"Ωmega"_qs) != -::dmConversationId(u"Ωmega"_qs) - 1);
    }

    void tempIdsStayBelowZeroOverManyNonces()
    {
        for (int i = 0; i < 2000; ++i) {
            // The factor varies the length: 1999 is 7cf in hex and is repeated five times, giving
            // 15 characters.
            const QString nonce = QString::number(i, 16).repeated(1 + i % 5);
            QVERIFY(::tempIdForNonce(nonce) <= -1);
            QVERIFY(::dmConversationId(nonce) >= 0);
        }
    }
};

KOVA_TEST_APPLESS_MAIN(ConversationIdsTest)
#include "tst_conversation_ids.moc"
