/*
 * Table-driven checks feed JSON replies to MessageInfoRules::parse and compare the Content it
 * returns with the text a reader should see. Rows are flattened to "label: value" strings, so one
 * comparison covers the labels, values, order and number of lines together. Replies that lack a
 * true success flag are checked for being refused. The flag reading, time formatting and tab label
 * are also called directly, and no state passes from one test to another.
 */
#include "screens/chat/info/message_info_rules.h"
#include "support/harness/test_main.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QTest>

namespace {

QJsonObject infoReply(const char* json)
{
    // Malformed text gives a null document whose object() is empty, so a typo in a literal shows
    // up as a reply without success, not as a parse error.
    return QJsonDocument::fromJson(QByteArray(json)).object();
}

QStringList infoLinesOf(const MessageInfoRules::Row& row)
{
    QStringList out;
    for (const MessageInfoRules::Line& line : row.lines)
        out << line.label + QStringLiteral(": ") + line.value;
    return out;
}

} // namespace

// How the information sheet reads the server's delivery details: the rows and their lines,
// the times, the flags and the tab label.
class TestMessageInfoRules : public QObject {
    Q_OBJECT

private slots:
    void recipientLines_data()
    {
        QTest::addColumn<QByteArray>("reply");
        QTest::addColumn<QStringList>("lines");

        // The server's state is trimmed and used as it is. Both date forms, with a space and with
        // a T, lose their year and seconds: 2024-03-05 14:07:00 becomes 05/03 14:07.
        QTest::newRow("server's state, delivered with a space, read at a time")
            << QByteArray(R"({"success":true,"msg_type":"text","recipients":[{"user_name":"ana","entrega_status":" Lida ",
                "entregue_at":"2024-03-05 14:07:00","visualizado":true,"read_at":"2024-03-05T14:09:30"}]})")
            << QStringList{u"Estado: Lida"_qs, u"Entregue: 05/03 14:07"_qs, u"Visualizada: 05/03 14:09"_qs};
        // A missing delivery time is a dash, but an unread message says "não": the dash is kept
        // for facts whose time is unknown.
        QTest::newRow("no state, not read: sent")
            << QByteArray(R"({"success":true,"recipients":[{"user_name":"ana"}]})")
            << QStringList{u"Estado: Enviada"_qs, u"Entregue: —"_qs, u"Visualizada: não"_qs};
        // read_sem_hora wins over read_at, so the time given here must not appear. The text "1"
        // counts as a set flag.
        QTest::newRow("read without an exact time, flag as text")
            << QByteArray(R"({"success":true,"recipients":[{"visualizado":"1","read_sem_hora":true,"read_at":"2024-01-01 10:00"}]})")
            << QStringList{u"Estado: Visualizada"_qs, u"Entregue: —"_qs, u"Visualizada: sim (sem hora exata)"_qs};
        // Text that cannot be read as a time is trimmed and shown, not replaced by a dash. Being
        // read without any read_at does give the dash.
        QTest::newRow("a time that is not one shows as received")
            << QByteArray(R"({"success":true,"recipients":[{"entregue_at":" ontem ","visualizado":1}]})")
            << QStringList{u"Estado: Visualizada"_qs, u"Entregue: ontem"_qs, u"Visualizada: —"_qs};
        // For audio, played outranks read when the state is worked out, and a fourth line is
        // added.
        QTest::newRow("voice played without a time")
            << QByteArray(R"({"success":true,"msg_type":"audio","recipients":[{"visualizado":true,"audio_reproduzido":"true"}]})")
            << QStringList{u"Estado: Reproduzida"_qs, u"Entregue: —"_qs, u"Visualizada: —"_qs, u"Reproduzido: sim"_qs};
        // The message type alone brings the fourth line in; the flag only picks "sim" or "não".
        QTest::newRow("voice not played")
            << QByteArray(R"({"success":true,"msg_type":"audio","recipients":[{"audio_reproduzido":0}]})")
            << QStringList{u"Estado: Enviada"_qs, u"Entregue: —"_qs, u"Visualizada: não"_qs, u"Reproduzido: não"_qs};
        // Outside audio the played flag is ignored for the state too, which stays "Enviada".
        QTest::newRow("text message never shows the played line")
            << QByteArray(R"({"success":true,"msg_type":"text","recipients":[{"audio_reproduzido":true}]})")
            << QStringList{u"Estado: Enviada"_qs, u"Entregue: —"_qs, u"Visualizada: não"_qs};
    }
    void recipientLines()
    {
        QFETCH(QByteArray, reply);
        QFETCH(QStringList, lines);
        const MessageInfoRules::Content content = MessageInfoRules::parse(QJsonDocument::fromJson(reply).object());
        QVERIFY(content.ok);
        // A failed QCOMPARE returns from the function, so first() below is not reached with an
        // empty list.
        QCOMPARE(content.recipients.size(), 1);
        QCOMPARE(infoLinesOf(content.recipients.first()), lines);
    }

    void namesAndReactions()
    {
        // An empty display_name falls back to user_name, and {} still makes a row without a name.
        // Of four recipients three stay, and of three reactions two, because 7 and "x" are not
        // objects.
        const MessageInfoRules::Content content = MessageInfoRules::parse(infoReply(R"({"success":true,
            "recipients":[{"user_name":"ana","display_name":"Ana Souza"},{"user_name":"bia","display_name":""},{},7],
            "reactions_detail":[{"user_name":"rui","emoji":"👍","created_at":"2024-03-05 08:01:00"},{"emoji":"😂"},"x"]})"));
        QCOMPARE(content.recipients.size(), 3); // the element that is no object is skipped
        QCOMPARE(content.recipients.at(0).name, u"Ana Souza"_qs);
        QCOMPARE(content.recipients.at(1).name, u"bia"_qs);
        QCOMPARE(content.recipients.at(2).name, QString());
        QCOMPARE(content.recipients.at(2).userName, QString());
        QCOMPARE(content.reactions.size(), 2);
        // The outer parentheses keep the preprocessor from splitting the braced list at its comma.
        QCOMPARE(infoLinesOf(content.reactions.at(0)), (QStringList{u"Reação: 👍"_qs, u"Data: 05/03 08:01"_qs}));
        QCOMPARE(infoLinesOf(content.reactions.at(1)), (QStringList{u"Reação: 😂"_qs, u"Data: —"_qs}));
        QCOMPARE(MessageInfoRules::reactionsTabLabel(content.reactions.size()), u"Reações  2"_qs);
    }

    void repliesWithoutSuccessFail_data()
    {
        QTest::addColumn<QByteArray>("reply");
        QTest::addColumn<bool>("ok");
        QTest::newRow("success true, no lists") << QByteArray(R"({"success":true})") << true;
        QTest::newRow("lists that are not lists") << QByteArray(R"({"success":true,"recipients":{},"reactions_detail":"x"})") << true;
        QTest::newRow("success false") << QByteArray(R"({"success":false,"recipients":[{}]})") << false;
        // The success flag is stricter than truthy(): the number 1 passes there but fails here.
        QTest::newRow("success as 1") << QByteArray(R"({"success":1})") << false;
        QTest::newRow("no success") << QByteArray(R"({"recipients":[{}]})") << false;
        QTest::newRow("empty reply") << QByteArray("{}") << false;
    }
    void repliesWithoutSuccessFail()
    {
        QFETCH(QByteArray, reply);
        QFETCH(bool, ok);
        const MessageInfoRules::Content content = MessageInfoRules::parse(QJsonDocument::fromJson(reply).object());
        QCOMPARE(content.ok, ok);
        // For a refused reply only ok is checked, so these rows do not fix what its lists hold.
        if (ok) {
            QVERIFY(content.recipients.isEmpty());
            QVERIFY(content.reactions.isEmpty());
            QCOMPARE(MessageInfoRules::reactionsTabLabel(0), u"Reações"_qs);
        }
    }

    void truthy_data()
    {
        QTest::addColumn<QJsonValue>("value");
        QTest::addColumn<bool>("truthy");
        QTest::newRow("1") << QJsonValue(1) << true;
        QTest::newRow("true") << QJsonValue(true) << true;
        QTest::newRow("\"1\"") << QJsonValue(u"1"_qs) << true;
        QTest::newRow("\"true\"") << QJsonValue(u"true"_qs) << true;
        QTest::newRow("0") << QJsonValue(0) << false;
        // Only 1 counts among these numbers; a plain conversion to bool would accept 2 as well.
        QTest::newRow("2") << QJsonValue(2) << false;
        QTest::newRow("\"yes\"") << QJsonValue(u"yes"_qs) << false;
        QTest::newRow("null") << QJsonValue() << false;
        // Undefined is what QJsonObject::value returns for an absent key, and it differs from the
        // null in the row above.
        QTest::newRow("missing") << QJsonValue(QJsonValue::Undefined) << false;
    }
    void truthy()
    {
        QFETCH(QJsonValue, value);
        QFETCH(bool, truthy);
        QCOMPARE(MessageInfoRules::truthy(value), truthy);
    }

    void timesWithAZoneBecomeLocal()
    {
        const QDateTime utc(QDate(2024, 3, 5), QTime(14, 7), Qt::UTC);
        // The expected text goes through toLocalTime as well, so the test holds in whatever time
        // zone the machine uses.
        QCOMPARE(MessageInfoRules::formatTime(QJsonValue(u"2024-03-05T14:07:00Z"_qs), u"—"_qs),
                 utc.toLocalTime().toString(u"dd/MM HH:mm"_qs));
        // Blank text counts as no time and yields the caller's fallback.
        QCOMPARE(MessageInfoRules::formatTime(QJsonValue(u"   "_qs), u"x"_qs), u"x"_qs);
    }
};

KOVA_TEST_APPLESS_MAIN(TestMessageInfoRules)
#include "tst_message_info_rules.moc"
