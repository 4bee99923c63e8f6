/*
 * Drives the conversation list's view-model through its public calls and checks what comes out:
 * row names in order, chip state, notices, and the requests and lists the fake server ends up
 * with. Data starts in the server's sidebar, reaches the view-model through the container's
 * providers, and is read back through the rows model and the chips. Plain QCOMPARE marks results
 * that must be there as soon as the call returns; the QTRY forms run the event loop for results
 * that arrive later. The rig, the view-model and the list id are shared by the tests and built
 * anew before every one, so changes made in one test do not reach the next.
 */
#include "core/conversation/dm_conversation_id.h"
#include "features/conversations/data/conversations_providers.h"
#include "screens/conversations/add_to_list_selection.h"
#include "screens/conversations/conversation_list_view_model.h"
#include "features/auth/data/auth_providers.h"
#include "services/session/session_providers.h"
#include "services/session/session_scope_provider.h"
#include "support/fake_server/server_test_rig.h"
#include "support/harness/await_task.h"
#include "support/harness/queued_turns.h"
#include "support/harness/test_main.h"

#include <QSignalSpy>
#include <QTest>

namespace {

// Reads the names through the model's own data() in row order, so comparing the result checks the
// sorting as well as the content.
QStringList listViewModelNames(ConversationListViewModel& vm)
{
    QStringList names;
    for (int i = 0; i < vm.rows()->rowCount(); ++i)
        names << vm.rows()->data(vm.rows()->index(i), ConversationRowsModel::NameRole).toString();
    return names;
}

// Labels of the chips drawn as selected, in chip order. A missing "selected" key reads as false,
// because an invalid QVariant converts to false, so an entry such as the separator needs no case
// of its own.
QStringList selectedChips(const ConversationListViewModel& vm)
{
    QStringList selected;
    for (const QVariant& chip : vm.chips()) {
        const QVariantMap map = chip.toMap();
        if (map.value("selected").toBool())
            selected << map.value("label").toString();
    }
    return selected;
}

} // namespace

// The conversation list's view-model against the fake chat server: filters and lists follow
// their rules, refused actions roll back with one message, the list flows report.
class TestConversationListViewModel : public QObject {
    Q_OBJECT

    std::unique_ptr<ServerTestRig> m_rig;
    // Declared after the rig so that it is destroyed first: members go in reverse order, and the
    // view-model works on a container the rig owns.
    std::unique_ptr<ConversationListViewModel> m_vm;
    // Id the fake server gave the "Trabalho" list; the tests use it to choose, change and delete
    // that list.
    qint64 m_work = 0;

    FakeSidebar& sidebar() { return m_rig->server->state().sidebar; }
    // Read from the container at every call, because a rebuilt session brings another repository.
    // The reference relies on the container still holding the object, so don't keep it across an
    // invalidate.
    ConversationsRepository& repository() { return *m_rig->container->read(conversationsRepositoryProvider); }

private slots:
    void init()
    {
        m_rig = std::make_unique<ServerTestRig>();
        // The offsets fix the order, newest first: Ana at 1 s ago, Bia at 2 s, Equipe at 3 s.
        // Tests that take row 0 as Ana depend on this.
        const qint64 now = QDateTime::currentMSecsSinceEpoch();
        sidebar().addDm("ana", "Ana Souza", now - 1000).insert("unread_count", 2);
        sidebar().addDm("bia", "Bia Lima", now - 2000);
        sidebar().addGroup(7, "Equipe", now - 3000).insert("unread_count", 1);
        sidebar().addDm("rui", "Rui Costa", now - 4000).insert("is_archived", true);
        // Three members, one of them archived: Rui belongs to the list but must be missing from
        // both its rows and its count.
        m_work = sidebar().addCustomList("Trabalho", {"dm:bia", "group:7", "dm:rui"});
        // Set before attach(), so the view-model's first reads through the container already find
        // the user name.
        m_rig->container->overrideWithValue(currentUsernameProvider, std::make_shared<QString>(QStringLiteral("demo")));
        m_vm = std::make_unique<ConversationListViewModel>();
        m_vm->attach(m_rig->container.get());
        // Rows and chips arrive separately, so both are awaited; a test that started between the
        // two could find the list chip missing.
        QTRY_COMPARE(m_vm->rows()->rowCount(), 3);
        QTRY_COMPARE(m_vm->chips().size(), 6); // four filters, a separator, one list
        QVERIFY(!m_vm->loading());
    }
    void cleanup()
    {
        // The view-model holds a plain pointer to the rig's container, so it has to go before the
        // rig does.
        m_vm.reset();
        m_rig.reset();
    }

    void archivedRowsStayOut()
    {
        QCOMPARE(listViewModelNames(*m_vm), (QStringList{"Ana Souza", "Bia Lima", "Equipe"}));
        ConversationListViewModel archived;
        // Chosen before attach(), so the first rows this second view-model loads are already the
        // archived ones. It shares the container with the main one and ends with the test, before
        // cleanup() drops the rig.
        archived.setArchivedOnly(true);
        archived.attach(m_rig->container.get());
        QTRY_COMPARE(listViewModelNames(archived), QStringList{"Rui Costa"});
    }

    void chipRules()
    {
        QCOMPARE(selectedChips(*m_vm), QStringList{"Tudo"});

        // A list: the filter goes back to tudo and "Tudo" is not drawn selected.
        m_vm->chooseFilter("naoLidas");
        QCOMPARE(listViewModelNames(*m_vm), (QStringList{"Ana Souza", "Equipe"}));
        m_vm->chooseList(m_work);
        // The filter changes within the call, while the list's rows may come later, hence the wait
        // on the next line only.
        QCOMPARE(m_vm->filter(), ListFilter::tudo);
        QTRY_COMPARE(listViewModelNames(*m_vm), (QStringList{"Bia Lima", "Equipe"}));
        QCOMPARE(selectedChips(*m_vm), QStringList{"Trabalho 2"}); // the archived member does not count
        // While a list is active the clearing chip comes last, so the list's own chip can no
        // longer be found with last().
        QCOMPARE(m_vm->chips().last().toMap().value("label").toString(), u"Limpar pasta"_qs);

        // A filter clears the list: every unread conversation shows.
        m_vm->chooseFilter("naoLidas");
        QTRY_COMPARE(listViewModelNames(*m_vm), (QStringList{"Ana Souza", "Equipe"}));
        QVERIFY(!m_vm->listActive());
        QCOMPARE(selectedChips(*m_vm), QStringList{"Não lidas"});

        // Choosing the active list again clears it; "Limpar pasta" keeps the filter.
        m_vm->chooseList(m_work);
        QTRY_VERIFY(m_vm->listActive());
        m_vm->chooseList(m_work);
        QTRY_VERIFY(!m_vm->listActive());
        m_vm->chooseMenuValue(QStringLiteral("list:%1").arg(m_work));
        QTRY_VERIFY(m_vm->listActive());
        m_vm->chooseFilter("grupos");
        QTRY_VERIFY(!m_vm->listActive());
        QCOMPARE(m_vm->filter(), ListFilter::grupos);
        m_vm->chooseList(m_work);
        QTRY_VERIFY(m_vm->listActive());
        m_vm->clearList();
        QTRY_VERIFY(!m_vm->listActive());
        // The filter is tudo here because choosing the list had already replaced grupos; clearing
        // the list does not bring grupos back.
        QCOMPARE(m_vm->filter(), ListFilter::tudo);
        // A "list:" value is applied by the view-model itself, as above; an "action:" value comes
        // back without its prefix, for the caller to act on.
        QCOMPARE(m_vm->chooseMenuValue("action:newList"), u"newList"_qs);
        QCOMPARE(m_vm->chooseMenuValue("action:manageLists"), u"manageLists"_qs);
    }

    // A change to one conversation reaches the rows as that row alone: one move, insert or
    // removal, never a reset.
    void oneChangeIsOneRowChange_data()
    {
        QTest::addColumn<QString>("filter");
        QTest::addColumn<QString>("change");
        QTest::addColumn<QStringList>("names");
        QTest::addColumn<int>("moves");
        QTest::addColumn<int>("inserts");
        QTest::addColumn<int>("removes");
        // The three numbers are the expected moves, inserts and removals. Bia is already shown
        // under "tudo", so a newer message only moves her from row 1 to row 0.
        QTest::newRow("a message moves Bia to the top")
            << "tudo" << "message" << QStringList{"Bia Lima", "Ana Souza", "Equipe"} << 1 << 0 << 0;
        // Bia starts with nothing unread and so is outside this filter: the same kind of message
        // now has to insert a row, not move one.
        QTest::newRow("unread only: an unread message brings Bia in")
            << "naoLidas" << "unreadMessage" << QStringList{"Bia Lima", "Ana Souza", "Equipe"} << 0 << 1 << 0;
        QTest::newRow("unread only: reading Ana takes her out")
            << "naoLidas" << "readAna" << QStringList{"Equipe"} << 0 << 0 << 1;
    }
    void oneChangeIsOneRowChange()
    {
        QFETCH(QString, filter);
        QFETCH(QString, change);
        QFETCH(QStringList, names);
        QFETCH(int, moves);
        QFETCH(int, inserts);
        QFETCH(int, removes);
        // The filter is applied before the spies exist, so the rows it takes out are not counted
        // as part of the change under test.
        m_vm->chooseFilter(filter);
        ConversationRowsModel* rows = m_vm->rows();
        QSignalSpy moved(rows, &QAbstractItemModel::rowsMoved);
        QSignalSpy inserted(rows, &QAbstractItemModel::rowsInserted);
        QSignalSpy removed(rows, &QAbstractItemModel::rowsRemoved);
        QSignalSpy reset(rows, &QAbstractItemModel::modelReset);
        const qint64 now = QDateTime::currentMSecsSinceEpoch();
        // The other two changes share one call and differ in its flag: true for "unreadMessage",
        // false for "message", which moves the row without making it unread.
        if (change == u"readAna")
            awaitTask(repository().markRead(dmConversationId(u"ana")));
        else
            awaitTask(repository().applyIncomingMessage(dmConversationId(u"bia"), change == u"unreadMessage", 99,
                                                        QStringLiteral("oi"), QStringLiteral("bia"), now));
        QTRY_COMPARE(listViewModelNames(*m_vm), names);
        QCOMPARE(moved.count(), moves);
        QCOMPARE(inserted.count(), inserts);
        QCOMPARE(removed.count(), removes);
        QCOMPARE(reset.count(), 0);
    }

    // The session's objects built again (as when the server confirms a saved session): the
    // rows shown stay until the new sidebar's first read, which then changes only what
    // changed: no row leaves, and the list never empties nor shows its loading state.
    void rebuiltSessionKeepsTheRowsUntilItsFirstRead()
    {
        ConversationRowsModel* rows = m_vm->rows();
        QSignalSpy removed(rows, &QAbstractItemModel::rowsRemoved);
        QSignalSpy reset(rows, &QAbstractItemModel::modelReset);
        QSignalSpy loading(m_vm.get(), &ConversationListViewModel::loadingChanged);
        // Holding the old repository keeps its address in use, so the new one cannot be allocated
        // at the same place and the pointer comparison below proves a real rebuild.
        const std::shared_ptr<ConversationsRepository> before = m_rig->container->read(conversationsRepositoryProvider);
        // Only the new sidebar's refresh from the server brings Caio in.
        sidebar().addDm("caio", "Caio Dias", QDateTime::currentMSecsSinceEpoch());
        m_rig->container->invalidate(sessionScopeProvider);
        // Caio has the newest time and so lands on top. His name also shows that the new sidebar's
        // refresh has arrived, which makes the zero counts below meaningful.
        QTRY_COMPARE(listViewModelNames(*m_vm), (QStringList{"Caio Dias", "Ana Souza", "Bia Lima", "Equipe"}));
        QVERIFY(m_rig->container->read(conversationsRepositoryProvider) != before);
        QCOMPARE(removed.count(), 0);
        QCOMPARE(reset.count(), 0);
        QCOMPARE(loading.count(), 0);
    }

    void searchAndEmptyStates()
    {
        // Spaces around the query and letter case are ignored: "  EQUI " finds "Equipe".
        m_vm->setQuery("  EQUI ");
        QCOMPARE(listViewModelNames(*m_vm), QStringList{"Equipe"});
        m_vm->setQuery("rui"); // archived: never here
        QCOMPARE(m_vm->rows()->rowCount(), 0);
        QCOMPARE(m_vm->emptyTitle(), u"Nenhum resultado"_qs);
        // The query is cleared first because the empty title depends on it: zero rows under a
        // search read "Nenhum resultado", zero rows under a filter alone read "Sem conversas
        // ainda".
        m_vm->setQuery("");
        m_vm->chooseFilter("favoritos");
        QCOMPARE(m_vm->rows()->rowCount(), 0);
        QCOMPARE(m_vm->emptyTitle(), u"Sem conversas ainda"_qs);
    }

    void refusedActionRollsBackWithOneNotice()
    {
        QSignalSpy notices(m_vm.get(), &ConversationListViewModel::notice);
        // Answers the action with a 403 whose "error" text must turn up at the end of the notice.
        m_rig->server->handle(ConversationsApi::actionPath,
                              FakeChatServer::replyWith(FakeResponse::json(
                                  QJsonObject{{"success", false}, {"error", "Sem permissão."}}, 403)));
        const qint64 ana = m_vm->rows()->data(m_vm->rows()->index(0), ConversationRowsModel::IdRole).toLongLong();
        m_vm->runAction(ana, "pin");
        // Shown at once, before the server answers.
        QVERIFY(m_vm->rows()->data(m_vm->rows()->index(0), ConversationRowsModel::PinnedRole).toBool());
        QTRY_COMPARE(notices.count(), 1);
        QCOMPARE(notices.first().first().toString(), u"Não foi possível concluir: Sem permissão."_qs);
        QTRY_VERIFY(!m_vm->rows()->data(m_vm->rows()->index(0), ConversationRowsModel::PinnedRole).toBool());
        // Lets work still queued run, so that a second notice would have been counted before the
        // last check.
        kova::test::runQueuedTurns();
        QCOMPARE(notices.count(), 1);
    }

    void actionsCarryTheActiveList()
    {
        m_vm->chooseList(m_work);
        QTRY_COMPARE(m_vm->rows()->rowCount(), 2);
        const qint64 bia = m_vm->rows()->data(m_vm->rows()->index(0), ConversationRowsModel::IdRole).toLongLong();
        QCOMPARE(m_vm->sheetEntries(bia).size(), 7);
        // The call names only the row and the action; the list id in the request has to come from
        // the list chosen above.
        m_vm->runAction(bia, "custom_list_remove_item");
        QTRY_COMPARE(listViewModelNames(*m_vm), QStringList{"Equipe"});
        const FakeRequest sent = m_rig->server->requestsTo(ConversationsApi::actionPath).last();
        QCOMPARE(sent.json().value("list_id").toInteger(), m_work);
        QCOMPARE(sent.json().value("alvo").toString(), u"dm:bia"_qs);
    }

    void addFlowKeepsBusyAndReports()
    {
        QSignalSpy notices(m_vm.get(), &ConversationListViewModel::notice);
        // Starting the flow sets busy and returns the data for the dialog; a call made while busy
        // gets an empty map. Each start needs a finishAddToList(), with no keys when cancelled, to
        // release it.
        const QVariantMap data = m_vm->beginAddToList(m_work);
        QVERIFY(m_vm->busy());
        QVERIFY(m_vm->beginAddToList(m_work).isEmpty()); // a second flow does not start
        QStringList offered;
        for (const QVariant& c : data.value("candidates").toList())
            offered << c.toMap().value("key").toString();
        QCOMPARE(offered, QStringList{"dm:ana"}); // already in the list: not offered

        m_vm->finishAddToList(m_work, {"dm:ana"});
        QTRY_COMPARE(notices.count(), 1);
        QCOMPARE(notices.first().first().toString(), u"1 conversa adicionada a \"Trabalho\"."_qs);
        QVERIFY(!m_vm->busy());

        m_vm->beginAddToList(m_work);
        m_vm->finishAddToList(m_work, {}); // cancelled
        QVERIFY(!m_vm->busy());
        QCOMPARE(notices.count(), 1);
    }

    void listsFromARow()
    {
        QSignalSpy notices(m_vm.get(), &ConversationListViewModel::notice);
        const qint64 ana = m_vm->rows()->data(m_vm->rows()->index(0), ConversationRowsModel::IdRole).toLongLong();
        // The name is trimmed before use: "  Amigos " is stored and reported as "Amigos", and the
        // row it was made from becomes the first member.
        m_vm->createListFor(ana, "  Amigos ");
        QTRY_COMPARE(notices.count(), 1);
        QCOMPARE(notices.first().first().toString(), u"Lista \"Amigos\" criada."_qs);
        QCOMPARE(sidebar().customLists.last().items, QStringList{"dm:ana"});

        // From "Mais filtros" a new list holds nothing.
        m_vm->createList("Casa");
        QTRY_COMPARE(notices.count(), 2);
        QVERIFY(sidebar().customLists.last().items.isEmpty());
        // A name of spaces only is empty once trimmed, so nothing is reported; the queued turns
        // run first to give a late notice its chance.
        m_vm->createList("   ");
        kova::test::runQueuedTurns();
        QCOMPARE(notices.count(), 2);

        // Adding to a list that exists is silent. The third notice comes from the next toggle,
        // whose list id 999 the sidebar does not have.
        m_vm->toggleList(ana, m_work, true);
        QTRY_VERIFY(sidebar().customList(m_work)->items.contains("dm:ana"));
        m_vm->toggleList(ana, 999, false);
        QTRY_COMPARE(notices.count(), 3);
        QCOMPARE(notices.last().first().toString(), u"Lista não encontrada."_qs);
    }

    void deletingTheActiveListShowsAll()
    {
        m_vm->chooseList(m_work);
        QTRY_COMPARE(m_vm->rows()->rowCount(), 2);
        // Deleting the list in use must also drop it as the active choice, so the rows go from its
        // two visible members back to all three.
        m_vm->deleteList(m_work);
        QTRY_VERIFY(!m_vm->listActive());
        QTRY_COMPARE(m_vm->rows()->rowCount(), 3);
    }

    void selectionKeptAcrossFiltering()
    {
        AddToListSelection selection;
        // Given out of order, with one lowercase label, to show that sorting ignores case: by
        // character code "bia" would come after "Equipe".
        selection.setCandidates({QVariantMap{{"key", "dm:ana"}, {"label", "Aninha"}, {"peer", "ana.souza"}},
                                 QVariantMap{{"key", "group:7"}, {"label", "Equipe"}, {"peer", ""}},
                                 QVariantMap{{"key", "dm:bia"}, {"label", "bia"}, {"peer", "bia"}}});
        QStringList shown;
        for (const QVariant& c : selection.shown())
            shown << c.toMap().value("label").toString();
        QCOMPARE(shown, (QStringList{"Aninha", "bia", "Equipe"}));
        selection.toggle("group:7");
        selection.setQuery("  SOUZA"); // the peer's user name finds a nicknamed row
        QCOMPARE(selection.shown().size(), 1);
        QCOMPARE(selection.shown().first().toMap().value("key").toString(), u"dm:ana"_qs);
        selection.toggle("dm:ana");
        // Keys keep the order in which they were toggled, and "group:7" stays selected although
        // the query hides it. Toggling it again is what removes it.
        QCOMPARE(selection.selectedKeys(), (QStringList{"group:7", "dm:ana"}));
        selection.setQuery("");
        QCOMPARE(selection.selectedKeys(), (QStringList{"group:7", "dm:ana"}));
        selection.toggle("group:7");
        QCOMPARE(selection.selectedKeys(), QStringList{"dm:ana"});
    }
};

// The class with Q_OBJECT lives in a .cpp, so moc's output for it has to be included here; without
// it the meta-object that lets QTest find the slots is not defined.
KOVA_TEST_MAIN(TestConversationListViewModel)
#include "tst_conversation_list_view_model.moc"
