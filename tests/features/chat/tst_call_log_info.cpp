/*
 * Checks how a call-log chat line is parsed and worded, and what text the other system lines
 * yield. A slot whose name ends in _data fills a table, and Qt Test runs the slot of the same name
 * once for each row, so a new case is a new row. The parsing table calls tryParseText directly
 * because it also holds bodies that must be refused. The wording tests build their value through a
 * helper that adds the line prefix and stops the run when the JSON is not accepted.
 */
#include "features/chat/domain/call_log_info.h"
#include "features/chat/domain/system_event_line.h"
#include "support/harness/test_main.h"
#include "support/harness/test_metatypes.h"

#include <QTest>


namespace {

// Takes only the JSON part, so rows stay short. It returns a value, which rules out QVERIFY here:
// that macro leaves the function with a plain return.
CallLogInfo parse(const QString& json)
{
    const std::optional<CallLogInfo> info = CallLogInfo::tryParseText(u"__SYS:call_log|"_qs + json);
    // A mistake in a row's JSON ends the process here with the text that caused it; going on would
    // dereference an empty optional.
    if (!info)
        qFatal("call-log line did not parse: %s", qPrintable(json));
    return *info;
}

} // namespace

class CallLogInfoTest : public QObject {
    Q_OBJECT

private slots:
    void tryParseText_data()
    {
        QTest::addColumn<QString>("body");
        QTest::addColumn<bool>("parses");
        QTest::addColumn<bool>("isVideo");
        QTest::addColumn<QString>("est");
        QTest::addColumn<qint64>("dur");
        QTest::addColumn<QString>("ini");
        QTest::addColumn<bool>("isGroup");
        const QString p = u"__SYS:call_log|"_qs;
        // The streamed values follow the order of the columns above: body, parses, isVideo, est,
        // dur, ini, isGroup.
        QTest::newRow("full line") << p + uR"({"modo":"video","est":"encerrada","dur":42,"ini":"ana","tipo":"grupo"})"_qs
                                   << true << true << u"encerrada"_qs << qint64(42) << u"ana"_qs << true;
        // Every key is optional: without them the line still parses, as an audio call in a direct
        // chat with duration 0.
        QTest::newRow("empty object: audio, dm") << p + u"{}"_qs << true << false << QString() << qint64(0) << QString() << false;
        QTest::newRow("dur as text") << p + uR"({"dur":"75"})"_qs << true << false << QString() << qint64(75) << QString() << false;
        // A fractional number is not rounded: 42.5 gives 0, not 42, while the text "75" in the row
        // above does become 75.
        QTest::newRow("dur real") << p + uR"({"dur":42.5})"_qs << true << false << QString() << qint64(0) << QString() << false;
        QTest::newRow("dur non-numeric") << p + uR"({"dur":"x"})"_qs << true << false << QString() << qint64(0) << QString() << false;
        // The numbers 5 and 12 come out as the texts "5" and "12". The boolean in modo does not
        // amount to the word "video", so the call stays audio.
        QTest::newRow("values of other types through their text")
            << p + uR"({"modo":true,"est":5,"ini":12,"tipo":"dm"})"_qs << true << false << u"5"_qs << qint64(0) << u"12"_qs << false;
        QTest::newRow("modo other word is audio") << p + uR"({"modo":"VIDEO"})"_qs << true << false << QString() << qint64(0) << QString() << false;
        QTest::newRow("non-ASCII caller") << p + uR"({"ini":"joão","est":"perdida"})"_qs << true << false << u"perdida"_qs << qint64(0) << u"joão"_qs << false;
        // From here on the body is refused. The columns after "parses" hold fillers that the test
        // does not read for these rows.
        QTest::newRow("broken json") << p + u"{\"est\":"_qs << false << false << QString() << qint64(0) << QString() << false;
        QTest::newRow("array") << p + u"[1]"_qs << false << false << QString() << qint64(0) << QString() << false;
        QTest::newRow("nothing after the prefix") << p << false << false << QString() << qint64(0) << QString() << false;
        // All that follows the prefix must be one JSON object; a valid object with something after
        // it is refused as a whole.
        QTest::newRow("trailing garbage") << p + u"{} x"_qs << false << false << QString() << qint64(0) << QString() << false;
        // The prefix counts only at the very start, so a user quoting such a line in a message
        // does not produce a call entry.
        QTest::newRow("prefix later in the body") << u"x"_qs + p + u"{}"_qs << false << false << QString() << qint64(0) << QString() << false;
        QTest::newRow("plain text") << u"olá"_qs << false << false << QString() << qint64(0) << QString() << false;
    }
    void tryParseText()
    {
        QFETCH(QString, body);
        QFETCH(bool, parses);
        const std::optional<CallLogInfo> info = CallLogInfo::tryParseText(body);
        QCOMPARE(info.has_value(), parses);
        // An empty optional has no fields to compare, so refused bodies end here.
        if (!parses)
            return;
        QTEST(info->isVideo, "isVideo");
        QTEST(info->est, "est");
        QTEST(info->dur, "dur");
        QTEST(info->ini, "ini");
        QTEST(info->isGroup, "isGroup");
    }

    void formatDuracao_data()
    {
        QTest::addColumn<qint64>("seconds");
        QTest::addColumn<QString>("expected");
        // Durations below zero are shown like zero, without a minus sign.
        QTest::newRow("negative") << qint64(-3) << u"0s"_qs;
        QTest::newRow("zero") << qint64(0) << u"0s"_qs;
        QTest::newRow("one") << qint64(1) << u"1s"_qs;
        QTest::newRow("42") << qint64(42) << u"42s"_qs;
        QTest::newRow("59") << qint64(59) << u"59s"_qs;
        // From 60 seconds on the form changes to minutes and two-digit seconds: 75 is 1 * 60 + 15,
        // hence 1:15.
        QTest::newRow("60") << qint64(60) << u"1:00"_qs;
        QTest::newRow("75") << qint64(75) << u"1:15"_qs;
        // Minutes run on past 59 because there is no hours part: 3600 / 60 = 60, and 3661 = 61 *
        // 60 + 1 gives 61:01 with the seconds padded.
        QTest::newRow("3600: no hours") << qint64(3600) << u"60:00"_qs;
        QTest::newRow("3661") << qint64(3661) << u"61:01"_qs;
    }
    void formatDuracao()
    {
        QFETCH(qint64, seconds);
        QFETCH(QString, expected);
        QCOMPARE(CallLogInfo::formatDuracao(seconds), expected);
    }

    void previewAndSubtitle_data()
    {
        QTest::addColumn<QString>("json");
        QTest::addColumn<QString>("me");
        QTest::addColumn<QString>("preview");
        QTest::addColumn<QString>("subtitle");
        QTest::addColumn<bool>("missed");
        // Both openings end with the separator and a blank, so a preview is this text followed
        // directly by the state.
        const QString voice = u"📞 Ligação de voz · "_qs;
        const QString video = u"📹 Chamada de vídeo · "_qs;
        // With no duration to show, the two texts differ in case: the preview has its own
        // capitalised word, the subtitle the state as it came.
        QTest::newRow("ended without duration") << uR"({"est":"encerrada","dur":0})"_qs << u"ana"_qs
                                                << voice + u"Encerrada"_qs << u"encerrada"_qs << false;
        QTest::newRow("ended, duration as text") << uR"({"est":"encerrada","dur":"75","modo":"video"})"_qs << u"ana"_qs
                                                 << video + u"1:15"_qs << u"1:15"_qs << false;
        QTest::newRow("ended, 42 s") << uR"({"est":"encerrada","dur":42})"_qs << u"ana"_qs << voice + u"42s"_qs << u"42s"_qs << false;
        // Who called changes the subtitle only. The preview takes no user name and reads the same
        // in this row and the next.
        QTest::newRow("missed, I called") << uR"({"est":"perdida","ini":"ana"})"_qs << u"ana"_qs
                                          << voice + u"Perdida"_qs << u"Não atendida"_qs << true;
        QTest::newRow("missed, they called") << uR"({"est":"perdida","ini":"bob"})"_qs << u"ana"_qs
                                             << voice + u"Perdida"_qs << u"Perdida"_qs << true;
        // Names are compared with case, so "Ana" is not the user "ana" and the call reads as an
        // incoming one.
        QTest::newRow("missed, caller differs in case") << uR"({"est":"perdida","ini":"Ana"})"_qs << u"ana"_qs
                                                        << voice + u"Perdida"_qs << u"Perdida"_qs << true;
        // Caller and user are both empty here and so equal, yet the call must not be taken for the
        // user's own.
        QTest::newRow("missed, no caller, no user") << uR"({"est":"perdida"})"_qs << QString()
                                                    << voice + u"Perdida"_qs << u"Perdida"_qs << true;
        // A declined call counts as missed as well, unlike the cancelled ones below.
        QTest::newRow("declined") << uR"({"est":"rejeitada"})"_qs << u"ana"_qs << voice + u"Recusada"_qs << u"Recusada"_qs << true;
        QTest::newRow("cancelled, group") << uR"({"est":"cancelada","tipo":"grupo","modo":"video"})"_qs << u"ana"_qs
                                          << video + u"Cancelada no grupo"_qs << u"Cancelada no grupo"_qs << false;
        QTest::newRow("cancelled, direct") << uR"({"est":"cancelada"})"_qs << u"ana"_qs
                                           << voice + u"Cancelada"_qs << u"Cancelada"_qs << false;
        // A state without wording of its own is passed through as it is, so a new word from the
        // server still shows something.
        QTest::newRow("other word unchanged") << uR"({"est":"ocupada"})"_qs << u"ana"_qs << voice + u"ocupada"_qs << u"ocupada"_qs << false;
        QTest::newRow("no state") << u"{}"_qs << u"ana"_qs << voice << QString() << false;
    }
    void previewAndSubtitle()
    {
        QFETCH(QString, json);
        QFETCH(QString, me);
        const CallLogInfo info = parse(json);
        QTEST(info.preview(), "preview");
        QTEST(info.subtitle(me), "subtitle");
        QTEST(info.missed(), "missed");
    }

    void previewCharacters()
    {
        // Icons are single code points, the separator is blank, U+00B7, blank.
        const QString p = parse(u"{}"_qs).preview();
        // QString counts UTF-16 units: the icon lies above U+FFFF and takes two, the blank is the
        // third. A variation selector after the icon would push the blank out of these three.
        QCOMPARE(p.left(3), QString::fromUcs4(U"\U0001F4DE ") );
        QVERIFY(p.contains(QString::fromUcs4(U" \u00B7 ")));
        QCOMPARE(parse(uR"({"modo":"video"})"_qs).preview().left(2), QString::fromUcs4(U"\U0001F4F9"));
    }

    void isOutgoing()
    {
        QVERIFY(parse(uR"({"ini":"ana"})"_qs).isOutgoing(u"ana"_qs));
        QVERIFY(!parse(uR"({"ini":"ana"})"_qs).isOutgoing(u"ANA"_qs));
        // An absent caller must not match an absent user name.
        QVERIFY(!parse(u"{}"_qs).isOutgoing(QString()));
        QVERIFY(parse(uR"({"ini":"joão"})"_qs).isOutgoing(u"joão"_qs));
    }

    void systemEventLineFromText_data()
    {
        QTest::addColumn<QString>("body");
        QTest::addColumn<std::optional<QString>>("expected");
        const std::optional<QString> none;
        QTest::newRow("member added") << u"__SYS:member_added|Ana adicionou João"_qs << std::optional<QString>(u"Ana adicionou João"_qs);
        QTest::newRow("member removed") << u"__SYS:member_removed|Bob saiu"_qs << std::optional<QString>(u"Bob saiu"_qs);
        QTest::newRow("group created") << u"__SYS:group_created|Grupo criado"_qs << std::optional<QString>(u"Grupo criado"_qs);
        // A known prefix with nothing after it is still an event line: the result holds an empty
        // text, which differs from no result.
        QTest::newRow("prefix only") << u"__SYS:member_added|"_qs << std::optional<QString>(QString());
        QTest::newRow("text keeps its blanks") << u"__SYS:member_added| x "_qs << std::optional<QString>(u" x "_qs);
        QTest::newRow("prefix later") << u"oi __SYS:member_added|x"_qs << none;
        // Call logs share the __SYS: opening but are left to CallLogInfo, so one body is not
        // claimed by both.
        QTest::newRow("call log is no group event") << u"__SYS:call_log|{}"_qs << none;
        QTest::newRow("other case") << u"__sys:member_added|x"_qs << none;
        QTest::newRow("plain") << u"olá"_qs << none;
        QTest::newRow("empty") << QString() << none;
    }
    void systemEventLineFromText()
    {
        QFETCH(QString, body);
        QFETCH(std::optional<QString>, expected);
        // The leading :: is needed: inside the class the plain name means this slot, which hides
        // the free function.
        QCOMPARE(::systemEventLineFromText(body), expected);
    }
};

KOVA_TEST_APPLESS_MAIN(CallLogInfoTest)
#include "tst_call_log_info.moc"
