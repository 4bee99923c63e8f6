/*
 * Checks the buttons in two layers: IntegrationButton::shownButtons() turns a payload into the
 * buttons to show, and IntegrationButtonsModel presents them as rows and acts on a press. A reply
 * button posts to the fake server and keeps the model busy until the answer is in; a link button
 * goes through LinkOpener to a FakeUrlOpener and sends no request. Trouble with either is told by
 * the notice signal. Tests of the model build it with makeModel() once init() has made the rig,
 * and set up a fault before the press it is meant for.
 */
#include "data/http/sessionless_api_client_provider.h"
#include "data/links/link_opener.h"
#include "features/chat/domain/integration_button.h"
#include "screens/chat/bodies/integration_buttons_model.h"
#include "support/fake_server/server_test_rig.h"
#include "support/harness/test_main.h"
#include "support/platform/fake_url_opener.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QSignalSpy>
#include <QTest>

namespace {

// JSON written with single quotes, for readable tables.
QString buttonsJson(const char* json)
{
    // Each single quote is replaced, also inside a text, so a payload written this way cannot hold
    // an apostrophe.
    return QString::fromUtf8(json).replace(QLatin1Char('\''), QLatin1Char('"'));
}

// Flattens each button to its kind and its text, such as "link:Site" or "reply:A", so that one
// list comparison covers the choice, the order, the kind and the label.
QStringList buttonTexts(const QList<IntegrationButton>& buttons)
{
    QStringList out;
    for (const IntegrationButton& b : buttons)
        out << (b.kind == IntegrationButton::Kind::link ? QStringLiteral("link:") : QStringLiteral("reply:")) + b.text();
    return out;
}

} // namespace

// The buttons a bot attaches to its message: which are shown, and what pressing them does
// against the server.
class TestIntegrationButtons : public QObject {
    Q_OBJECT

    std::unique_ptr<ServerTestRig> rig;
    // Kept by the test as well as by the LinkOpener, so a test can read what was opened and make
    // the next opening fail.
    std::shared_ptr<FakeUrlOpener> system;
    std::unique_ptr<IntegrationButtonsModel> model;

    // Hands over the services first, then the message id, then the payload, so the model has all
    // it needs for a reply before it has a button to press.
    void makeModel(const QString& payload, qint64 messageId)
    {
        model = std::make_unique<IntegrationButtonsModel>();
        model->setServices(std::shared_ptr<ApiClient>(rig->container->read(sessionlessApiClientProvider)),
                           std::make_shared<LinkOpener>(system));
        model->setMessageId(messageId);
        model->setPayload(payload);
    }

    QString textAt(int row) const
    {
        return model->data(model->index(row), IntegrationButtonsModel::TextRole).toString();
    }

private slots:
    void init()
    {
        rig = std::make_unique<ServerTestRig>();
        system = std::make_shared<FakeUrlOpener>();
        // The server has to know message 77, the id the model tests give to makeModel().
        rig->server->state().messages.messages.append(QJsonObject{{QStringLiteral("id"), 77}});
    }
    void cleanup()
    {
        // The model holds the API client read from the rig's container, so it goes before the rig.
        model.reset();
        rig.reset();
    }

    void shownButtons_data()
    {
        QTest::addColumn<QString>("payload");
        QTest::addColumn<bool>("onServer");
        QTest::addColumn<QStringList>("shown");
        // "buttons" is an object here, not an array, so it yields no button even though its
        // content looks like one.
        QTest::newRow("no buttons list") << buttonsJson("{'buttons':{'id':'a'}}") << true << QStringList();
        QTest::newRow("six usable, four shown")
            << buttonsJson("{'buttons':[{'id':'1'},{'id':'2'},{'id':'3'},{'id':'4'},{'id':'5'},{'id':'6'}]}") << true
            << QStringList{"reply:1", "reply:2", "reply:3", "reply:4"};
        QTest::newRow("junk dropped before the four are taken")
            << buttonsJson("{'buttons':[7,{},{'id':' '},{'label':'só rótulo'},{'id':'a','label':'A'},{'id':'b'},{'id':'c'},{'id':'d'}]}")
            << true << QStringList{"reply:A", "reply:b", "reply:c"};
        // The scheme is matched without regard to case: HTTPS counts as https.
        QTest::newRow("upper-case scheme is a link") << buttonsJson("{'buttons':[{'url':'HTTPS://x.example','label':'Site'}]}") << true
                                                     << QStringList{"link:Site"};
        QTest::newRow("link without label reads its id") << buttonsJson("{'buttons':[{'id':'ver','url':'https://x.example'}]}") << true
                                                        << QStringList{"link:ver"};
        // With onServer false the message is not on the server yet, so the reply "Sim" has nothing
        // to answer and is left out. The link stays and, having neither label nor id, reads
        // "Abrir".
        QTest::newRow("local echo keeps links only")
            << buttonsJson("{'buttons':[{'id':'sim','label':'Sim'},{'url':'https://x.example'}]}") << false << QStringList{"link:Abrir"};
        QTest::newRow("title when label is absent") << buttonsJson("{'buttons':[{'id':'1','title':'Título'}]}") << true
                                                    << QStringList{"reply:Título"};
        // The number 5 is taken as the text "5", which serves as the label too.
        QTest::newRow("numeric id") << buttonsJson("{'buttons':[{'id':5}]}") << true << QStringList{"reply:5"};
        // The scheme keeps it from being a link, and with onServer false it could not show as a
        // reply either.
        QTest::newRow("other schemes are no links") << buttonsJson("{'buttons':[{'url':'javascript:alert(1)','label':'x'}]}") << false
                                                    << QStringList();
    }
    void shownButtons()
    {
        QFETCH(QString, payload);
        QFETCH(bool, onServer);
        QFETCH(QStringList, shown);
        const QJsonObject object = QJsonDocument::fromJson(payload.toUtf8()).object();
        QCOMPARE(buttonTexts(IntegrationButton::shownButtons(object, onServer)), shown);
    }

    void acceptedReplyIsMarkedAndCannotBePressedAgain()
    {
        makeModel(buttonsJson("{'buttons':[{'id':'sim','label':'Sim'},{'id':'nao','label':'Não'}]}"), 77);
        QSignalSpy notices(model.get(), &IntegrationButtonsModel::notice);
        model->press(0);
        // Checked without waiting: press() has to turn busy before it returns, or the second press
        // below could slip through.
        QVERIFY(model->busy());
        QVERIFY(model->data(model->index(0), IntegrationButtonsModel::PendingRole).toBool());
        model->press(1); // ignored while the first reply runs
        QTRY_VERIFY(!model->busy());
        QCOMPARE(textAt(0), QStringLiteral("Sim ✓"));
        QVERIFY(model->data(model->index(0), IntegrationButtonsModel::AnsweredRole).toBool());
        // An answered button starts nothing. As busy is set within press(), finding it false right
        // afterwards shows that no second reply is under way.
        model->press(0);
        QVERIFY(!model->busy());
        // One reply for three presses: neither the other button nor the repeated press reached the
        // server.
        QCOMPARE(rig->server->state().integrations.replies.size(), 1);
        QCOMPARE(notices.count(), 0);
    }

    // The reply's body, byte for byte: the message's id as a number, then the button's id as
    // text.
    void replyBodiesOnTheWire_data()
    {
        QTest::addColumn<QString>("payload");
        QTest::addColumn<QByteArray>("body");
        // The order of the keys counts as well. A QJsonObject writes its keys sorted, which would
        // put button_id first, so the body cannot simply be made from one.
        QTest::newRow("text id") << buttonsJson("{'buttons':[{'id':'sim','label':'Sim'}]}")
                                 << QByteArray(R"({"message_id":77,"button_id":"sim"})");
        QTest::newRow("numeric id") << buttonsJson("{'buttons':[{'id':5}]}") << QByteArray(R"({"message_id":77,"button_id":"5"})");
    }
    void replyBodiesOnTheWire()
    {
        QFETCH(QString, payload);
        QFETCH(QByteArray, body);
        makeModel(payload, 77);
        model->press(0);
        QTRY_VERIFY(!model->busy());
        // value(0) gives an empty request when none was sent, so the comparison below fails
        // instead of reading past the end of the list.
        const FakeRequest sent = rig->server->requestsTo(QStringLiteral("/api/integration_interactive_reply.php")).value(0);
        QCOMPARE(sent.body, body);
        QCOMPARE(sent.header("Content-Type"), QByteArray("application/json"));
    }

    void refusedOrFailedReplyTellsTheUser_data()
    {
        // 0 lets the request through to a refusal by the server, a positive number is the HTTP
        // status to answer with, and a negative one drops the connection.
        QTest::addColumn<int>("fault");
        QTest::addColumn<QString>("refusal");
        QTest::addColumn<QString>("shown");
        QTest::newRow("refused with a text") << 0 << "Opção encerrada." << "Opção encerrada.";
        // An empty refusal is treated like a missing one: the user gets the general sentence, the
        // same as for a server error or a lost connection.
        QTest::newRow("refused without a text") << 0 << "" << "Não foi possível enviar a resposta.";
        QTest::newRow("server error") << 500 << "" << "Não foi possível enviar a resposta.";
        QTest::newRow("dropped connection") << -1 << "" << "Não foi possível enviar a resposta.";
    }
    void refusedOrFailedReplyTellsTheUser()
    {
        QFETCH(int, fault);
        QFETCH(QString, refusal);
        QFETCH(QString, shown);
        if (fault == 0)
            rig->server->state().integrations.refusals.insert(QStringLiteral("sim"), refusal);
        else if (fault > 0)
            rig->server->injectFault(QStringLiteral("/api/integration_interactive_reply.php"), {.status = fault});
        else
            rig->server->injectFault(QStringLiteral("/api/integration_interactive_reply.php"), {.drop = true});
        makeModel(buttonsJson("{'buttons':[{'id':'sim','label':'Sim'}]}"), 77);
        QSignalSpy notices(model.get(), &IntegrationButtonsModel::notice);
        model->press(0);
        QTRY_COMPARE(notices.count(), 1);
        QCOMPARE(notices.front().front().toString(), shown);
        // A reply that failed leaves the button as it was, without the tick and not answered, so
        // the user can press it again.
        QVERIFY(!model->busy());
        QCOMPARE(textAt(0), QStringLiteral("Sim"));
        QVERIFY(!model->data(model->index(0), IntegrationButtonsModel::AnsweredRole).toBool());
    }

    void linkButtonGoesThroughTheLinkOpener()
    {
        makeModel(buttonsJson("{'buttons':[{'url':'https://x.example/a','label':'Site'}]}"), 77);
        QSignalSpy notices(model.get(), &IntegrationButtonsModel::notice);
        model->press(0);
        QCOMPARE(system->opened, QList<QUrl>{QUrl(QStringLiteral("https://x.example/a"))});
        // The same button is pressed twice, first with an opener that works and then with one that
        // fails. A single notice at the end means that the first press gave none.
        system->succeed = false;
        model->press(0);
        QCOMPARE(notices.count(), 1);
        QCOMPARE(notices.front().front().toString(), QStringLiteral("Não foi possível abrir o link."));
        QVERIFY(rig->server->requestsTo(QStringLiteral("/api/integration_interactive_reply.php")).isEmpty());
    }
};

KOVA_TEST_MAIN(TestIntegrationButtons)
#include "tst_integration_buttons.moc"
