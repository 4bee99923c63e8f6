/*
 * Tests sharing items into conversations, from the service that sends them to the page where the
 * targets are picked. ShareRig runs the send service over a messages repository, a cache database
 * and the fake chat server, so tests can check the result as well as the requests. There the first
 * target gets the item as a message, that message is forwarded to the others in one request, and
 * both steps add up to the counts in the result. SharePage loads the QML page with no items, for
 * the tests of the picker and its messages.
 */
#include "core/conversation/dm_conversation_id.h"
#include "core/time/server_clock.h"
#include "data/http/sessionless_api_client_provider.h"
#include "data/local/app_database.h"
#include "data/local/app_database_provider.h"
#include "data/local/stores/cache_write_maps.h"
#include "data/ws/ws_client_presence.h"
#include "features/chat/data/messages_api_provider.h"
#include "features/auth/data/auth_providers.h"
#include "features/chat/data/messages_repository.h"
#include "features/share/data/share_send_service.h"
#include "screens/share/share_target_view_model.h"
#include "services/session/session_providers.h"
#include "support/fake_server/fake_response.h"
#include "support/fake_server/server_test_rig.h"
#include "support/harness/await_task.h"
#include "support/harness/literal_text.h"
#include "support/harness/qml_harness.h"
#include "support/harness/sidebar_harness.h"
#include "support/harness/test_cache.h"
#include "support/harness/test_main.h"

#include <QAbstractItemModel>
#include <QQuickItem>
#include <QTest>

// Lets resultTexts and forwardCounts hold an optional message in a QTest data column, which is
// stored as a QVariant.
Q_DECLARE_METATYPE(std::optional<QString>)

namespace {

// The groups that ShareRig puts into its cache. forwardCounts also forwards to a group 40 that is
// not cached.
constexpr qint64 kShareGroupA = 31;
constexpr qint64 kShareGroupB = 32;

// The send service over a real messages repository, a cache file and the fake chat server.
struct ShareRig {
    // The order of the members matters: db is initialised from rig, and destruction runs
    // backwards, so the service goes before the repository, the repository before the database and
    // the rig last.
    ServerTestRig rig;
    std::shared_ptr<AppDatabase> db = std::shared_ptr<AppDatabase>(abrirBancoDoApp(rig.folders, rig.clock));
    std::shared_ptr<MessagesRepository> repo;
    std::unique_ptr<ShareSendService> service;

    ShareRig()
    {
        // Each write is awaited, so both groups are in the cache before the repository is created
        // over it.
        for (qint64 id : {kShareGroupA, kShareGroupB})
            awaitTask(db->upsertConversation(CacheWriteMaps::conversation(
                {{"id", id}, {"type", "group"}, {"title", QStringLiteral("Grupo %1").arg(id)}, {"updated_at", 1}})));
        MessagesRepository::Options options;
        // Both clocks come from the rig, so the repository works on the rig's time.
        options.clock = rig.clock;
        options.serverClock = std::make_shared<ServerClock>(rig.clock);
        repo = MessagesRepository::create(rig.container->read(messagesApiProvider), QStringLiteral("eu"), db,
                                          std::make_shared<WsClientPresence>(), options);
        service = std::make_unique<ShareSendService>(repo, rig.container->read(sessionlessApiClientProvider));
    }
    // The destructor body runs before the members are destroyed, so the repository is disposed of
    // while the database and the rig still exist.
    ~ShareRig() { repo->dispose(); }

    // Returns only when the send has finished, so a test can count the server's requests right
    // away.
    ShareSendResult send(const ForwardTargets& targets, const QList<SharedItem>& items, const QString& caption = {})
    {
        return awaitTask(service->send(targets, items, caption));
    }
};

// The share page against the fake chat server, signed in as "eu", with the send service
// standing in for one that reaches neither the repository nor the server (no items).
struct SharePage {
    QmlHarness harness;
    // Built on the harness's container, so it has to be declared after harness. The clock starts
    // at the present time, with milliseconds turned into microseconds.
    SidebarHarness sidebar{harness.container, QStringLiteral("eu"),
                           std::make_shared<FakeClock>(QDateTime::currentMSecsSinceEpoch() * 1000)};

    SharePage()
    {
        // The server's acting user, the current username below and the owner_name written by
        // contact must all name the same user, or the page would not be looking at these contacts.
        sidebar.server().state().actingUser = QStringLiteral("eu");
        harness.container.overrideWithValue(currentUsernameProvider, std::make_shared<QString>(QStringLiteral("eu")));
        // Given an item to send, the service would need the two objects that are null here, so
        // SharePage suits only tests that share nothing.
        harness.container.overrideWithValue<ShareSendService>(shareSendServiceProvider,
                                                              std::make_shared<ShareSendService>(nullptr, nullptr));
    }
    // Adds a row straight to the server's state, taking the next free contact id. The tests call
    // it before load so that the page's first fetch already finds the contact.
    void contact(const QString& name, const QString& status)
    {
        FakeServerState& state = sidebar.server().state();
        state.contactRows.append(QJsonObject{{"id", state.nextContactId++},
                                             {"owner_name", "eu"},
                                             {"contact_name", name},
                                             {"status", status}});
    }
    bool load()
    {
        return harness.load("screens/share/ShareTargetScreen.qml",
                            {{"routeArguments", QVariantMap{{"items", QVariantList()}}}}, QSize(600, 800));
    }
};

SharedItem shareText(const QString& text)
{
    SharedItem item;
    item.kind = SharedKind::text;
    item.text = text;
    return item;
}

} // namespace

// Sharing items from outside into conversations: the send service and the share page.
class TestShareSend : public QObject {
    Q_OBJECT

private slots:
    void resultTexts_data()
    {
        QTest::addColumn<int>("delivered");
        QTest::addColumn<int>("failed");
        QTest::addColumn<std::optional<QString>>("message");
        QTest::addColumn<QString>("text");
        // With nothing delivered, the reason alone is the text, or a general sentence when there
        // is none; the two failures are not mentioned. With deliveries, the text starts with the
        // count, singular or plural, and then adds the failures and the reason.
        QTest::newRow("nothing, no reason") << 0 << 2 << std::optional<QString>() << "Não foi possível compartilhar.";
        QTest::newRow("nothing, a reason") << 0 << 0 << std::optional<QString>("Nada para enviar.") << "Nada para enviar.";
        QTest::newRow("one") << 1 << 0 << std::optional<QString>() << "Enviado para 1 conversa";
        QTest::newRow("three") << 3 << 0 << std::optional<QString>() << "Enviado para 3 conversas";
        QTest::newRow("with failures and a reason")
            << 2 << 1 << std::optional<QString>("Alguns destinos não receberam o encaminhamento.")
            << "Enviado para 2 conversas · Falhas: 1 — Alguns destinos não receberam o encaminhamento.";
    }
    void resultTexts()
    {
        QFETCH(int, delivered);
        QFETCH(int, failed);
        QFETCH(std::optional<QString>, message);
        QFETCH(QString, text);
        QCOMPARE(shareResultMessage(delivered, failed, message), text);
    }

    void nothingToSendOrNowhereToSend()
    {
        ShareRig s;
        // A missing target is reported before anything is sent.
        const ShareSendResult noTarget = s.send({}, {shareText("oi")});
        QCOMPARE(noTarget.delivered, 0);
        QCOMPARE(noTarget.message, std::optional<QString>("Selecione pelo menos um destino."));
        const ShareSendResult noItem = s.send(ForwardTargets{{"ana", "bia"}, {kShareGroupA}}, {});
        QCOMPARE(noItem.delivered, 0);
        // Without items every chosen target counts as failed: ana, bia and the group make 3.
        QCOMPARE(noItem.failed, 3);
        QCOMPARE(noItem.message, std::optional<QString>("Nada para enviar."));
        // Covers both sends above: neither may reach the server.
        QCOMPARE(s.rig.server->requestsTo("/api/send.php").size(), 0);
    }

    void firstUserGetsTheItemAndTheRestAreForwarded()
    {
        ShareRig s;
        // A success without a count reached every target.
        s.rig.server->handle("/api/forward.php",
                             FakeChatServer::replyWith(FakeResponse::json(QJsonObject{{"success", true}})));
        // ana, the first user, gets the message itself, while bia and the group get it through the
        // forward: 1 + 2 = 3 delivered. The conversation to open afterwards is the one with ana.
        const ShareSendResult result = s.send(ForwardTargets{{"ana", "bia"}, {kShareGroupA}}, {shareText("veja isto")});
        QCOMPARE(result.delivered, 3);
        QCOMPARE(result.failed, 0);
        QCOMPARE(result.message, std::optional<QString>());
        QCOMPARE(result.openConversationId, std::optional<qint64>(dmConversationId(u"ana")));

        const QList<FakeRequest> sends = s.rig.server->requestsTo("/api/send.php");
        QCOMPARE(sends.size(), 1);
        QCOMPARE(sends.first().json().value("message").toString(), QStringLiteral("veja isto"));
        QCOMPARE(s.rig.server->requestsTo("/api/forward.php").size(), 1);
    }

    // The forward of the placed message to the other targets, byte for byte: the forward's
    // keys in their order, then "suppress_forwarded_from".
    void forwardBodiesOnTheWire_data()
    {
        QTest::addColumn<QStringList>("receivers");
        QTest::addColumn<QList<qint64>>("groups");
        QTest::addColumn<QByteArray>("body");
        // ana already has the message, so only bia remains among the receivers. With groups only,
        // 31 takes the first place and 32 is forwarded to, and the receivers key is left out
        // instead of being sent empty.
        QTest::newRow("people and a group")
            << QStringList{"ana", "bia"} << QList<qint64>{kShareGroupA}
            << QByteArray(R"({"message_id":500,"receivers":["bia"],"conversation_ids":[31],"suppress_forwarded_from":true})");
        QTest::newRow("groups only") << QStringList{} << QList<qint64>{kShareGroupA, kShareGroupB}
                                     << QByteArray(R"({"message_id":500,"conversation_ids":[32],"suppress_forwarded_from":true})");
    }
    void forwardBodiesOnTheWire()
    {
        QFETCH(QStringList, receivers);
        QFETCH(QList<qint64>, groups);
        QFETCH(QByteArray, body);
        ShareRig s;
        s.rig.server->state().messages.nextMessageId = 500; // the id of the placed message
        s.rig.server->handle("/api/forward.php",
                             FakeChatServer::replyWith(FakeResponse::json(QJsonObject{{"success", true}})));
        QCOMPARE(s.send(ForwardTargets{receivers, groups}, {shareText("oi")}).failed, 0);
        // value(0) gives a default request when the list is empty, so a forward that was never
        // sent shows up as a wrong body and not as an access out of range.
        const FakeRequest sent = s.rig.server->requestsTo("/api/forward.php").value(0);
        QCOMPARE(sent.body, body);
        QCOMPARE(sent.header("Content-Type"), QByteArray("application/json"));
    }

    void forwardCounts_data()
    {
        QTest::addColumn<QJsonObject>("reply");
        QTest::addColumn<int>("status");
        QTest::addColumn<int>("delivered");
        QTest::addColumn<int>("failed");
        QTest::addColumn<std::optional<QString>>("message");
        // Three groups are targets, so one gets the message and two are forwarded to. The reply's
        // count is added to that first one: 1 + 2 = 3 here, and 1 + 1 = 2 with one failed in the
        // next row.
        QTest::newRow("all reached") << QJsonObject{{"success", true}, {"count", 2}} << 200 << 3 << 0
                                     << std::optional<QString>();
        QTest::newRow("one of two") << QJsonObject{{"success", true}, {"count", 1}} << 200 << 2 << 1
                                    << std::optional<QString>("Alguns destinos não receberam o encaminhamento.");
        // A count that is not a number is treated like a missing one, as if both targets had been
        // reached.
        QTest::newRow("count not a number") << QJsonObject{{"success", true}, {"count", "x"}} << 200 << 3 << 0
                                            << std::optional<QString>();
        // The count is limited to the two targets asked for, so a 9 still gives 3 delivered and
        // never a negative number of failures.
        QTest::newRow("more than asked") << QJsonObject{{"success", true}, {"count", 9}} << 200 << 3 << 0
                                         << std::optional<QString>();
        // A refused forward does not undo the first send: 1 delivered, 2 failed. The server's
        // reason is shown without its surrounding spaces.
        QTest::newRow("refused") << QJsonObject{{"success", false}, {"error", " Sem permissão "}} << 403 << 1 << 2
                                 << std::optional<QString>("Sem permissão");
    }
    void forwardCounts()
    {
        QFETCH(QJsonObject, reply);
        QFETCH(int, status);
        QFETCH(int, delivered);
        QFETCH(int, failed);
        QFETCH(std::optional<QString>, message);
        ShareRig s;
        s.rig.server->handle("/api/forward.php", FakeChatServer::replyWith(FakeResponse::json(reply, status)));
        const ShareSendResult result = s.send(ForwardTargets{{}, {kShareGroupA, kShareGroupB, 40}}, {shareText("oi")});
        QCOMPARE(result.delivered, delivered);
        QCOMPARE(result.failed, failed);
        QCOMPARE(result.message, message);
        // The first group got the message itself, so it is the one to open even when the forward
        // was refused.
        QCOMPARE(result.openConversationId, std::optional<qint64>(kShareGroupA));
    }

    void thePageWithoutItemsSaysSoAndStaysUsable()
    {
        SharePage page;
        page.contact("ana", "accepted");
        QVERIFY(page.load());
        QCOMPARE(page.harness.find("sharePreviewText")->property("text").toString(), QStringLiteral("Nada para compartilhar."));
        QQuickItem* send = page.harness.find("recipients.confirmIcon");
        // The button depends on the chosen targets and not on the items: it is off now and comes
        // on once ana is ticked, although there is still nothing to send.
        QVERIFY(!send->isEnabled());
        // The contacts come from the server after the page is loaded, so the row has to be waited
        // for before it can be clicked.
        QTRY_VERIFY(page.harness.shows("recipient.u:ana"));
        page.harness.click(page.harness.find("recipient.u:ana"));
        QTRY_VERIFY(send->isEnabled());
        page.harness.click(send);
        QTRY_COMPARE(page.harness.find("profileSnackBarText")->property("text").toString(), QStringLiteral("Nada para enviar."));
        // After the failed send the button comes back and ana stays ticked, so the user does not
        // have to choose again.
        QTRY_VERIFY(send->isEnabled());
        QCOMPARE(page.harness.find("recipient.check.u:ana")->property("checked").toBool(), true);
    }

    // The page's picker is the recipients picker: accepted contacts only (no pending or
    // refused request), the groups, and at most 30 targets.
    void thePickerOffersAcceptedContactsAndAtMostThirtyTargets()
    {
        SharePage page;
        page.contact("bia", "pending");
        page.contact("caio", "declined");
        // Numbers are padded to two digits, giving c01 to c30. The keys used further down, such as
        // u:c01, must be built the same way.
        for (int i = 1; i <= 30; ++i)
            page.contact(QStringLiteral("c%1").arg(i, 2, 10, QLatin1Char('0')), "accepted");
        page.sidebar.server().state().sidebar.addGroup(kShareGroupA, "Equipe", QDateTime::currentMSecsSinceEpoch());
        QVERIFY(page.load());
        QQuickItem* list = page.harness.find("recipients.list");
        // Thirty accepted contacts and one group make 31 rows; bia and caio are not among them.
        QTRY_COMPARE(list->property("count").toInt(), 31);
        QCOMPARE(page.harness.find("recipients.title")->property("text").toString(), QStringLiteral("Compartilhar com"));
        auto* rows = list->property("model").value<QAbstractItemModel*>();
        QVERIFY(rows);
        QStringList keys;
        // The role is looked up by its name, so the test does not depend on the model's role
        // numbers.
        const int keyRole = rows->roleNames().key("key");
        for (int i = 0; i < rows->rowCount(); ++i)
            keys << rows->index(i, 0).data(keyRole).toString();
        QVERIFY(keys.contains(QStringLiteral("g:%1").arg(kShareGroupA)));
        QVERIFY(keys.contains(QStringLiteral("u:c30")));
        QVERIFY(!keys.contains(QStringLiteral("u:bia")));
        QVERIFY(!keys.contains(QStringLiteral("u:caio")));

        // Twenty-nine people and the group, ticked by hand, fill the picker: a 31st is refused.
        auto* vm = page.harness.findObject("shareRecipients")->property("viewModel").value<QObject*>();
        QVERIFY(vm);
        // Ticked through the view model, because a list view may not have created items for rows
        // outside its visible part, and those could not be clicked.
        for (int i = 1; i <= 29; ++i)
            QMetaObject::invokeMethod(vm, "toggle", Q_ARG(QString, QStringLiteral("u:c%1").arg(i, 2, 10, QLatin1Char('0'))));
        QTRY_COMPARE(page.harness.find("recipients.counter")->property("text").toString(), QStringLiteral("29/30"));
        page.harness.click(page.harness.find(QStringLiteral("recipient.g:%1").arg(kShareGroupA)));
        QTRY_COMPARE(page.harness.find("recipients.counter")->property("text").toString(), QStringLiteral("30/30"));
        QVERIFY(page.harness.find(QStringLiteral("recipient.check.g:%1").arg(kShareGroupA))->property("checked").toBool());
        // This would be the 31st target. Calling toggle directly shows that the view model itself
        // keeps the limit, whatever the page does with its rows.
        QMetaObject::invokeMethod(vm, "toggle", Q_ARG(QString, QStringLiteral("u:c30")));
        // Starts as true so that a call to isSelected that fails to run cannot pass for a refusal.
        bool chosen = true;
        QMetaObject::invokeMethod(vm, "isSelected", Q_RETURN_ARG(bool, chosen), Q_ARG(QString, QStringLiteral("u:c30")));
        QVERIFY(!chosen);
        QCOMPARE(page.harness.find("recipients.counter")->property("text").toString(), QStringLiteral("30/30"));
    }

    // A group title or contact name shaped like markup is a target's name as it is written:
    // no bold, no picture looked up (the style's own label crashed trying).
    void targetNamesShapedLikeMarkupShowLiterally()
    {
        SharePage page;
        // Read as rich text, this title would lose its tags and ask for a picture, so showing
        // every character proves that it was treated as plain text.
        const QString title = QStringLiteral("<b>Grupo</b><img src=\"https://tracker.example/p.png\">");
        page.sidebar.server().state().sidebar.addGroup(77, title, QDateTime::currentMSecsSinceEpoch());
        QVERIFY(page.load());
        QTRY_VERIFY(page.harness.find("recipient.g:77"));
        const LiteralText::Found found = LiteralText::viewsShowing(page.harness.find("recipient.g:77"), title);
        // No view may show the title as markup, and the failure message lists those that do.
        // Exactly one view must show it as plain text.
        QVERIFY2(found.markup.isEmpty(), qPrintable(found.markup.join(", ")));
        QCOMPARE(found.plain.size(), 1);
    }

    void itemsComeOnlyAsAListOfSharedItems()
    {
        // An empty variant and one of the wrong type both give an empty list, so the page can open
        // with whatever its route arguments hold.
        QCOMPARE(ShareTargetViewModel::itemsFrom(QVariant()).size(), 0);
        QCOMPARE(ShareTargetViewModel::itemsFrom(QVariant(QStringLiteral("x"))).size(), 0);
        SharedItem file;
        file.kind = SharedKind::file;
        file.path = QStringLiteral("/tmp/relatorio.pdf");
        const QList<SharedItem> items{shareText("  "), file, shareText("olá")};
        // All three items are kept, even the one with blank text. Only the summary skips it, and
        // it shortens the file's path to its name.
        QCOMPARE(ShareTargetViewModel::itemsFrom(QVariant::fromValue(items)).size(), 3);
        QCOMPARE(ShareTargetViewModel::summaryOf(items), QStringLiteral("relatorio.pdf, olá"));
    }
};

KOVA_TEST_MAIN(TestShareSend)
#include "tst_share_send.moc"
