#include "screens/conversations/conversation_list_view_model.h"
#include "features/conversations/data/conversations_api.h"
#include "support/harness/literal_text.h"
#include "support/harness/qml_harness.h"
#include "support/harness/queued_turns.h"
#include "support/harness/sidebar_harness.h"
#include "support/harness/test_main.h"

#include <QQuickItem>
#include <QTest>

// The conversation list as a user works it, by object name, against the fake chat server.
class TestConversationListScreen : public QObject {
    Q_OBJECT

    std::unique_ptr<QmlHarness> m_harness;
    std::unique_ptr<SidebarHarness> m_sidebar;
    qint64 m_work = 0;

    QQuickItem* rows() { return m_harness->find(QStringLiteral("conversationRows")); }
    int rowCount() { return rows() ? rows()->property("count").toInt() : -1; }
    QQuickItem* item(const QString& name) { return m_harness->find(name); }
    // The visible tiles of the list, found through the items' children (a view's delegates
    // have no QObject parent).
    static void collectTiles(QQuickItem* item, QList<QQuickItem*>& tiles)
    {
        if (!item || !item->isVisible())
            return;
        if (item->objectName().startsWith(u"conversationTile:")) {
            tiles << item;
            return;
        }
        for (QQuickItem* child : item->childItems())
            collectTiles(child, tiles);
    }
    QList<QQuickItem*> tiles()
    {
        QList<QQuickItem*> found;
        collectTiles(rows(), found);
        return found;
    }
    QString shownNames()
    {
        QStringList shown;
        for (QQuickItem* tile : tiles())
            shown << tile->property("name").toString();
        shown.sort();
        return shown.join(u',');
    }

private slots:
    void init()
    {
        m_harness = std::make_unique<QmlHarness>();
        m_sidebar = std::make_unique<SidebarHarness>(m_harness->container, QStringLiteral("demo"),
                                                     std::make_shared<FakeClock>(QDateTime::currentMSecsSinceEpoch() * 1000));
        FakeSidebar& sidebar = m_sidebar->server().state().sidebar;
        const qint64 now = QDateTime::currentMSecsSinceEpoch();
        sidebar.addDm("ana", "Ana Souza", now - 1000).insert("unread_count", 3);
        sidebar.addDm("bia", "Bia Lima", now - 2000);
        sidebar.addGroup(7, "Equipe", now - 3000).insert("unread_count", 1);
        sidebar.addDm("rui", "Rui Costa", now - 4000);
        m_work = sidebar.addCustomList("Trabalho", {"dm:bia", "dm:rui"});
        QVERIFY(m_harness->load(QStringLiteral("screens/conversations/ConversationsListScreen.qml"), {},
                                {1000, 720}));
        QTRY_COMPARE(rowCount(), 4);
        // The lists come with their counts after the rows: wait for the chip's final label.
        auto* vm = qobject_cast<ConversationListViewModel*>(m_harness->findObject(QStringLiteral("conversationListViewModel")));
        QVERIFY(vm);
        QTRY_COMPARE(vm->chips().last().toMap().value("label").toString(), u"Trabalho 2"_qs);
        m_harness->settle();
    }
    void cleanup()
    {
        m_harness.reset();
        m_sidebar.reset();
    }

    void rowsBelowTheViewFollowTheFirstFrame()
    {
        // The first frame makes only the rows it shows; once it is drawn, the list keeps
        // rows made ahead below the view again.
        QTRY_COMPARE(rows()->property("cacheBuffer").toInt(), 360);
        QCOMPARE(tiles().size(), 4);
    }

    void typingNarrowsTheList()
    {
        m_harness->type(item("conversationSearch"), "equ");
        QTRY_COMPARE(rowCount(), 1);
        QTRY_COMPARE(shownNames(), u"Equipe"_qs);
        m_harness->click(item("conversationSearchClear"));
        QTRY_COMPARE(rowCount(), 4);
        m_harness->type(item("conversationSearch"), "zzz");
        QTRY_COMPARE(rowCount(), 0);
        QTRY_VERIFY(item("conversationsEmpty")->isVisible());
        QCOMPARE(m_harness->countVisibleTexts("Nenhum resultado"), 1);
    }

    void aListThenAFilter()
    {
        m_harness->click(item(QStringLiteral("chip:list:%1").arg(m_work)));
        QTRY_COMPARE(rowCount(), 2);
        QTRY_VERIFY(item("chip:clear"));
        QVERIFY(!item("chip:tudo")->property("selected").toBool());
        QTRY_VERIFY(item("addToListFooter") && item("addToListFooter")->isVisible());

        // A filter chip clears the list: every unread conversation shows.
        m_harness->click(item("chip:naoLidas"));
        QTRY_COMPARE(rowCount(), 2);
        QTRY_COMPARE(shownNames(), u"Ana Souza,Equipe"_qs);
        QTRY_VERIFY(!item("chip:clear"));
        QVERIFY(item("chip:naoLidas")->property("selected").toBool());

        // The list again: the filter goes back to "Tudo", which is still not drawn selected.
        m_harness->click(item(QStringLiteral("chip:list:%1").arg(m_work)));
        QTRY_COMPARE(shownNames(), u"Bia Lima,Rui Costa"_qs);
        QVERIFY(!item("chip:naoLidas")->property("selected").toBool());
        QVERIFY(!item("chip:tudo")->property("selected").toBool());
    }

    // A name and a preview from the server that look like markup show as they are written:
    // no bold, no link, no picture fetched from the address they name.
    void namesAndPreviewsShapedLikeMarkupShowLiterally()
    {
        const QString name = QStringLiteral("<b>Grupo</b><img src=\"https://tracker.example/p.png\">");
        const QString preview = QStringLiteral("<i>oi</i> <a href=\"https://tracker.example\">veja</a>");
        m_sidebar->server().state().sidebar.addGroup(9, name, QDateTime::currentMSecsSinceEpoch()).insert("last_preview", preview);
        auto* vm = qobject_cast<ConversationListViewModel*>(m_harness->findObject(QStringLiteral("conversationListViewModel")));
        QVERIFY(vm);
        vm->refresh();
        QTRY_COMPARE(rowCount(), 5);
        QTRY_VERIFY(item("conversationTile:9"));
        m_harness->settle();
        QQuickItem* tile = item("conversationTile:9");
        const LiteralText::Found found = LiteralText::viewsShowing(tile, name);
        QVERIFY2(found.markup.isEmpty(), qPrintable(found.markup.join(u", ")));
        QCOMPARE(found.plain, QStringList{"tileName"});
        // The preview, without chat markup, is drawn as plain text.
        const LiteralText::Found previewFound = LiteralText::viewsShowing(tile, preview);
        QVERIFY2(previewFound.markup.isEmpty(), qPrintable(previewFound.markup.join(u", ")));
        QCOMPARE(previewFound.plain, QStringList{"vortelText.label"});
    }

    void refusedRowActionRollsBackAndTellsOnce()
    {
        m_sidebar->server().handle(ConversationsApi::actionPath,
                                   FakeChatServer::replyWith(FakeResponse::json(
                                       QJsonObject{{"success", false}, {"error", "Sem permissão."}}, 403)));
        QQuickItem* tile = nullptr;
        for (QQuickItem* t : tiles())
            if (t->property("name").toString() == u"Bia Lima")
                tile = t;
        QVERIFY(tile);
        m_harness->click(tile->findChild<QQuickItem*>(QStringLiteral("tileOptions")));
        QTRY_VERIFY(item("menuEntry:archive"));
        QCOMPARE(m_harness->countVisibleTexts("Arquivar"), 1);
        m_harness->click(item("menuEntry:archive"));
        // The row leaves at once, comes back when the server refuses, and the text shows once.
        const QString refused = QStringLiteral("Não foi possível concluir: Sem permissão.");
        QTRY_COMPARE(m_harness->countVisibleTexts(refused), 1);
        QTRY_COMPARE(rowCount(), 4);
        kova::test::runQueuedTurns();
        QCOMPARE(m_harness->countVisibleTexts(refused), 1);
        QCOMPARE(m_sidebar->server().requestsTo(ConversationsApi::actionPath).size(), 1);
    }
};

KOVA_TEST_MAIN(TestConversationListScreen)
#include "tst_conversation_list_screen.moc"
