#include "data/local/app_database_provider.h"
#include "features/conversations/data/conversations_api.h"
#include "support/harness/await_task.h"
#include "support/harness/log_capture.h"
#include "support/harness/qml_harness.h"
#include "support/harness/sidebar_harness.h"
#include "support/harness/test_main.h"

#include <QQuickItem>
#include <QTest>

// The conversation list and the archived screen before they have rows: the spinner until the
// cache has answered, the error state with "Tentar de novo" when it cannot be read, and the
// empty states once an empty list is known, whatever the network does.
class TestConversationListStates : public QObject {
    Q_OBJECT

    std::unique_ptr<QmlHarness> m_harness;
    std::unique_ptr<SidebarHarness> m_sidebar;

    QQuickItem* item(const QString& name) { return m_harness->find(name); }
    bool shows(const QString& name) { return m_harness->shows(name); }
    void hideConversationsTable(bool hidden) { m_sidebar->hideConversationsTable(hidden); }
    // The cache opened (and its schema made) before the screen first reads it.
    void openCache() { awaitTask(m_harness->container.read(appDatabaseProvider)->conversationById(0)); }
    void loadScreen(const QString& file)
    {
        QVERIFY(m_harness->load(QStringLiteral("screens/conversations/") + file, {}, {1000, 720}));
    }

private slots:
    void init()
    {
        m_harness = std::make_unique<QmlHarness>();
        m_sidebar = std::make_unique<SidebarHarness>(m_harness->container, QStringLiteral("demo"),
                                                     std::make_shared<FakeClock>(QDateTime::currentMSecsSinceEpoch() * 1000));
    }
    void cleanup()
    {
        m_harness.reset();
        m_sidebar.reset();
    }

    // A cache that cannot be read: each screen shows its own error with the failure's text,
    // the list's search and chips stay usable, and "Tentar de novo" reads the cache again.
    void aFailedReadOffersToTryAgain_data()
    {
        QTest::addColumn<QString>("file");
        QTest::addColumn<QString>("errorName");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("rowsName");
        QTest::addColumn<int>("rows");
        QTest::newRow("conversation list") << "ConversationsListScreen.qml" << "conversationsError"
                                           << "Não foi possível carregar suas conversas." << "conversationRows" << 2;
        QTest::newRow("archived") << "ArchivedScreen.qml" << "archivedError" << "Não foi possível carregar os arquivados."
                                  << "archivedRows" << 1;
    }
    void aFailedReadOffersToTryAgain()
    {
        QFETCH(QString, file);
        QFETCH(QString, errorName);
        QFETCH(QString, title);
        QFETCH(QString, rowsName);
        QFETCH(int, rows);
        LogCapture log;
        const qint64 now = QDateTime::currentMSecsSinceEpoch();
        FakeSidebar& sidebar = m_sidebar->server().state().sidebar;
        sidebar.addDm("ana", "Ana Souza", now - 1000);
        sidebar.addDm("bia", "Bia Lima", now - 2000);
        sidebar.addDm("rui", "Rui Costa", now - 3000).insert("is_archived", true);
        openCache();
        hideConversationsTable(true);

        loadScreen(file);
        QTRY_VERIFY(shows(errorName));
        QVERIFY(!m_harness->find(QStringLiteral("conversationsLoading")) || !shows("conversationsLoading"));
        QVERIFY(!shows("archivedLoading"));
        QVERIFY(!shows(rowsName));
        QCOMPARE(QmlHarness::findUnder(item(errorName), "emptyStateTitle")->property("text").toString(), title);
        const QString subtitle = QmlHarness::findUnder(item(errorName), "emptyStateSubtitle")->property("text").toString();
        QVERIFY2(subtitle.contains(u"conversations_cache"), qPrintable(subtitle));
        QVERIFY(log.lines().join(u'\n').contains(u"[conversas] leitura da barra lateral falhou"));
        if (file == u"ConversationsListScreen.qml") {
            QVERIFY(shows("conversationSearch"));
            QVERIFY(item("chip:naoLidas")->isEnabled());
        }

        hideConversationsTable(false);
        m_harness->click(QmlHarness::findUnder(item(errorName), "emptyStateAction"));
        QTRY_COMPARE(item(rowsName)->property("count").toInt(), rows);
        QTRY_VERIFY(shows(rowsName));
        QVERIFY(!shows(errorName));
    }

    // A list already known to be empty, the server out of reach: a screen made now shows its
    // empty state at once, not a spinner waiting for the network.
    void aKnownEmptyListShowsItsEmptyStateOffline()
    {
        loadScreen("ConversationsListScreen.qml");
        QTRY_VERIFY(shows("conversationsEmpty"));
        QCOMPARE(m_harness->countVisibleTexts("Sem conversas ainda"), 1);
        QTRY_COMPARE(m_sidebar->server().requestsTo(ConversationsApi::sidebarPath).size(), 1);

        FakeChatServer::Fault offline;
        offline.drop = true;
        m_sidebar->server().injectFault(ConversationsApi::sidebarPath, offline);
        loadScreen("ArchivedScreen.qml");
        QTRY_VERIFY(shows("archivedEmpty"));
        QCOMPARE(m_harness->countVisibleTexts("Nenhuma conversa arquivada"), 1);
        QVERIFY(!shows("archivedLoading"));
        QVERIFY(!shows("archivedError"));
        // The refresh it started fails, and the screen stays as it is.
        QTRY_VERIFY(m_sidebar->server().requestsTo(ConversationsApi::sidebarPath).size() >= 2);

        loadScreen("ConversationsListScreen.qml");
        QTRY_VERIFY(shows("conversationsEmpty"));
        QVERIFY(!shows("conversationsLoading"));
        QCOMPARE(m_harness->countVisibleTexts("Sem conversas ainda"), 1);
    }
};

KOVA_TEST_MAIN(TestConversationListStates)
#include "tst_conversation_list_states.moc"
