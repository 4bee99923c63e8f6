/*
 * Each row sets one text on a fresh MessageTextSegments and checks the code flag, both lists and
 * the change signal. The lists hold QVariantMaps, which the test flattens to strings such as
 * "code(py):..." so that kind, language and text are compared together. The rows show that
 * segments cover plain prose too, while pieces are filled only when the text holds code.
 */
#include "screens/chat/message_text_segments.h"
#include "support/harness/test_main.h"

#include <QSignalSpy>
#include <QStringList>
#include <QTest>

// What a text body binds to: whether the message holds code, its segments, and the pieces a
// text with code shows (prose trimmed).
class TestMessageTextSegments : public QObject {
    Q_OBJECT
private slots:
    void segmentsOfText_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("hasCode");
        QTest::addColumn<QStringList>("segments");
        QTest::addColumn<QStringList>("pieces");
        // A new object already holds the empty text, so setting it changes nothing and must not
        // signal.
        QTest::newRow("empty") << "" << false << QStringList{} << QStringList{};
        QTest::newRow("prose is one text segment") << "oi *você*" << false << QStringList{"text:oi *você*"}
                                                   << QStringList{};
        QTest::newRow("unclosed fence stays text") << "```\nSELECT a FROM b" << false
                                                   << QStringList{"text:```\nSELECT a FROM b"} << QStringList{};
        // Trimming touches prose only: "veja\n" becomes "veja", while the code keeps its closing
        // line break.
        QTest::newRow("fenced code between text") << "veja\n```py\nx = 1\n```" << true
                                                  << QStringList{"text:veja\n", "code(py):x = 1\n"}
                                                  << QStringList{"text:veja", "code(py):x = 1\n"};
        QTest::newRow("unfenced sql") << "SELECT a FROM b" << true << QStringList{"code(sql):SELECT a FROM b"}
                                      << QStringList{"code(sql):SELECT a FROM b"};
        // QStringLiteral keeps the embedded NUL because it knows its length; a plain char literal
        // converted to QString would stop after "a".
        QTest::newRow("NUL dropped before cutting") << QStringLiteral("a\u0000b") << false << QStringList{"text:ab"}
                                                    << QStringList{};
    }
    void segmentsOfText()
    {
        QFETCH(QString, text);
        QFETCH(bool, hasCode);
        QFETCH(QStringList, segments);
        QFETCH(QStringList, pieces);
        MessageTextSegments cut;
        // The spy must exist before setText, or the one signal would be missed.
        QSignalSpy changed(&cut, &MessageTextSegments::changed);
        cut.setText(text);
        QCOMPARE(cut.hasCode(), hasCode);
        const auto described = [](const QVariantList& list) {
            QStringList shown;
            for (const QVariant& item : list) {
                const QVariantMap segment = item.toMap();
                // lang is read only for code, so a language set on a prose segment would go
                // unnoticed here.
                shown << (segment.value(QStringLiteral("isCode")).toBool()
                              ? QStringLiteral("code(%1):").arg(segment.value(QStringLiteral("lang")).toString())
                              : QStringLiteral("text:")) +
                             segment.value(QStringLiteral("text")).toString();
            }
            return shown;
        };
        QCOMPARE(described(cut.segments()), segments);
        QCOMPARE(described(cut.pieces()), pieces);
        QCOMPARE(changed.count(), text.isEmpty() ? 0 : 1);
    }
};

KOVA_TEST_APPLESS_MAIN(TestMessageTextSegments)
#include "tst_message_text_segments.moc"
