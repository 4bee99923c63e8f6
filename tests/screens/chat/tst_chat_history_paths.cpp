#include "screens/chat/screen/chat_screen_view_model.h"
#include "services/session/open_session_provider.h"
#include "support/harness/log_capture.h"
#include "support/harness/qml_harness.h"
#include "support/harness/test_main.h"
#include "support/platform/in_memory_key_value_store.h"

#include "chat_screen_wiring.h"

#include <QJsonArray>
#include <QQuickItem>
#include <QSemaphore>
#include <QTest>

#include <SQLiteCpp/Database.h>

using namespace std::chrono_literals;

namespace {

// Generous, for loaded machines and sanitized builds; nothing waits this long when all goes well.
constexpr int kWaitMs = 15000;

QJsonObject historyMessage(qint64 id, const QString& sender, const QString& text, qint64 ts)
{
    return {{"id", id}, {"conversation_id", ChatControllerRig::kGroup}, {"sender", sender},
            {"message", text}, {"msg_type", "text"}, {"ts", ts}};
}

// Holds the cache's worker busy until it is let go (or goes), so that every read and write
// asked of the cache meanwhile waits.
class CacheWorkerHold {
public:
    explicit CacheWorkerHold(AppDatabase& db)
        : m_gate(std::make_shared<QSemaphore>())
        , m_holding(db.execute([gate = m_gate](CacheOperations&) { gate->acquire(); }))
    {
    }
    ~CacheWorkerHold() { release(); }
    void release()
    {
        if (m_released)
            return;
        m_released = true;
        m_gate->release();
        awaitTask(std::move(m_holding));
    }

private:
    std::shared_ptr<QSemaphore> m_gate;
    QCoro::Task<void> m_holding;
    bool m_released = false;
};

} // namespace

// The chat history's main paths through the screen, against the fake chat server: the
// older page read at the top, the loading, error and empty states, the jump to the newest
// mention of the user, and the reaction pills.
class TestChatHistoryPaths : public QObject {
    Q_OBJECT
    std::unique_ptr<ChatControllerRig> rig;
    std::unique_ptr<QmlHarness> harness;
    // The event router the screen tells which conversation is open, over a container of its own.
    std::unique_ptr<ProviderContainer> routerContainer;
    std::shared_ptr<WsEventRouter> router;
    std::shared_ptr<ContactsRepository> contacts;
    ChatScreenViewModel* vm = nullptr;
    QQuickItem* list = nullptr;

    FakeMessagesState& serverMessages() { return rig->rig.server->state().messages; }

    // The group's history on the server: `count` messages of ana's, a minute apart, the
    // last one a minute ago, each "mensagem <n>" unless `texts` says otherwise.
    void seed(int count, const QHash<int, QPair<QString, QString>>& texts = {})
    {
        const qint64 start = rig->rig.clock->nowMs() - qint64(count + 1) * 60'000;
        for (int i = 1; i <= count; ++i) {
            const auto [sender, text] = texts.value(i, {QStringLiteral("ana"), QStringLiteral("mensagem %1").arg(i)});
            serverMessages().messages << historyMessage(i, sender, text, start + i * 60'000);
        }
        serverMessages().nextMessageId = count + 1;
        rig->rig.server->state().sidebar.addGroup(ChatControllerRig::kGroup, QStringLiteral("Equipa"));
    }

    // Everything the screen reads, as a signed-in "eu" has it, with the sidebar loaded.
    void prepare()
    {
        contacts = wireChatScreen(harness->container, *rig, router, std::make_shared<InMemoryKeyValueStore>(),
                                  std::make_shared<ContactListStream>());
    }

    bool load()
    {
        QQuickItem* root = harness->load(QStringLiteral("screens/chat/screen/ChatScreen.qml"),
                                         {{"routeArguments", QVariantMap{{"conversationId", ChatControllerRig::kGroup}}}},
                                         {900, 700});
        if (!root)
            return false;
        vm = root->findChild<ChatScreenViewModel*>();
        list = harness->find(QStringLiteral("chatHistory"));
        return vm && list;
    }

    bool open()
    {
        prepare();
        return load();
    }

    int shownCount() const { return list->property("count").toInt(); }
    QQuickItem* row(qint64 id) const { return QmlHarness::findUnder(list, QStringLiteral("historyRow:msg-id-%1").arg(id)); }
    QQuickItem* bubble(qint64 id) const { return QmlHarness::findUnder(list, QStringLiteral("bubble:msg-id-%1").arg(id)); }
    /// The row of this message stands, whole or in part, inside the history's view.
    bool inView(qint64 id) const
    {
        QQuickItem* item = row(id);
        if (!item || !item->isVisible())
            return false;
        const qreal top = item->mapToItem(list, QPointF(0, 0)).y();
        return top + item->height() > 0 && top < list->height();
    }
    /// What the history area shows: "loading", "error", "empty" or "list" (more than one
    /// of them is a fault of its own).
    QString historyShows() const
    {
        QStringList shown;
        if (harness->shows(QStringLiteral("historyLoading")))
            shown << QStringLiteral("loading");
        if (harness->shows(QStringLiteral("historyError")))
            shown << QStringLiteral("error");
        if (harness->shows(QStringLiteral("historyEmpty")))
            shown << QStringLiteral("empty");
        if (shownCount() > 0)
            shown << QStringLiteral("list");
        return shown.join(u'+');
    }
    QString textUnder(const QString& holder, const QString& objectName) const
    {
        QQuickItem* item = QmlHarness::findUnder(harness->find(holder), objectName);
        return item ? item->property("text").toString() : QStringLiteral("<none>");
    }
    /// The requests for history older than a message, by that message's id.
    QList<qint64> olderPagesAsked() const
    {
        QList<qint64> before;
        for (const FakeRequest& r : rig->rig.server->requestsTo(QStringLiteral("/api/get_messages.php")))
            if (r.queryValue("before_id").toLongLong() > 0)
                before << r.queryValue("before_id").toLongLong();
        return before;
    }
    /// The user drags the history to its top.
    void scrollToTheTop() { list->setProperty("contentY", list->property("originY")); }

    /// The pills under a message's bubble: "<emoji>" or "<emoji> <count>", "*" after the
    /// user's own.
    QStringList pills(qint64 id) const
    {
        QStringList out;
        QQuickItem* holder = QmlHarness::findUnder(bubble(id), QStringLiteral("reactionPills"));
        if (!holder || !holder->isVisible())
            return out;
        std::function<void(QQuickItem*)> walk = [&](QQuickItem* item) {
            for (QQuickItem* child : item->childItems()) {
                if (child->objectName().startsWith(QLatin1String("reactionPill:"))) {
                    QString pill = child->objectName().mid(13);
                    QQuickItem* count = QmlHarness::findUnder(child, QStringLiteral("reactionCount"));
                    if (count && count->isVisible())
                        pill += u' ' + count->property("text").toString();
                    if (child->property("border").value<QObject*>()->property("width").toInt() > 0)
                        pill += u'*';
                    out << pill;
                } else {
                    walk(child);
                }
            }
        };
        walk(holder);
        return out;
    }

private slots:
    void init()
    {
        rig = std::make_unique<ChatControllerRig>();
        rig->setOnline(true);
        harness = std::make_unique<QmlHarness>();
        routerContainer = std::make_unique<ProviderContainer>();
        // What "eu"'s session scope hands the router when it opens.
        routerContainer->read(openSessionProvider)
            ->hold(std::make_shared<SessionObjects>(SessionObjects{"eu", rig->repo, rig->conversations, nullptr}));
        router = std::make_shared<WsEventRouter>(*routerContainer);
    }
    void cleanup()
    {
        harness.reset();
        if (contacts)
            contacts->dispose();
        contacts.reset();
        router.reset();
        routerContainer.reset();
        rig.reset();
        vm = nullptr;
        list = nullptr;
    }

    // Scrolled up to its top, the history reads the page before its oldest message from the
    // server (30 messages), and that page shows above while the reader stays where they
    // are. What the cache already holds comes first: the server is asked only for what lies
    // before it.
    void theTopReadsTheOlderPage_data()
    {
        QTest::addColumn<bool>("olderInCache");
        QTest::addColumn<qint64>("askedBefore");
        QTest::addColumn<qint64>("oldestShown");
        QTest::newRow("the newest page fetched at opening") << false << qint64(71) << qint64(41);
        QTest::newRow("an older page kept in the cache") << true << qint64(41) << qint64(11);
    }
    void theTopReadsTheOlderPage()
    {
        QFETCH(bool, olderInCache);
        QFETCH(qint64, askedBefore);
        QFETCH(qint64, oldestShown);
        seed(120);
        if (olderInCache) { // from an earlier visit
            awaitTask(rig->repo->refresh(ChatControllerRig::kGroup));
            QVERIFY(awaitTask(rig->repo->loadOlder(ChatControllerRig::kGroup, 71)));
        }
        QVERIFY(open());
        QTRY_VERIFY_WITH_TIMEOUT(shownCount() >= 50, kWaitMs);
        QTRY_VERIFY_WITH_TIMEOUT(inView(120), kWaitMs);
        QCOMPARE(olderPagesAsked().size(), olderInCache ? 1 : 0);

        // The reader keeps dragging to the top until something older arrives from the server.
        QTRY_COMPARE_WITH_TIMEOUT((scrollToTheTop(), olderPagesAsked().mid(olderInCache ? 1 : 0)),
                                  QList<qint64>{askedBefore}, kWaitMs);
        QTRY_COMPARE_WITH_TIMEOUT(shownCount(), int(120 - oldestShown + 1), kWaitMs);
        QCOMPARE(vm->timeline()->data(vm->timeline()->index(shownCount() - 1), TimelineModel::IdRole).toLongLong(), oldestShown);
        QVERIFY(!inView(120)); // the reader stays among the older messages
        QTRY_VERIFY_WITH_TIMEOUT(!rig->controller->state().loadingOlder, kWaitMs);
    }

    // Until the history's first page is read from the cache, and while the conversation's
    // fetch at opening runs with nothing in the cache, the history shows a busy ring; a
    // conversation without messages then says so.
    void anEmptyHistoryWaitsThenSaysSo_data()
    {
        QTest::addColumn<QString>("waitingFor");
        QTest::newRow("the first read of the cache") << "cache";
        QTest::newRow("the fetch at opening") << "server";
    }
    void anEmptyHistoryWaitsThenSaysSo()
    {
        QFETCH(QString, waitingFor);
        seed(0);
        prepare();
        std::unique_ptr<CacheWorkerHold> hold;
        if (waitingFor == "cache") {
            hold = std::make_unique<CacheWorkerHold>(*rig->db);
            // The fetch fails at once: only the cache keeps the history waiting.
            rig->rig.server->injectFault(QStringLiteral("/api/get_messages.php"), FakeChatServer::Fault{.status = 500});
        } else {
            rig->rig.server->injectFault(QStringLiteral("/api/get_messages.php"), FakeChatServer::Fault{.delay = 5s});
        }
        QVERIFY(load());
        QTRY_COMPARE_WITH_TIMEOUT(historyShows(), QStringLiteral("loading"), kWaitMs);
        QTRY_VERIFY_WITH_TIMEOUT(rig->requests(QStringLiteral("/api/get_messages.php")) > 0, kWaitMs);
        if (hold)
            QTRY_VERIFY_WITH_TIMEOUT(!vm->fetch()->hydrating(), kWaitMs);
        harness->settle();
        QCOMPARE(historyShows(), QStringLiteral("loading"));

        if (hold)
            hold->release();
        else
            rig->rig.clock->advance(5s);
        QTRY_COMPARE_WITH_TIMEOUT(historyShows(), QStringLiteral("empty"), kWaitMs);
        QCOMPARE(textUnder(QStringLiteral("historyEmpty"), QStringLiteral("emptyStateTitle")), QStringLiteral("Sem mensagens ainda"));
        QCOMPARE(textUnder(QStringLiteral("historyEmpty"), QStringLiteral("emptyStateSubtitle")),
                 QStringLiteral("Diga oi para começar a conversa."));
    }

    // A history that cannot be read says so with the failure's text and offers to try
    // again, which asks the server for the conversation once more.
    void anUnreadableHistoryOffersToTryAgain()
    {
        seed(3);
        prepare();
        awaitTask(rig->db->execute([](CacheOperations& ops) {
            ops.database().exec("ALTER TABLE \"messages_cache\" RENAME TO \"messages_cache_away\"");
        }));
        QVERIFY(load());
        QTRY_COMPARE_WITH_TIMEOUT(historyShows(), QStringLiteral("error"), kWaitMs);
        QCOMPARE(textUnder(QStringLiteral("historyError"), QStringLiteral("emptyStateTitle")),
                 QStringLiteral("Não foi possível carregar as mensagens."));
        const QString why = textUnder(QStringLiteral("historyError"), QStringLiteral("emptyStateSubtitle"));
        QCOMPARE(why, vm->timeline()->error());
        QVERIFY2(why.contains(QLatin1String("messages_cache")), qPrintable(why));
        QCOMPARE(textUnder(QStringLiteral("historyError"), QStringLiteral("emptyStateAction")), QStringLiteral("Tentar de novo"));
        QTRY_VERIFY_WITH_TIMEOUT(!vm->fetch()->hydrating(), kWaitMs); // the fetch at opening could store nothing

        const qsizetype asked = rig->requests(QStringLiteral("/api/get_messages.php"));
        LogCapture log;
        harness->click(QmlHarness::findUnder(harness->find(QStringLiteral("historyError")), QStringLiteral("emptyStateAction")));
        QTRY_COMPARE_WITH_TIMEOUT(rig->requests(QStringLiteral("/api/get_messages.php")), asked + 1, kWaitMs);
        const FakeRequest again = rig->rig.server->requestsTo(QStringLiteral("/api/get_messages.php")).last();
        QCOMPARE(again.queryValue("conversation_id").toLongLong(), ChatControllerRig::kGroup);
        QTRY_VERIFY_WITH_TIMEOUT(log.has(QStringLiteral("Falha ao carregar mensagens")), kWaitMs); // the cache still cannot take it
        QCOMPARE(historyShows(), QStringLiteral("error"));
    }

    // The newest message of someone else that mentions the user offers a jump to it; the
    // jump brings it into view and the button goes until a newer mention arrives. The
    // user's own mention of themselves counts for nothing.
    void theMentionButtonJumpsToTheNewestMention()
    {
        seed(40, {{10, {QStringLiteral("ana"), QStringLiteral("@eu pode ver isto?")}},
                  {38, {QStringLiteral("eu"), QStringLiteral("lembrete para @eu")}}});
        QVERIFY(open());
        QTRY_COMPARE_WITH_TIMEOUT(shownCount(), 40, kWaitMs);
        QTRY_VERIFY_WITH_TIMEOUT(harness->shows(QStringLiteral("mentionJumpButton")), kWaitMs);
        QCOMPARE(vm->viewport()->latestMentionId(), 10.0);
        QTRY_VERIFY_WITH_TIMEOUT(inView(40), kWaitMs);
        QVERIFY(!inView(10));

        harness->click(harness->find(QStringLiteral("mentionJumpButton")));
        QTRY_VERIFY_WITH_TIMEOUT(inView(10), kWaitMs);
        QTRY_VERIFY_WITH_TIMEOUT(!harness->shows(QStringLiteral("mentionJumpButton")), kWaitMs);

        // A newer mention arrives with the open chat's periodic refresh.
        serverMessages().messages << historyMessage(41, QStringLiteral("bia"), QStringLiteral("@eu e agora?"),
                                                    rig->rig.clock->nowMs() - 1000);
        serverMessages().nextMessageId = 42;
        rig->rig.clock->advance(20s);
        QTRY_COMPARE_WITH_TIMEOUT(shownCount(), 41, kWaitMs);
        QTRY_VERIFY_WITH_TIMEOUT(harness->shows(QStringLiteral("mentionJumpButton")), kWaitMs);
        QCOMPARE(vm->viewport()->latestMentionId(), 41.0);
    }

    // A message's reactions show as one pill per emoji, the count only above 1, the user's
    // own outlined; a tap reacts with the pill's emoji through the server, and a tap on the
    // user's own takes it back.
    void reactionPillsShowAndToggleTheUsersReaction()
    {
        seed(3);
        serverMessages().reactions.insert(3, {{"ana", "👍"}, {"bia", "😂"}, {"caio", "😂"}, {"eu", "😂"}});
        QVERIFY(open());
        QTRY_COMPARE_WITH_TIMEOUT(shownCount(), 3, kWaitMs);
        QTRY_COMPARE_WITH_TIMEOUT(pills(3), (QStringList{"👍", "😂 3*"}), kWaitMs);
        QCOMPARE(pills(2), QStringList()); // no reactions, no pills
        QVERIFY(!QmlHarness::findUnder(bubble(2), QStringLiteral("reactionPills")));

        harness->click(QmlHarness::findUnder(bubble(3), QStringLiteral("reactionPill:👍")));
        QTRY_COMPARE_WITH_TIMEOUT(pills(3), (QStringList{"👍 2*", "😂 2"}), kWaitMs);
        // The pills change before the server is asked: wait for its answer.
        QTRY_COMPARE_WITH_TIMEOUT(serverMessages().reactions.value(3).value("eu"), QStringLiteral("👍"), kWaitMs);

        harness->click(QmlHarness::findUnder(bubble(3), QStringLiteral("reactionPill:👍")));
        QTRY_COMPARE_WITH_TIMEOUT(pills(3), (QStringList{"👍", "😂 2"}), kWaitMs);
        QTRY_VERIFY_WITH_TIMEOUT(!serverMessages().reactions.value(3).contains("eu"), kWaitMs);
        QCOMPARE(rig->requests(QStringLiteral("/api/react.php")), 2);
    }
};

KOVA_TEST_MAIN(TestChatHistoryPaths)
#include "tst_chat_history_paths.moc"
