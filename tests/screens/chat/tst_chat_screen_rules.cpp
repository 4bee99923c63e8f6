/*
 * Checks the pure decision and text rules behind the chat screen: where the unread divider goes,
 * which message last mentions the user, how a conversation is loaded, and which texts and errors
 * the user reads. QTest runs a slot once per row of the slot with the same name plus "_data", so a
 * new case is usually one more row. Message histories are written as short strings and parsed by
 * one helper into the list the rules take. No state is shared between the slots, so their order
 * does not matter.
 */
#include "features/chat/data/audio_recording_interrupted_exception.h"
#include "features/chat/data/message_send_exception.h"
#include "features/chat/data/mic_permission_denied_exception.h"
#include "features/chat/data/no_microphone_exception.h"
#include "screens/chat/screen/chat_screen_rules.h"
#include "support/harness/test_main.h"

#include <QTest>

#include <stdexcept>

// Lets an exception_ptr travel as a QTest column. It has to stand at global scope and before the
// first addColumn or QFETCH that uses the type.
Q_DECLARE_METATYPE(std::exception_ptr)

namespace {

// A history written newest last: "ana:5" is message 5 from ana; "eu:-3" a local row;
// "bia" a message without id.
QList<Message> chatRulesHistory(const QStringList& rows)
{
    // The output keeps the order of the rows, so the last row is the newest message.
    QList<Message> history;
    for (const QString& row : rows) {
        // Splits at each colon, so a body written in a row cannot contain one: "ana:1:oi @eu"
        // gives sender "ana", id 1 and body "oi @eu", while a further colon would cut the body
        // short.
        const QStringList parts = row.split(u':');
        Message m;
        m.sender = parts.value(0);
        // A row without a second part keeps the id a new Message starts with. Asking for a part
        // that is not there would give an empty string, and toLongLong would turn that into 0.
        if (parts.size() > 1)
            m.id = parts.value(1).toLongLong();
        m.body = parts.value(2);
        history << m;
    }
    return history;
}

} // namespace

class ChatScreenRulesTest : public QObject {
    Q_OBJECT

private slots:
    void unreadAnchor_data()
    {
        // A row must stream its values in the order and with the exact types of these columns.
        // That is why the numbers are wrapped in qint64(...): a bare int literal would not match
        // the column and QTest would stop the run.
        QTest::addColumn<QStringList>("history");
        QTest::addColumn<qint64>("unread");
        QTest::addColumn<QString>("me");
        QTest::addColumn<qint64>("anchor"); // 0: none

        const QStringList mixed{"ana:1", "bia:2", "eu:3", "ana:4", "eu:5", "bia:6"};
        QTest::newRow("no unread") << mixed << qint64(0) << "eu" << qint64(0);
        QTest::newRow("negative count") << mixed << qint64(-2) << "eu" << qint64(0);
        QTest::newRow("empty history") << QStringList() << qint64(3) << "eu" << qint64(0);
        // With one unread the walk from the newest end stops at once on bia's message 6.
        QTest::newRow("one: the newest from someone else") << mixed << qint64(1) << "eu" << qint64(6);
        // From the newest end, 6 counts as the first, eu's 5 is passed over without being counted,
        // and 4 is the second, so the anchor is 4.
        QTest::newRow("own messages are skipped") << mixed << qint64(2) << "eu" << qint64(4);
        QTest::newRow("count reached exactly") << mixed << qint64(4) << "eu" << qint64(1);
        // Five are wanted, but just 4, 3 and 2 come from others. The anchor is then the oldest one
        // counted, 2, and not the oldest row, which is eu's own.
        QTest::newRow("more unread than loaded: the oldest counted")
            << QStringList{"eu:1", "ana:2", "bia:3", "ana:4"} << qint64(5) << "eu" << qint64(2);
        // The local row -2 and the row without an id use up none of the count: 8 is the first
        // unread and 7 the second.
        QTest::newRow("rows without a server id are skipped")
            << QStringList{"ana:7", "bia:-2", "bia", "ana:8"} << qint64(2) << "eu" << qint64(7);
        // With no user name no message can be recognised as the user's own, so 6 and 5 both count.
        QTest::newRow("empty user name counts every sender") << mixed << qint64(2) << "" << qint64(5);
        QTest::newRow("only own messages: none") << QStringList{"eu:1", "eu:2"} << qint64(3) << "eu" << qint64(0);
    }
    void unreadAnchor()
    {
        QFETCH(QStringList, history);
        QFETCH(qint64, unread);
        QFETCH(QString, me);
        QFETCH(qint64, anchor);
        const std::optional<qint64> got = ChatScreenRules::resolveFirstUnreadAnchor(chatRulesHistory(history), unread, me);
        // Folds "no anchor" into 0, the value the table uses for it, so a row expecting 0 does not
        // tell an empty optional from an anchor of 0.
        QCOMPARE(got.value_or(0), anchor);
    }

    void latestMention_data()
    {
        QTest::addColumn<QStringList>("history");
        QTest::addColumn<QString>("me");
        QTest::addColumn<qint64>("mention");

        QTest::newRow("newest mention wins") << QStringList{"ana:1:oi @eu", "bia:2:@eu veja", "ana:3:nada"} << "eu"
                                             << qint64(2);
        // Message 2 is newer and holds the mention, but eu wrote it, so the search goes on to 1.
        QTest::newRow("own mention does not count") << QStringList{"ana:1:@eu", "eu:2:@eu lembrete"} << "eu" << qint64(1);
        QTest::newRow("unconfirmed rows do not count") << QStringList{"ana:-1:@eu"} << "eu" << qint64(0);
        QTest::newRow("no user name") << QStringList{"ana:1:@eu"} << "" << qint64(0);
        // "@eufrasio" begins with "@eu"; the name must match as a whole, not as a prefix.
        QTest::newRow("another user") << QStringList{"ana:1:@eufrasio"} << "eu" << qint64(0);
    }
    void latestMention()
    {
        QFETCH(QStringList, history);
        QFETCH(QString, me);
        QFETCH(qint64, mention);
        const QList<Message> messages = chatRulesHistory(history);
        const int size = int(messages.size());
        // The rule asks for messages by distance from the newest, while the list is stored oldest
        // first, so the index is turned round: with three messages, 0 gives messages[2]. The
        // pointers go into the local list, which must stay alive and unchanged during the call.
        const qint64 got = ChatScreenRules::findLatestMentionToMe(
            size, [&](int i) { return &messages[size - 1 - i]; }, me);
        QCOMPARE(got, mention);
    }

    void hydration_data()
    {
        QTest::addColumn<qint64>("id");
        QTest::addColumn<QString>("conversationPeer"); // "-": none
        QTest::addColumn<QString>("routePeer");        // "-": none
        QTest::addColumn<int>("kind");
        QTest::addColumn<int>("action");
        QTest::addColumn<QString>("peer");

        // Enum values go through the table as plain int, which QTest can store and print without a
        // metatype declaration; hydration() casts the kind back before the call.
        const int unknown = int(ChatConversationKind::unknown);
        const int direct = int(ChatConversationKind::direct);
        const int group = int(ChatConversationKind::group);
        const int none = int(AcaoHidratacao::nenhuma);
        const int byId = int(AcaoHidratacao::porId);
        const int byPeer = int(AcaoHidratacao::porPeer);
        // The peer comes back trimmed, and for a direct conversation it is used instead of the
        // large id.
        QTest::newRow("direct by its peer") << qint64(9000000) << " ana " << "-" << direct << byPeer << "ana";
        // A peer made of blanks counts as no peer, so the one from the route takes over.
        QTest::newRow("direct falls back to the route peer") << qint64(9000000) << "  " << "bia" << direct << byPeer << "bia";
        QTest::newRow("direct without any peer") << qint64(12) << "-" << "-" << direct << none << "";
        // For a group the route peer is ignored and the plan's peer stays empty.
        QTest::newRow("group by id") << qint64(5000) << "-" << "ana" << group << byId << "";
        QTest::newRow("unknown with a route peer") << qint64(12) << "-" << "ana" << unknown << byPeer << "ana";
        QTest::newRow("unknown, small id") << qint64(1) << "-" << "-" << unknown << byId << "";
        // For an unknown kind without a peer the id alone decides. 0xFFFFF (1048575) is the last
        // one still loaded by id; one more, 0x100000, gives no action, and so does 0 at the lower
        // end.
        QTest::newRow("unknown, largest group id") << qint64(0xFFFFF) << "-" << "-" << unknown << byId << "";
        QTest::newRow("unknown, direct-sized id") << qint64(0x100000) << "-" << "-" << unknown << none << "";
        QTest::newRow("unknown, zero") << qint64(0) << "-" << "-" << unknown << none << "";
    }
    void hydration()
    {
        QFETCH(qint64, id);
        QFETCH(QString, conversationPeer);
        QFETCH(QString, routePeer);
        QFETCH(int, kind);
        QFETCH(int, action);
        QFETCH(QString, peer);
        // Turns "-" into an absent peer, which keeps it apart from a peer that is present but
        // blank; the rows need both.
        const auto optionalPeer = [](const QString& text) {
            return text == QLatin1String("-") ? std::nullopt : std::optional<QString>(text);
        };
        const PlanoHidratacao plan = ChatScreenRules::decidirHidratacao(id, optionalPeer(conversationPeer),
                                                                        optionalPeer(routePeer), ChatConversationKind(kind));
        QCOMPARE(int(plan.acao), action);
        QCOMPARE(plan.peer, peer);
    }

    void chatErrors_data()
    {
        QTest::addColumn<std::exception_ptr>("error");
        QTest::addColumn<QString>("text");
        QTest::newRow("microphone refused") << std::make_exception_ptr(MicPermissionDeniedException())
                                            << "Permissão de microfone negada.";
        QTest::newRow("no microphone") << std::make_exception_ptr(NoMicrophoneException())
                                       << "Nenhum microfone encontrado.";
        // The two numbers are the seconds captured and the seconds recorded, in that order: (3,
        // 10) reads "só 3s dos 10s".
        QTest::newRow("interrupted recording")
            << std::make_exception_ptr(AudioRecordingInterruptedException(3, 10))
            << "A gravação foi interrompida: só 3s dos 10s foram captados. O áudio não foi enviado — grave de novo.";
        QTest::newRow("send refused with a reason")
            << std::make_exception_ptr(MessageSendException(QStringLiteral(" Aguarde o envio anterior terminar. ")))
            << "Aguarde o envio anterior terminar.";
        // A reason that is blank once trimmed would leave the user an empty message, so the
        // general text is used.
        QTest::newRow("send refused without a reason") << std::make_exception_ptr(MessageSendException(QStringLiteral("  ")))
                                                       << "Algo deu errado. Tente novamente.";
        // The exception's own wording, "socket closed", must not reach the user.
        QTest::newRow("anything else") << std::make_exception_ptr(std::runtime_error("socket closed"))
                                       << "Algo deu errado. Tente novamente.";
    }
    void chatErrors()
    {
        QFETCH(std::exception_ptr, error);
        QFETCH(QString, text);
        QCOMPARE(ChatScreenRules::describeChatError(error), text);
    }

    // The rules are called while the table is being built, so a crash in one of them shows up here
    // and not in texts(), which just compares two strings.
    void texts_data()
    {
        QTest::addColumn<QString>("got");
        QTest::addColumn<QString>("expected");
        QTest::newRow("nothing selected") << ChatScreenRules::selectionTitle(0) << "Selecionar";
        QTest::newRow("one selected") << ChatScreenRules::selectionTitle(1) << "1 selecionada";
        QTest::newRow("many selected") << ChatScreenRules::selectionTitle(7) << "7 selecionadas";
        QTest::newRow("one unread") << ChatScreenRules::unreadDividerText(1) << "1 mensagem não lida";
        QTest::newRow("many unread") << ChatScreenRules::unreadDividerText(5) << "5 mensagens não lidas";
        // Everything up to and including the bar is a marker and is cut off. value_or("-") makes a
        // line that is not recognised visible as "-", as the last row expects.
        QTest::newRow("member added") << ChatScreenRules::membershipLineText("__SYS:member_added|Lia entrou").value_or("-")
                                      << "Lia entrou";
        QTest::newRow("group created")
            << ChatScreenRules::membershipLineText("__SYS:group_created|Ana criou o grupo").value_or("-")
            << "Ana criou o grupo";
        QTest::newRow("unknown prefix") << ChatScreenRules::membershipLineText("__SYS:other|x").value_or("-") << "-";
    }
    void texts()
    {
        QFETCH(QString, got);
        QFETCH(QString, expected);
        QCOMPARE(got, expected);
    }

    void botPeers_data()
    {
        QTest::addColumn<QString>("peer");
        QTest::addColumn<bool>("bot");
        // The accepted shape is "qb", digits, then an underscore. Blanks around the name are
        // tolerated, but missing digits or upper case are not.
        QTest::newRow("bot") << "qb12_vendas" << true;
        QTest::newRow("padded bot") << "  qb7_x " << true;
        QTest::newRow("no digits") << "qb_x" << false;
        QTest::newRow("person") << "ana" << false;
        QTest::newRow("empty") << "" << false;
        QTest::newRow("upper case") << "QB1_x" << false;
    }
    void botPeers()
    {
        QFETCH(QString, peer);
        QFETCH(bool, bot);
        QCOMPARE(ChatScreenRules::isBotPeer(peer), bot);
    }
};

// The .moc include after this line is needed because a class with Q_OBJECT is declared in a .cpp;
// without it the slots would have no meta-object code to be found through.
KOVA_TEST_APPLESS_MAIN(ChatScreenRulesTest)
#include "tst_chat_screen_rules.moc"
