/*
 * Checks that the conversation providers follow the signed-in user and that their streams reflect
 * the repository and the local database. A SessionWatch stands in for the session: setting another
 * username on it invalidates the username provider, which closes the old repository and streams,
 * and the next read builds new ones. The tests keep shared pointers to the old objects so they can
 * still ask whether those were closed. Data comes from the fake server's sidebar state or from
 * messages inserted directly.
 */
#include "core/conversation/dm_conversation_id.h"
#include "data/local/app_database_provider.h"
#include "data/local/stores/cache_write_maps.h"
#include "data/session/session_watch.h"
#include "features/auth/data/auth_providers.h"
#include "features/conversations/data/conversations_providers.h"
#include "services/session/session_providers.h"
#include "support/fake_server/server_test_rig.h"
#include "support/harness/await_task.h"
#include "support/harness/test_main.h"

#include <QSignalSpy>
#include <QTest>

namespace {

QVariantMap sidebarMessage(qint64 id, qint64 conversationId, const QString& sender, const QString& body)
{
    // The timestamp grows with the id, so a message with a higher id is also the later one.
    return {{"id", id}, {"conversation_id", conversationId}, {"sender", sender}, {"msg_type", "text"},
            {"timestamp", qint64(1700000000000) + id}, {"message", body}};
}

} // namespace

// The sidebar's providers: one repository per signed-in user (their session scope), and
// the streams over it.
class TestConversationsProviders : public QObject {
    Q_OBJECT

    std::unique_ptr<ServerTestRig> m_rig;

    ProviderContainer& container() { return *m_rig->container; }
    FakeChatServer& server() { return *m_rig->server; }
    // The signed-in user as the session controller announces it.
    std::shared_ptr<SessionWatch> m_session;
    SessionWatch& session() { return *m_session; }
    int sidebarFetches() { return int(server().requestsTo(ConversationsApi::sidebarPath).size()); }
    // The lookup's result is thrown away and only the wait matters: the tests await this query
    // before reading values that the streams take from the database.
    void sync() { awaitTask(container().read(appDatabaseProvider)->messageById(0)); }

private slots:
    void init()
    {
        m_rig = std::make_unique<ServerTestRig>();
        m_session = std::make_shared<SessionWatch>();
        // The override is installed before a test reads a provider, so the repository is built on
        // this username from the start. The factory keeps its own shared pointer to the watch,
        // which lets the inner lambda use a raw one.
        container().overrideWithFactory(currentUsernameProvider, [watch = m_session](Ref& ref) {
            ref.invalidateWhenChanged(watch.get(), &SessionWatch::changed, [w = watch.get()] { return w->username(); });
            return std::make_shared<QString>(watch->username());
        });
    }
    // The watch stays in m_session until the next init(), so it outlives the container whose
    // providers listen to it.
    void cleanup() { m_rig.reset(); }

    void aRepositoryPerSignedInUser()
    {
        auto first = container().read(conversationsRepositoryProvider);
        QCOMPARE(first->me(), QString());
        QCOMPARE(container().read(conversationsRepositoryProvider), first);
        QSignalSpy closed(first.get(), &ConversationsRepository::closed);

        session().set(SessionPhase::Authenticated, "eu");
        // Checked straight after set() without running the event loop, so the old repository has
        // to be closed synchronously.
        QCOMPARE(closed.count(), 1);
        QVERIFY(first->isDisposed());
        auto second = container().read(conversationsRepositoryProvider);
        QVERIFY(second != first);
        QCOMPARE(second->me(), u"eu"_qs);

        // The same user again changes nothing; another user (or nobody) builds a new one.
        session().set(SessionPhase::Authenticated, "eu");
        QCOMPARE(container().read(conversationsRepositoryProvider), second);
        // Expired is set without a name, so the username becomes empty and the next read builds a
        // repository for nobody.
        session().set(SessionPhase::Expired);
        QVERIFY(second->isDisposed());
        QCOMPARE(container().read(conversationsRepositoryProvider)->me(), QString());
    }

    void eachListenerStartsARefresh()
    {
        server().state().sidebar.addDm("ana", "Ana", 1000);
        auto stream = container().read(conversationsStreamProvider);
        QVERIFY(stream->conversations().isEmpty());
        // Reading the provider and its current value costs no request; only connecting to the
        // signal does.
        QCOMPARE(sidebarFetches(), 0);

        // Each QSignalSpy connects to conversationsChanged and so counts as a listener. Two spies
        // therefore lead to two sidebar fetches.
        QSignalSpy first(stream.get(), &ConversationsStream::conversationsChanged);
        QSignalSpy second(stream.get(), &ConversationsStream::conversationsChanged);
        QTRY_COMPARE(sidebarFetches(), 2);
        QTRY_COMPARE(stream->conversations().size(), 1);
        QCOMPARE(stream->conversations().first().peer, std::optional<QString>("ana"));
        QCOMPARE(first.count(), second.count());

        // Let the two refreshes settle before the server goes away.
        awaitTask(container().read(conversationsRepositoryProvider)->refresh());
        sync();
    }

    void streamsFollowTheRepository()
    {
        server().state().sidebar.addDm("ana", "Ana", 1000);
        const qint64 list = server().state().sidebar.addCustomList("Trabalho", {"dm:ana"});
        auto lists = container().read(customListsStreamProvider);
        auto active = container().read(activeCustomListIdProvider);
        auto repository = container().read(conversationsRepositoryProvider);
        QVERIFY(lists->lists().isEmpty());
        QCOMPARE(active->value(), std::nullopt);

        // The repository starts watching before the refresh, and sync() follows it, so the new
        // list has reached the stream by the time it is read.
        repository->watch();
        awaitTask(repository->refresh());
        sync();
        QCOMPARE(lists->lists().size(), 1);
        QCOMPARE(lists->lists().first().count(), 1LL);
        repository->setActiveCustomListId(list);
        QCOMPARE(active->value(), std::optional<qint64>(list));

        // Another user ends these streams; the providers give the new repository's.
        QSignalSpy listsClosed(lists.get(), &CustomListsStream::closed);
        QSignalSpy activeClosed(active.get(), &ActiveCustomListIdStream::closed);
        session().set(SessionPhase::Authenticated, "bia");
        QCOMPARE(listsClosed.count(), 1);
        QCOMPARE(activeClosed.count(), 1);
        QVERIFY(lists->isClosed());
        // The active list id belongs to one user's repository: bia starts with none, although the
        // earlier user had chosen one.
        QCOMPARE(container().read(activeCustomListIdProvider)->value(), std::nullopt);
        QVERIFY(container().read(customListsStreamProvider)->lists().isEmpty());
    }

    void unreadMentions()
    {
        auto db = container().read(appDatabaseProvider);
        // Each message tests one rule for the user eu, in its own conversation. 5 counts, with the
        // comma ending the name, and 8 counts because case is ignored. 6 names the longer eudoxia,
        // 7 was sent by eu, and 9 is already read, so these three do not count.
        awaitTask(db->insertMessage(CacheWriteMaps::message(sidebarMessage(1, 5, "ana", "oi @eu, tudo bem?"))));
        awaitTask(db->insertMessage(CacheWriteMaps::message(sidebarMessage(2, 6, "ana", "fala com @eudoxia"))));
        awaitTask(db->insertMessage(CacheWriteMaps::message(sidebarMessage(3, 7, "eu", "eu mesmo @eu"))));
        awaitTask(db->insertMessage(CacheWriteMaps::message(sidebarMessage(4, 8, "bob", "@EU olha isso"))));
        QVariantMap read = sidebarMessage(5, 9, "bob", "@eu lida");
        read.insert("is_read", 1);
        awaitTask(db->insertMessage(CacheWriteMaps::message(read)));

        // Nobody signed in: one empty set.
        auto nobody = container().read(unreadMentionConversationIdsProvider);
        sync();
        QVERIFY(nobody->ids().isEmpty());

        session().set(SessionPhase::Authenticated, "eu");
        auto ids = container().read(unreadMentionConversationIdsProvider);
        QVERIFY(ids != nobody);
        // The spy is attached before the first result is awaited, so it sees the set {5, 8} arrive
        // as well as the later change.
        QSignalSpy changed(ids.get(), &UnreadMentionConversationIds::idsChanged);
        sync();
        QCOMPARE(ids->ids(), (QSet<qint64>{5, 8}));

        // Inserted after the set was delivered, this shows that the ids follow the database
        // without a new read of the provider. The "!" ends the name, so conversation 10 joins.
        awaitTask(db->insertMessage(CacheWriteMaps::message(sidebarMessage(6, 10, "caio", "@eu!"))));
        sync();
        QCOMPARE(ids->ids(), (QSet<qint64>{5, 8, 10}));
        // A lower bound, one signal for each of the two sets, which leaves room for extra
        // notifications.
        QVERIFY(changed.count() >= 2);

        // The same user announced again keeps it.
        session().set(SessionPhase::Authenticated, "eu");
        QCOMPARE(container().read(unreadMentionConversationIdsProvider), ids);
    }
};

KOVA_TEST_GUILESS_MAIN(TestConversationsProviders)
#include "tst_conversations_providers.moc"
