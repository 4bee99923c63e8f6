/*
 * Loads the chat screen's QML and checks what a user would see, through the items on screen and
 * the view model behind them. A test first seeds the fake server and the conversation record, then
 * opens the screen, which puts the rig's objects into the harness container before the QML loads.
 * Server events enter through a router with a container of its own that shares the same
 * repository, so they reach the screen by way of the stored messages. Two kinds of time are in
 * play: the rig's clock moves when a test advances it, while the QTRY macros wait in real time for
 * the event loop and workers. Where progress needs both, the clock is advanced inside the awaited
 * condition.
 */
#include "core/time/clock_provider.h"
#include "data/local/app_database_provider.h"
#include "features/auth/data/auth_providers.h"
#include "features/chat/data/messages_repository_provider.h"
#include "features/chat/presentation/controller/chat_controller_provider.h"
#include "features/chat/presentation/screen/chat_screen_links.h"
#include "features/chat/presentation/screen/chat_screen_view_model.h"
#include "features/chat/presentation/timeline_model.h"
#include "platform/storage/known_folders_provider.h"
#include "services/ws/ws_event_router.h"
#include "shared/navigation/pedido_de_foco_provider.h"
#include "support/harness/qml_harness.h"
#include "support/harness/test_main.h"

#include "chat_controller_rig.h"

#include <QQuickItem>
#include <QQuickWindow>
#include <QTest>

using namespace std::chrono_literals;

namespace {

// Generous, for loaded machines and sanitized builds; nothing waits this long when all goes well.
constexpr int kChatScreenWaitMs = 15000;

// What the screen asked of the conversation list and the event router.
struct ChatScreenLinksRecord {
    // Filled by the tests and read by the lookup link; an id that is not in here is a conversation
    // the screen knows nothing about.
    QHash<qint64, ChatConversationInfo> conversations;
    // One entry per call, in order and with repeats, so tests ask whether an id is contained
    // rather than compare the list.
    QList<qint64> markedRead;
    qint64 active = -1;
};

// Builds a text message of the group in the JSON form the fake server keeps. The time is in
// milliseconds, like the clock's nowMs().
QJsonObject chatScreenServerMessage(qint64 id, const QString& sender, const QString& text, qint64 ts)
{
    return {{"id", id}, {"conversation_id", ChatControllerRig::kGroup}, {"sender", sender},
            {"message", text}, {"msg_type", "text"}, {"ts", ts}};
}

} // namespace

// The chat screen over a real messages repository, cache and controller, against the fake
// chat server: opening, sending with the ticks that follow the server, the offline queue,
// failures, selection mode, the unread divider, and the jump to a quoted message that is
// several pages back.
class TestChatScreen : public QObject {
    Q_OBJECT
    std::unique_ptr<ChatControllerRig> rig;
    std::unique_ptr<QmlHarness> harness;
    // Shared with the link callbacks that open() creates, which hold their own reference and so do
    // not depend on this member.
    std::shared_ptr<ChatScreenLinksRecord> links;
    // The router's own container: it delivers the server's events to the same repository.
    std::unique_ptr<ProviderContainer> routerContainer;
    // Built over routerContainer, so it has to be destroyed before that container.
    std::unique_ptr<WsEventRouter> router;
    // This pointer and the two below belong to the loaded screen: open() sets them, and they
    // dangle once the harness is reset.
    QQuickItem* root = nullptr;
    ChatScreenViewModel* vm = nullptr;
    QQuickItem* list = nullptr;

    // Server history of the group: `count` messages from ana, one minute apart.
    void seed(int count, qint64 unread = 0)
    {
        FakeMessagesState& messages = rig->rig.server->state().messages;
        // Chosen so that the newest message falls on the present moment: with count 3 the messages
        // lie at now minus 2 minutes, now minus 1 minute, and now.
        const qint64 start = rig->rig.clock->nowMs() - qint64(count) * 60'000;
        for (int i = 1; i <= count; ++i)
            messages.messages << chatScreenServerMessage(i, "ana", QStringLiteral("mensagem %1").arg(i), start + i * 60'000);
        // Keeps ids given out later clear of the seeded ones, which run from 1 to count.
        messages.nextMessageId = count + 1;
        ChatConversationInfo info;
        info.id = ChatControllerRig::kGroup;
        info.kind = ChatConversationKind::group;
        info.title = QStringLiteral("Equipa");
        // Only the number of unread messages is known here; which message is the first unread one
        // has to be worked out by the screen from its history.
        info.unreadCount = unread;
        links->conversations.insert(info.id, info);
    }

    // Returns false instead of failing by itself, since QVERIFY cannot be used in a function with
    // a result; callers write QVERIFY(open()). Call seed() first so that the history and title
    // exist when the screen asks for them.
    bool open()
    {
        ProviderContainer& c = harness->container;
        rig->rig.wire(c); // the clock, the folders and a cookie jar over them
        // The overrides must be in place before load() below, because the QML creates its view
        // model from this container. They hand the screen the very objects the test inspects and
        // the router writes to.
        c.overrideWithValue(chatControllerProvider(ChatControllerRig::kGroup), rig->controller);
        c.overrideWithValue(messagesRepositoryProvider, rig->repo);
        c.overrideWithValue(appDatabaseProvider, rig->db);
        // The user is "eu" here and in the router's container alike; both sides must agree on
        // which messages are the user's own.
        c.overrideWithValue(currentUsernameProvider, std::make_shared<QString>(QStringLiteral("eu")));
        auto chatLinks = std::make_shared<ChatScreenLinks>();
        std::shared_ptr<ChatScreenLinksRecord> record = links;
        chatLinks->lookup = [record](qint64 id) -> std::optional<ChatConversationInfo> {
            if (!record->conversations.contains(id))
                return std::nullopt;
            return record->conversations.value(id);
        };
        // An empty connection: the screen is not told of later changes to the record, so it has to
        // be complete before opening.
        chatLinks->onConversationsChanged = [](QObject*, std::function<void()>) { return QMetaObject::Connection(); };
        // The body has no suspension point, so the id is recorded during the call itself.
        chatLinks->markRead = [record](qint64 id) -> QCoro::Task<> {
            record->markedRead << id;
            co_return;
        };
        // A plain pointer, used even while the screen is being torn down, so the router has to
        // outlive the harness.
        WsEventRouter* events = router.get();
        chatLinks->activeConversationId = [events] { return events->activeConversationId(); };
        chatLinks->setActiveConversationId = [events](qint64 id) { events->setActiveConversationId(id); };
        c.overrideWithValue(chatScreenLinksProvider, chatLinks);

        root = harness->load(QStringLiteral("features/chat/presentation/screen/ChatScreen.qml"),
                             {{"routeArguments", QVariantMap{{"conversationId", ChatControllerRig::kGroup}}}}, {900, 700});
        if (!root)
            return false;
        vm = root->findChild<ChatScreenViewModel*>();
        list = harness->find(QStringLiteral("chatHistory"));
        // All pointers are set once this is true, so tests use vm and list without checking them
        // again.
        return vm && list;
    }

    int shownCount() const { return list->property("count").toInt(); }
    // Row 0 of the timeline is the newest message and higher rows are older.
    QVariant newest(int role) const { return vm->timeline()->data(vm->timeline()->index(0), role); }
    // Null while no item exists for that key, which can be the case for a message far outside the
    // view.
    QQuickItem* row(const QString& key) const { return QmlHarness::findUnder(list, QStringLiteral("historyRow:") + key); }
    // Looks up the bubble and its ticks afresh on each call, so it can be polled while items are
    // created or replaced. Without ticks it gives an empty text, which simply does not match yet.
    QString ticksOfNewest() const
    {
        QQuickItem* bubble = QmlHarness::findUnder(list, QStringLiteral("bubble:") + newest(TimelineModel::MessageKeyRole).toString());
        QQuickItem* ticks = QmlHarness::findUnder(bubble, QStringLiteral("bubble.ticks"));
        return ticks ? ticks->property("status").toString() : QString();
    }
    // Goes through the real field and the Return key, so the composer's own handling is covered,
    // not just the controller's send.
    void typeAndSend(const QString& text)
    {
        QQuickItem* field = harness->find(QStringLiteral("composer.field"));
        QVERIFY(field);
        harness->type(field, text);
        QTest::keyClick(harness->view(), Qt::Key_Return);
    }

private slots:
    // Qt Test runs this before each test, so no history, fault or selection carries over. The rig
    // comes first because its repository goes into the router's container.
    void init()
    {
        rig = std::make_unique<ChatControllerRig>();
        rig->setOnline(true);
        harness = std::make_unique<QmlHarness>();
        links = std::make_shared<ChatScreenLinksRecord>();
        routerContainer = std::make_unique<ProviderContainer>();
        // The same repository as the screen's: a receipt given to the router changes the message
        // the screen is showing.
        routerContainer->overrideWithValue(messagesRepositoryProvider, rig->repo);
        routerContainer->overrideWithValue(currentUsernameProvider, std::make_shared<QString>(QStringLiteral("eu")));
        router = std::make_unique<WsEventRouter>(*routerContainer);
    }
    void cleanup()
    {
        // The screen goes first because closing it still calls the router to clear the active
        // conversation. The router follows, then its container, and last the rig whose objects
        // they all use. A test may already have reset the harness; a second reset does nothing.
        harness.reset();
        router.reset();
        routerContainer.reset();
        rig.reset();
        root = nullptr;
        vm = nullptr;
        list = nullptr;
    }

    void opensWithTheHistoryAndTellsTheRouter()
    {
        seed(3);
        QVERIFY(open());
        QTRY_COMPARE_WITH_TIMEOUT(shownCount(), 3, kChatScreenWaitMs);
        QCOMPARE(harness->find(QStringLiteral("chatTitleText"))->property("text").toString(), QStringLiteral("Equipa"));
        QVERIFY(harness->find(QStringLiteral("voiceCall"))->isVisible());
        QVERIFY(harness->find(QStringLiteral("videoCall"))->isVisible());
        QCOMPARE(router->activeConversationId(), ChatControllerRig::kGroup);
        // Awaited, unlike the router's conversation above, which is already set by the time the
        // history shows.
        QTRY_VERIFY_WITH_TIMEOUT(links->markedRead.contains(ChatControllerRig::kGroup), kChatScreenWaitMs);
        // The newest message stands at the bottom of the view.
        QQuickItem* newestRow = row(QStringLiteral("msg-id-3"));
        QQuickItem* oldestRow = row(QStringLiteral("msg-id-1"));
        QVERIFY(newestRow && oldestRow);
        // Scene coordinates grow downwards, so the larger y is the lower row.
        QVERIFY(newestRow->mapToScene({0, 0}).y() > oldestRow->mapToScene({0, 0}).y());

        harness.reset(); // the screen goes: the router no longer treats the chat as open
        QCOMPARE(router->activeConversationId(), qint64(-1));
    }

    void sentMessageFollowsTheServerTicks()
    {
        seed(2);
        QVERIFY(open());
        QTRY_COMPARE_WITH_TIMEOUT(shownCount(), 2, kChatScreenWaitMs);
        FakeChatServer::Fault slow;
        // The delay is counted on the rig's clock and applies to one request, which holds the
        // message in "sending" for as long as the test needs.
        slow.delay = 5s;
        slow.times = 1;
        rig->rig.server->injectFault(QStringLiteral("/api/send.php"), slow);

        typeAndSend(QStringLiteral("Olá equipa"));
        // The bubble is there at once, before the server answers.
        QTRY_COMPARE_WITH_TIMEOUT(shownCount(), 3, kChatScreenWaitMs);
        QCOMPARE(newest(TimelineModel::BodyRole).toString(), QStringLiteral("Olá equipa"));
        QTRY_COMPARE_WITH_TIMEOUT(ticksOfNewest(), QStringLiteral("sending"), kChatScreenWaitMs);

        QTRY_COMPARE_WITH_TIMEOUT(rig->requests(QStringLiteral("/api/send.php")), 1, kChatScreenWaitMs); // held by the server until its time passes
        // Only after the request has arrived: time advanced earlier would pass before the server
        // starts counting the delay, and the answer would stay held.
        rig->rig.clock->advance(5s);
        QTRY_COMPARE_WITH_TIMEOUT(newest(TimelineModel::StatusRole).toString(), QStringLiteral("sent"), kChatScreenWaitMs);
        QTRY_COMPARE_WITH_TIMEOUT(ticksOfNewest(), QStringLiteral("sent"), kChatScreenWaitMs);
        // The id from the server's reply, which the receipts below need to name the message.
        const qint64 id = newest(TimelineModel::IdRole).toLongLong();
        QVERIFY(id > 0);

        // Hands the event to the router in the form of a server event, so it takes the route
        // through the repository to the ticks.
        const auto receipt = [&](const char* status) {
            router->onEvent({{"event", "receipt:status"}, {"data", QJsonObject{{"message_id", id}, {"status", status}}}});
        };
        receipt("delivered");
        QTRY_COMPARE_WITH_TIMEOUT(ticksOfNewest(), QStringLiteral("delivered"), kChatScreenWaitMs);
        receipt("read");
        QTRY_COMPARE_WITH_TIMEOUT(ticksOfNewest(), QStringLiteral("read"), kChatScreenWaitMs);
        // Two seeded messages and one sent: the reply and both receipts changed the existing
        // bubble and added no second one.
        QCOMPARE(shownCount(), 3);
        QCOMPARE(rig->requests(QStringLiteral("/api/send.php")), 1);
    }

    void offlineMessageIsQueuedThenSentOnce()
    {
        seed(1);
        QVERIFY(open());
        QTRY_COMPARE_WITH_TIMEOUT(shownCount(), 1, kChatScreenWaitMs);
        rig->setOnline(false);
        // Lets the event loop run once so that anything queued by going offline is handled before
        // the message is typed.
        QTest::qWait(0);
        typeAndSend(QStringLiteral("sem rede"));
        QTRY_COMPARE_WITH_TIMEOUT(newest(TimelineModel::StatusRole).toString(), QStringLiteral("queued"), kChatScreenWaitMs);
        QTRY_COMPARE_WITH_TIMEOUT(ticksOfNewest(), QStringLiteral("queued"), kChatScreenWaitMs);

        // Coming back online is the only trigger; nothing is tapped or typed again.
        rig->setOnline(true);
        QTRY_COMPARE_WITH_TIMEOUT(newest(TimelineModel::StatusRole).toString(), QStringLiteral("sent"), kChatScreenWaitMs);
        QTRY_COMPARE_WITH_TIMEOUT(shownCount(), 2, kChatScreenWaitMs);
        // One request in total, so the offline attempt did not reach the server and the queue was
        // sent once.
        QCOMPARE(rig->requests(QStringLiteral("/api/send.php")), 1);
    }

    void failedMessageOffersRetry()
    {
        seed(1);
        QVERIFY(open());
        QTRY_COMPARE_WITH_TIMEOUT(shownCount(), 1, kChatScreenWaitMs);
        FakeChatServer::Fault refused;
        // The server answers with an error, which ends in "failed"; being offline, by contrast,
        // leaves a message "queued".
        refused.status = 400;
        rig->rig.server->injectFault(QStringLiteral("/api/send.php"), refused);
        typeAndSend(QStringLiteral("vai falhar"));
        QTRY_COMPARE_WITH_TIMEOUT(newest(TimelineModel::StatusRole).toString(), QStringLiteral("failed"), kChatScreenWaitMs);

        const QString key = newest(TimelineModel::MessageKeyRole).toString();
        QQuickItem* bubble = QmlHarness::findUnder(list, QStringLiteral("bubble:") + key);
        QVERIFY(bubble);
        // The failed message keeps its menu (where it can be discarded) and offers a retry.
        QVERIFY(bubble->property("menuEnabled").toBool());
        QTRY_VERIFY_WITH_TIMEOUT(QmlHarness::findUnder(bubble, QStringLiteral("bubble.retry")), kChatScreenWaitMs);

        // Removed before the tap so that the retry meets a server that accepts it.
        rig->rig.server->clearFaults();
        harness->click(QmlHarness::findUnder(bubble, QStringLiteral("bubble.retry")));
        QTRY_COMPARE_WITH_TIMEOUT(newest(TimelineModel::StatusRole).toString(), QStringLiteral("sent"), kChatScreenWaitMs);
        // The retry reuses the failed message: one seeded and one typed make two, not three.
        QCOMPARE(shownCount(), 2);
    }

    void unreadDividerStandsAboveTheFirstUnread()
    {
        // Four messages with two unread: ids 3 and 4 are the unread ones, so the divider belongs
        // above 3.
        seed(4, 2);
        QVERIFY(open());
        QTRY_COMPARE_WITH_TIMEOUT(shownCount(), 4, kChatScreenWaitMs);
        // The view model gives ids to QML as floating-point numbers, and QCOMPARE needs the same
        // type on both sides, hence 3.0.
        QTRY_COMPARE_WITH_TIMEOUT(vm->unreadAnchorId(), 3.0, kChatScreenWaitMs);
        QQuickItem* divider = QmlHarness::findUnder(row(QStringLiteral("msg-id-3")), QStringLiteral("unreadDividerText"));
        QVERIFY(divider);
        QCOMPARE(divider->property("text").toString(), QStringLiteral("2 mensagens não lidas"));
        // The divider marks the boundary only; the second unread message has none.
        QVERIFY(!QmlHarness::findUnder(row(QStringLiteral("msg-id-4")), QStringLiteral("unreadDividerText")));
    }

    void selectionKeepsTheOrderAndEndsWithTheConversation()
    {
        seed(3);
        QVERIFY(open());
        QTRY_COMPARE_WITH_TIMEOUT(shownCount(), 3, kChatScreenWaitMs);
        vm->enterSelection(1); // the action panel's "Encaminhar"
        QTRY_VERIFY_WITH_TIMEOUT(harness->find(QStringLiteral("selectionBar"))->isVisible(), kChatScreenWaitMs);
        QCOMPARE(harness->find(QStringLiteral("selectionTitle"))->property("text").toString(), QStringLiteral("1 selecionada"));

        const auto tap = [&](const char* key) {
            // A function rather than a pointer, so each try searches again until the tap area
            // exists in the bubble.
            const auto target = [&] {
                return QmlHarness::findUnder(QmlHarness::findUnder(list, QStringLiteral("bubble:") + QLatin1String(key)),
                                      QStringLiteral("bubble.selectionTap"));
            };
            QTRY_VERIFY_WITH_TIMEOUT(target(), kChatScreenWaitMs);
            harness->click(target());
        };
        tap("msg-id-3");
        tap("msg-id-2");
        // The order of selection, not of the timeline: 1 came from entering the mode, then 3 and 2
        // were tapped.
        QCOMPARE(vm->selectedKeys(), (QStringList{"msg-id-1", "msg-id-3", "msg-id-2"}));
        QCOMPARE(harness->find(QStringLiteral("selectionTitle"))->property("text").toString(), QStringLiteral("3 selecionadas"));
        // A second tap takes the message out and leaves the others in their order.
        tap("msg-id-1");
        QCOMPARE(vm->selectedKeys(), (QStringList{"msg-id-3", "msg-id-2"}));
        QVERIFY(harness->find(QStringLiteral("selectionForward"))->isEnabled());
        tap("msg-id-3");
        tap("msg-id-2");
        // Nothing selected: selection mode stays, forwarding is off.
        QCOMPARE(harness->find(QStringLiteral("selectionTitle"))->property("text").toString(), QStringLiteral("Selecionar"));
        QVERIFY(!harness->find(QStringLiteral("selectionForward"))->isEnabled());
        QVERIFY(vm->selectionMode());
        // Selects one message again, so that changing the conversation has a selection to clear.
        tap("msg-id-2");

        // Another conversation in the same screen: nothing selected in the previous one
        // can be forwarded, and the new one is marked read once it shows (its only message
        // is the user's own, so only the marking at opening can do it).
        const qint64 other = 77;
        // Stored on the server before the switch, so the new conversation has something to show.
        // It is not added to the links record, so lookup finds no details for it.
        rig->rig.server->state().messages.messages << QJsonObject{{"id", 900}, {"conversation_id", other}, {"sender", "eu"},
                                                                 {"message", "oi"}, {"msg_type", "text"},
                                                                 {"ts", rig->rig.clock->nowMs()}};
        // Changes the conversation of the loaded screen without loading it again. The checks right
        // below do not wait: the view model must have switched and dropped its selection by the
        // time setProperty returns.
        root->setProperty("routeArguments", QVariantMap{{"conversationId", other}});
        QCOMPARE(vm->conversationId(), other);
        QVERIFY(!vm->selectionMode());
        QVERIFY(vm->selectedKeys().isEmpty());
        QTRY_VERIFY_WITH_TIMEOUT(!harness->find(QStringLiteral("selectionBar"))->isVisible(), kChatScreenWaitMs);
        QCOMPARE(router->activeConversationId(), other);
        QTRY_VERIFY_WITH_TIMEOUT(links->markedRead.contains(other), kChatScreenWaitMs);
    }

    void quoteTapJumpsSeveralPagesBack()
    {
        seed(299);
        QJsonObject reply = chatScreenServerMessage(300, "ana", QStringLiteral("respondendo"), rig->rig.clock->nowMs());
        reply.insert("reply_to_id", 12);
        rig->rig.server->state().messages.messages << reply;
        // seed(299) left the next id at 300, which the reply now uses.
        rig->rig.server->state().messages.nextMessageId = 301;
        QVERIFY(open());
        QTRY_VERIFY_WITH_TIMEOUT(row(QStringLiteral("msg-id-300")), kChatScreenWaitMs);
        // A negative row means the message is not in the timeline. This makes sure the jump really
        // has to fetch older pages.
        QVERIFY(vm->rowOf(12) < 0);

        // The quoted message is neither loaded nor cached: "carregando…", then the placeholder.
        QQuickItem* bubble = QmlHarness::findUnder(list, QStringLiteral("bubble:msg-id-300"));
        QTRY_COMPARE_WITH_TIMEOUT(QmlHarness::findUnder(bubble, QStringLiteral("replyQuoted.text"))->property("text").toString(),
                                  QStringLiteral("mensagem original"), kChatScreenWaitMs);

        harness->click(QmlHarness::findUnder(bubble, QStringLiteral("replyQuoted")));
        QTRY_VERIFY_WITH_TIMEOUT(vm->jumping(), kChatScreenWaitMs);
        // Time runs while the jump pages through the history.
        QTRY_VERIFY_WITH_TIMEOUT((rig->rig.clock->advance(60ms), vm->highlightId() == 12.0), 20000);
        // Counts from the start of the test, the request made on opening included.
        QVERIFY(rig->requests(QStringLiteral("/api/get_messages.php")) >= 3);
        QQuickItem* target = row(QStringLiteral("msg-id-12"));
        QVERIFY(target);
        QTRY_VERIFY_WITH_TIMEOUT(QmlHarness::findUnder(target, QStringLiteral("bubble:msg-id-12"))->property("highlighted").toBool(), kChatScreenWaitMs);
        // Measured against the list's own top edge. The range accepts a row that is partly
        // visible: from just above the view, at minus its height, to the list's bottom edge.
        const qreal top = target->mapToItem(list, {0, 0}).y();
        QVERIFY2(top >= -target->height() && top <= list->height(), qPrintable(QString::number(top)));

        rig->rig.clock->advance(std::chrono::milliseconds(ChatScreenViewModel::kHighlightMs));
        // 0 stands for no highlighted message.
        QTRY_COMPARE_WITH_TIMEOUT(vm->highlightId(), 0.0, kChatScreenWaitMs);
        QVERIFY(!vm->jumping());
    }

    void focusRequestJumpsToItsMessage()
    {
        seed(5);
        const std::shared_ptr<PedidoDeFocoNotifier> requests = harness->container.read(pedidoDeFocoProvider);
        // Set before the screen exists, so opening meets a request that is already waiting, but
        // for conversation 99 and not this one.
        requests->set(PedidoDeFoco{99, 2});
        QVERIFY(open());
        QTRY_COMPARE_WITH_TIMEOUT(shownCount(), 5, kChatScreenWaitMs);
        // That nothing happens cannot be awaited, so a wrong jump gets a short while to show
        // itself.
        QTest::qWait(50);
        QCOMPARE(requests->pedido(), (PedidoDeFoco{99, 2})); // another conversation's request waits
        QCOMPARE(vm->jumpTargetId(), 0.0);

        // This time the screen is already open and has to notice the new request by itself.
        requests->set(PedidoDeFoco{ChatControllerRig::kGroup, 2});
        QTRY_VERIFY_WITH_TIMEOUT((rig->rig.clock->advance(60ms), vm->highlightId() == 2.0), 20000);
        // The request is used up by the jump; left in place, it could start the same jump again.
        QVERIFY(!requests->pedido());
    }

    void jumpToAMessageThatIsNotThereSaysSo()
    {
        seed(5);
        QVERIFY(open());
        QTRY_COMPARE_WITH_TIMEOUT(shownCount(), 5, kChatScreenWaitMs);
        QString shown;
        // Connected before the jump starts, so a message shown early is not missed.
        connect(vm, &ChatScreenViewModel::snackBar, this, [&](const QString& text) { shown = text; });
        vm->jumpToMessage(4444);
        // Waits for the jump to end, not for the text: the search has to give up by itself once
        // the history holds no such id.
        QTRY_VERIFY_WITH_TIMEOUT((rig->rig.clock->advance(150ms), !vm->jumping()), 20000);
        QCOMPARE(shown, QStringLiteral("Mensagem não encontrada nesta conversa."));
        // The target is cleared after a failed jump too, leaving the screen ready for the next
        // one.
        QCOMPARE(vm->jumpTargetId(), 0.0);
    }
};

KOVA_TEST_MAIN(TestChatScreen)
#include "tst_chat_screen.moc"
