/*
 * Loads MessageActions.qml in a window over a repository, a local database, a chat controller and
 * a fake server, and drives it by object names. A test calls load() first, puts messages into the
 * local database with store(), opens the panel by a message key and clicks a tile. The server
 * knows only what a test adds to its state, so a message can exist locally and still be refused
 * there. Forwarding goes from forwardMessages() through the recipients sheet, where tick() picks
 * rows, to one request per message. Outcomes are read from signals, the database and the requests
 * the server received.
 */
#include "core/conversation/dm_conversation_id.h"
#include "core/time/server_clock.h"
#include "data/local/app_database.h"
#include "data/local/app_database_provider.h"
#include "data/local/stores/cache_write_maps.h"
#include "data/ws/ws_client_presence.h"
#include "features/auth/data/auth_providers.h"
#include "features/chat/data/message_cache_map.h"
#include "features/chat/data/messages_api_provider.h"
#include "features/chat/data/messages_repository.h"
#include "features/chat/data/messages_repository_provider.h"
#include "features/chat/data/temp_id_for_nonce.h"
#include "screens/chat/controller/chat_controller.h"
#include "screens/chat/controller/chat_controller_provider.h"
#include "screens/forward/recipient_rows_model.h"
#include "screens/forward/recipients_view_model.h"
#include "platform/media/media_platform_providers.h"
#include "services/session/session_providers.h"
#include "support/fake_server/fake_data_user.h"
#include "support/harness/await_task.h"
#include "support/harness/qml_harness.h"
#include "support/harness/sidebar_harness.h"
#include "support/harness/test_main.h"
#include "support/harness/test_metatypes.h"
#include "support/platform/fake_clipboard.h"

#include <QJsonArray>
#include <QLoggingCategory>
#include <QQuickItem>
#include <QSignalSpy>
#include <QTest>

namespace {

// Every stored message lies in this group and the controller is opened for it. It also turns up
// among the recipients, with the key "g:5".
constexpr qint64 kActionsGroup = 5;

// Gives a message for the local database only; the server hears nothing of it.
Message actionsStoredMessage(qint64 id, const QString& sender, const QString& body,
                             MessageStatus status = MessageStatus::sent)
{
    Message m;
    m.id = id;
    m.conversationId = kActionsGroup;
    m.sender = sender;
    m.body = body;
    m.status = status;
    m.timestamp = QDateTime::currentDateTime();
    return m;
}

} // namespace

// The message actions as a user meets them, by object name: the panel's entries per
// message, a favourite the server refuses, and forwarding through the recipients sheet
// against the fake chat server.
class TestMessageActions : public QObject {
    Q_OBJECT

    std::unique_ptr<QmlHarness> harness;
    std::unique_ptr<SidebarHarness> sidebar;
    std::shared_ptr<AppDatabase> db;
    std::shared_ptr<MessagesRepository> repo;
    std::shared_ptr<ChatController> controller;
    std::shared_ptr<FakeClipboard> clipboard;
    // Made once with the test object and handed to the repository of each load(); cleanup() leaves
    // it alone.
    std::shared_ptr<WsClientPresence> events = std::make_shared<WsClientPresence>();
    // Not owned here: it is the item harness->load() returned, and cleanup() clears it before the
    // harness goes.
    QQuickItem* root = nullptr;
    std::unique_ptr<QSignalSpy> notices;

    FakeServerState& state() { return sidebar->server().state(); }

    // Builds everything from the container up. The overrides have to be in place before the QML is
    // loaded, so that the page gets this repository, controller and clipboard. Answers false if
    // the QML gives no root item; the tests wrap the call in QVERIFY to stop there.
    bool load(QSize size = {1100, 720})
    {
        harness = std::make_unique<QmlHarness>();
        // The clock starts at the present time, turned from milliseconds into microseconds by the
        // factor 1000.
        sidebar = std::make_unique<SidebarHarness>(harness->container, QStringLiteral("eu"),
                                                   std::make_shared<FakeClock>(QDateTime::currentMSecsSinceEpoch() * 1000));
        ProviderContainer& c = harness->container;
        c.overrideWithValue(currentUsernameProvider, std::make_shared<QString>(QStringLiteral("eu")));
        clipboard = std::make_shared<FakeClipboard>();
        c.overrideWithValue<Clipboard>(clipboardProvider, clipboard);
        db = c.read(appDatabaseProvider);
        MessagesRepository::Options options;
        options.clock = sidebar->sharedClock();
        options.serverClock = std::make_shared<ServerClock>(sidebar->sharedClock());
        repo = MessagesRepository::create(c.read(messagesApiProvider), QStringLiteral("eu"), db, events, options);
        c.overrideWithValue(messagesRepositoryProvider, repo);
        ChatController::Services services;
        services.repository = repo;
        controller = std::make_shared<ChatController>(kActionsGroup, std::nullopt, std::move(services));
        c.overrideWithValue(chatControllerProvider(kActionsGroup), controller);

        FakeServerState& s = state();
        s.actingUser = QStringLiteral("eu");
        s.messages.currentUser = QStringLiteral("eu");
        const qint64 now = QDateTime::currentMSecsSinceEpoch();
        // The group is entered twice on the server, in the sidebar's list and with its members,
        // and once more in the local database below.
        s.sidebar.addGroup(kActionsGroup, QStringLiteral("Equipa"), now - 1000);
        s.groups.insert(kActionsGroup, QJsonObject{{"id", kActionsGroup},
                                                   {"members", QJsonArray{QJsonObject{{"user_name", "eu"}}}}});
        // Waited for, so the conversation is in the database before the page loads.
        awaitTask(db->upsertConversation(CacheWriteMaps::conversation(
            {{"id", kActionsGroup}, {"type", "group"}, {"title", "Equipa"}, {"updated_at", 1}})));

        root = harness->load(QStringLiteral("screens/chat/actions/MessageActions.qml"),
                             {{"controller", QVariant::fromValue<QObject*>(controller.get())}}, size);
        if (!root)
            return false;
        // The signal is declared in QML and has no C++ member to point to, hence the form with
        // SIGNAL().
        notices = std::make_unique<QSignalSpy>(root, SIGNAL(notice(QString)));
        harness->settle();
        return true;
    }

    // Writes straight to the local database and waits for it, so the message can be found as soon
    // as this returns.
    void store(const Message& message) { awaitTask(db->insertMessage(MessageCacheMap::messageWrite(message))); }

    // Adds each person as a user and as an accepted contact of "eu". The number is padded to two
    // digits in the name only: the eighth is pessoa07, shown as "Pessoa 7".
    void addContacts(int count)
    {
        for (int i = 0; i < count; ++i) {
            const QString name = QStringLiteral("pessoa%1").arg(i, 2, 10, QLatin1Char('0'));
            state().users.insert(name, QJsonObject{{"display_name", QStringLiteral("Pessoa %1").arg(i)}});
            state().contactRows.append(QJsonObject{{"id", state().nextContactId++},
                                                   {"owner_name", "eu"},
                                                   {"contact_name", name},
                                                   {"status", "accepted"}});
        }
    }

    // Opens the panel of a message and answers its tiles' object names, in order.
    QStringList openPanel(const QString& key)
    {
        // The QML function takes its arguments as QVariant, so the key and the point are each
        // wrapped in one; the empty QVariant leaves the second argument undefined.
        QMetaObject::invokeMethod(root, "openFor", Q_ARG(QVariant, key), Q_ARG(QVariant, QVariant()),
                                  Q_ARG(QVariant, QVariant::fromValue(QPointF(200, 150))));
        QObject* card = harness->findObject(QStringLiteral("messageActions.popover"));
        QObject* sheet = harness->findObject(QStringLiteral("messageActions.sheet"));
        if (!card || !sheet)
            return {};
        // Either form will do, as the window's width decides which one opens. If neither does
        // within the default wait, the marker text is answered, which a test can expect like any
        // other result.
        if (!QTest::qWaitFor([&] { return card->property("opened").toBool() || sheet->property("opened").toBool(); }))
            return {u"<panel not opened>"_qs};
        harness->settle();
        QStringList tiles;
        // The answer follows the order of this list and holds the tiles that exist and are
        // visible. The loop's key hides the parameter of the same name.
        for (const char* key : {"tentar_novamente", "descartar", "responder", "responder_particular", "copiar", "dados",
                                "encaminhar", "favoritar"}) {
            QQuickItem* tile = harness->find(QString::fromLatin1(key));
            if (tile && tile->isVisible())
                tiles << QString::fromLatin1(key);
        }
        return tiles;
    }

    void clickTile(const QString& key)
    {
        QQuickItem* tile = harness->find(key);
        // On failure QVERIFY returns from this helper only, so by default the calling test goes
        // on, already marked as failed.
        QVERIFY2(tile, qPrintable(key));
        harness->click(tile);
    }

    // The last notice the actions gave the screen for its snack bar.
    QString lastNotice() const
    {
        return notices && !notices->isEmpty() ? notices->last().first().toString() : QString();
    }

    // Null until the sheet exists, so tests wait for this before they use the view model or call
    // tick().
    RecipientsViewModel* recipients() const
    {
        QObject* sheet = harness->findObject(QStringLiteral("recipientsSheet"));
        return sheet ? qobject_cast<RecipientsViewModel*>(sheet->property("viewModel").value<QObject*>()) : nullptr;
    }

    // Clicks a recipient's row as a user would, scrolling to it first; a second call for the same
    // key unticks it.
    void tick(const QString& key)
    {
        QQuickItem* list = harness->find(QStringLiteral("recipients.list"));
        QVERIFY(list);
        QTRY_VERIFY2(indexOf(key) >= 0, qPrintable(key)); // the contacts may still be on their way
        // Looked up again after the wait, as the row's number is only known once the contacts are
        // in.
        const int row = indexOf(key);
        // The row may lie outside the visible part: bring it in (ListView.Contain).
        QMetaObject::invokeMethod(list, "positionViewAtIndex", Q_ARG(int, row), Q_ARG(int, 4));
        harness->settle();
        // On a busy machine the view may make the row's delegate a few frames later, and the
        // sheet may still be sliding in.
        const QString name = QStringLiteral("recipient.") + key;
        QVERIFY2(harness->clickWhenInside(name), qPrintable(key));
    }

    // Searches the rows by key, "u:" and a name for people or "g:" and an id for groups, and
    // answers -1 if there is none. It uses recipients() without a check, so the sheet must be
    // there.
    int indexOf(const QString& key)
    {
        const auto& rows = recipients()->rows();
        for (int i = 0; i < rows->rowCount(); ++i)
            if (rows->data(rows->index(i), RecipientRowsModel::KeyRole).toString() == key)
                return i;
        return -1;
    }

private slots:
    void initTestCase() { QLoggingCategory::setFilterRules("qt.httpserver.warning=false\nkova.warning=false"); }
    void cleanup()
    {
        // The order matters. The spy watches root, and the QML was given the controller as a bare
        // pointer, so both go before what they point to. The controller uses the repository, which
        // is disposed of before the database is let go.
        notices.reset();
        root = nullptr;
        harness.reset();
        controller.reset();
        // Null if load() stopped before it made the repository.
        if (repo)
            repo->dispose();
        repo.reset();
        db.reset();
        sidebar.reset();
    }

    void panelEntriesFollowTheMessage_data()
    {
        QTest::addColumn<Message>("message");
        QTest::addColumn<QString>("key");
        QTest::addColumn<QStringList>("tiles");

        // A message without a server id gets its local id from its nonce, and its key is
        // "msg-nonce-" followed by that nonce. Those with a server id are found by "msg-id-" and
        // the number.
        Message queued = actionsStoredMessage(tempIdForNonce(u"n41"), "eu", "na fila", MessageStatus::queued);
        queued.clientNonce = QStringLiteral("n41");
        QTest::newRow("own queued: retry and discard first, no reply, forward or favourite")
            << queued << u"msg-nonce-n41"_qs
            << QStringList{u"tentar_novamente"_qs, u"descartar"_qs, u"copiar"_qs, u"dados"_qs};
        // Message 50 is stored, but the key names none, so openPanel() waits in vain and answers
        // its marker.
        QTest::newRow("a key of no cached message opens nothing")
            << actionsStoredMessage(50, "ana", "x") << u"msg-ts-1700000000000000"_qs
            << QStringList{u"<panel not opened>"_qs};
        QTest::newRow("someone's message in a group")
            << actionsStoredMessage(51, "ana", "bom dia") << u"msg-id-51"_qs
            << QStringList{u"responder"_qs, u"responder_particular"_qs, u"copiar"_qs, u"dados"_qs, u"encaminhar"_qs, u"favoritar"_qs};
        QTest::newRow("own message in a group")
            << actionsStoredMessage(52, "eu", "olá") << u"msg-id-52"_qs
            << QStringList{u"responder"_qs, u"copiar"_qs, u"dados"_qs, u"encaminhar"_qs, u"favoritar"_qs};
    }
    void panelEntriesFollowTheMessage()
    {
        QFETCH(Message, message);
        QFETCH(QString, key);
        QFETCH(QStringList, tiles);
        QVERIFY(load());
        store(message);
        QCOMPARE(openPanel(key), tiles);
    }

    void failedMessageIsRetriedOrDiscarded()
    {
        QVERIFY(load());
        Message failed = actionsStoredMessage(0, "eu", "não saiu", MessageStatus::failed);
        failed.clientNonce = QStringLiteral("nonce-41");
        // The id depends on the nonce, so the 0 given above is replaced once the nonce is set.
        failed.id = tempIdForNonce(failed.clientNonce);
        store(failed);
        // The nonce itself begins with "nonce-", which is why the word appears twice.
        const QString key = u"msg-nonce-nonce-41"_qs;
        QCOMPARE(openPanel(key),
                 (QStringList{u"tentar_novamente"_qs, u"descartar"_qs, u"copiar"_qs, u"dados"_qs}));
        clickTile(u"descartar"_qs);
        // Discarding takes the message out of the local database, not just off the screen; this
        // happens after the click, so it is polled for.
        QTRY_VERIFY(!awaitTask(db->messageById(*failed.id)).has_value());
    }

    void narrowWindowOpensTheSheetAndCopies()
    {
        // 420 pixels are narrow enough for the sheet to open in place of the popover, as the two
        // checks below confirm.
        QVERIFY(load({420, 760}));
        store(actionsStoredMessage(61, "ana", "  texto para copiar "));
        QVERIFY(!openPanel(u"msg-id-61"_qs).isEmpty());
        QVERIFY(harness->findObject(u"messageActions.sheet"_qs)->property("opened").toBool());
        QVERIFY(!harness->findObject(u"messageActions.popover"_qs)->property("opened").toBool());
        clickTile(u"copiar"_qs);
        QTRY_COMPARE(lastNotice(), u"Texto copiado"_qs);
        // The body was stored with spaces around it, and the clipboard gets it trimmed, in a
        // single write.
        QCOMPARE(clipboard->writtenTexts, QStringList{u"texto para copiar"_qs});
        // Copying closes the sheet as well; it may still be sliding out, hence the wait.
        QTRY_VERIFY(!harness->findObject(u"messageActions.sheet"_qs)->property("visible").toBool());
    }

    void replySetsTheReplyTarget()
    {
        QVERIFY(load());
        store(actionsStoredMessage(62, "ana", "responda"));
        QSignalSpy replied(root, SIGNAL(replyRequested(QString)));
        openPanel(u"msg-id-62"_qs);
        clickTile(u"responder"_qs);
        QTRY_COMPARE(replied.size(), 1);
        // The reply is passed on in two ways: the screen gets the message's key by signal, and the
        // controller holds the message itself as its reply target.
        QCOMPARE(replied.first().first().toString(), u"msg-id-62"_qs);
        QVERIFY(controller->state().replyTo.has_value());
        QCOMPARE(controller->state().replyTo->id, std::optional<qint64>(62));
    }

    void favouriteRefusedByTheServerIsRolledBack()
    {
        QVERIFY(load());
        // The server does not know message 71: it refuses the favourite.
        store(actionsStoredMessage(71, "ana", "favorita?"));
        openPanel(u"msg-id-71"_qs);
        clickTile(u"favoritar"_qs);
        // The request is waited for first because the message is no favourite before the click
        // either; without this the next check could pass before anything had happened.
        QTRY_COMPARE(sidebar->server().requestsTo(u"/api/message_favorite.php"_qs).size(), 1);
        QTRY_VERIFY(!awaitTask(db->messageById(71))->isFavorite);
        // The server knows message 72: the favourite stays, and the panel says so.
        state().messages.messages.append(QJsonObject{{"id", 72}, {"conversation_id", kActionsGroup}, {"sender", "ana"}});
        store(actionsStoredMessage(72, "ana", "esta sim"));
        openPanel(u"msg-id-72"_qs);
        clickTile(u"favoritar"_qs);
        QTRY_VERIFY(awaitTask(db->messageById(72))->isFavorite);
        // Opened afresh, as the label depends on whether the message is a favourite by now.
        openPanel(u"msg-id-72"_qs);
        QTRY_COMPARE(harness->countVisibleTexts(u"Desfavoritar"_qs), 1);
    }

    void forwardInSelectionOrderUpToThirtyWithTheSummary()
    {
        QVERIFY(load());
        addContacts(32);
        QSignalSpy opened(root, SIGNAL(openConversation(QVariant)));
        QSignalSpy finished(root, SIGNAL(forwardFinished(QString)));
        // The server answers that it cannot find 82, which puts a failure between two messages
        // that go through.
        state().missingMessageIds.insert(82);
        // "msg-nonce-x" carries no server id, so there is nothing to forward: four keys lead to
        // three requests.
        const QVariantList keys{u"msg-id-81"_qs, u"msg-nonce-x"_qs, u"msg-id-82"_qs, u"msg-id-83"_qs};
        QMetaObject::invokeMethod(root, "forwardMessages", Q_ARG(QVariant, keys));
        QTRY_VERIFY(recipients());
        RecipientsViewModel* vm = recipients();
        QTRY_COMPARE(vm->listState(), u"list"_qs);
        QTRY_COMPARE(vm->rows()->rowCount(), 33); // 32 people and one group, no frequent section

        QQuickItem* confirm = harness->find(u"recipients.confirm"_qs);
        // With nobody ticked the button cannot be pressed; the ticks below enable it.
        QVERIFY(!confirm->isEnabled());
        tick(u"u:pessoa07"_qs);
        tick(u"g:5"_qs);
        tick(u"u:pessoa02"_qs);
        // Receivers keep the order of the ticks, not of the list. The group is left out of them
        // but does count in 3/30.
        QCOMPARE(vm->selectedReceivers(), (QStringList{u"pessoa07"_qs, u"pessoa02"_qs}));
        QTRY_VERIFY(harness->find(u"recipient.check.g:5"_qs)->property("checked").toBool());
        QCOMPARE(vm->counterText(), u"3/30"_qs);
        QCOMPARE(vm->confirmLabel(), u"Encaminhar (3)"_qs);
        QVERIFY(confirm->isEnabled());

        // Up to 30: the 31st tick changes nothing; unticking one and ticking another works.
        for (int i = 0; i < 32 && vm->selectedCount() < 30; ++i)
            if (const QString key = QStringLiteral("u:pessoa%1").arg(i, 2, 10, QLatin1Char('0')); !vm->isSelected(key))
                vm->toggle(key);
        QCOMPARE(vm->counterText(), u"30/30"_qs);
        tick(u"u:pessoa31"_qs);
        QCOMPARE(vm->selectedCount(), 30);
        QVERIFY(!vm->isSelected(u"u:pessoa31"_qs));
        // Unticking makes room for one. The new person joins at the end, and pessoa07, ticked
        // first, stays in front.
        tick(u"u:pessoa02"_qs);
        tick(u"u:pessoa31"_qs);
        QCOMPARE(vm->counterText(), u"30/30"_qs);
        QCOMPARE(vm->selectedReceivers().first(), u"pessoa07"_qs);
        QCOMPARE(vm->selectedReceivers().last(), u"pessoa31"_qs);
        QVERIFY(!vm->selectedReceivers().contains(u"pessoa02"_qs));

        // Only 81, 82 and 83 go, one at a time in that order; 82 is refused in the middle.
        harness->click(confirm);
        QTRY_COMPARE(finished.size(), 1);
        const QList<FakeRequest> sent = sidebar->server().requestsTo(u"/api/forward.php"_qs);
        QCOMPARE(sent.size(), 3);
        QCOMPARE(sent.at(0).json().value("message_id").toInteger(), 81);
        QCOMPARE(sent.at(1).json().value("message_id").toInteger(), 82);
        QCOMPARE(sent.at(2).json().value("message_id").toInteger(), 83);
        const QJsonObject body = sent.at(0).json();
        // 30 are selected: 29 people go as receivers and the group goes by its id in
        // conversation_ids.
        QCOMPARE(body.value("receivers").toArray().size(), 29);
        QCOMPARE(body.value("receivers").toArray().first().toString(), u"pessoa07"_qs);
        QCOMPARE(body.value("conversation_ids").toArray(), (QJsonArray{kActionsGroup}));
        // The two that went through and the one refused are counted separately, with the server's
        // reason at the end.
        const QString summary = u"Encaminhadas: 2 · Falhas: 1 — Mensagem não encontrada."_qs;
        QCOMPARE(finished.first().first().toString(), summary);
        QTRY_COMPARE(lastNotice(), summary);
        // The progress display has to go away by itself, even though one of the messages failed.
        QTRY_VERIFY(!harness->findObject(u"messageActions.forwardProgress"_qs)->property("visible").toBool());
        // The first receiver's direct conversation opens.
        QCOMPARE(opened.size(), 1);
        // The first receiver is the one ticked first, pessoa07, and the conversation's id is
        // worked out from the name.
        QCOMPARE(opened.first().first().toLongLong(), dmConversationId(u"pessoa07"));
    }

    void forwardWithTheServerUnreachableStaysInTheConversation()
    {
        QVERIFY(load());
        addContacts(2);
        QSignalSpy opened(root, SIGNAL(openConversation(QVariant)));
        QSignalSpy finished(root, SIGNAL(forwardFinished(QString)));
        QMetaObject::invokeMethod(root, "forwardMessages", Q_ARG(QVariant, QVariant(QStringList{u"msg-id-91"_qs})));
        QTRY_VERIFY(recipients());
        QTRY_COMPARE(recipients()->listState(), u"list"_qs);
        tick(u"u:pessoa01"_qs);
        // The server fails the request itself: the client raises, as for a lost connection.
        sidebar->server().handle(u"/api/forward.php"_qs, [](const FakeRequest&, FakeServerState&) {
            return refusal(503, QStringLiteral("Indisponível"));
        });
        harness->click(harness->find(u"recipients.confirm"_qs));
        QTRY_COMPARE(finished.size(), 1);
        // A request that fails as such gives this sentence in place of the counts, and no
        // conversation is opened.
        QCOMPARE(finished.first().first().toString(), u"Falha de conexão."_qs);
        QCOMPARE(opened.size(), 0);
    }

    void closingTheSheetForwardsNothing()
    {
        QVERIFY(load());
        addContacts(1);
        QMetaObject::invokeMethod(root, "forwardMessages", Q_ARG(QVariant, QVariant(QStringList{u"msg-id-95"_qs})));
        QTRY_VERIFY(recipients());
        QTest::keyClick(harness->view(), Qt::Key_Escape);
        // This name is for the sheet's visibility; recipients() looks under another one for the
        // view model. Only once the sheet has gone does an empty list of requests show that
        // closing sent nothing.
        QTRY_VERIFY(!harness->findObject(u"messageActions.recipientsSheet"_qs)->property("visible").toBool());
        QCOMPARE(sidebar->server().requestsTo(u"/api/forward.php"_qs).size(), 0);
    }
};

KOVA_TEST_MAIN(TestMessageActions)
#include "tst_message_actions.moc"
