/*
 * Runs three cases against one fake chat server and one temporary home, both set up once in
 * initTestCase(), so whatever a case saves is still there for the next. Each case therefore starts
 * with nobody signed in and logs out before it ends. Within a case, a run that goes out of scope
 * without logging out leaves its session and cache for the following run to restore. The first
 * case builds the window, engine and AppStartup by hand; the other two use ProgramRun and go
 * through its provider container to sign in, replace providers and read the database.
 */
#include "app/app_startup.h"
#include "app/router/router.h"
#include "app/router/router_provider.h"
#include "core/conversation/dm_conversation_id.h"
#include "core/providers/provider_container.h"
#include "core/time/clock_provider.h"
#include "data/local/app_database.h"
#include "data/local/app_database_provider.h"
#include "data/local/stores/cache_write_maps.h"
#include "features/conversations/data/conversations_providers.h"
#include "features/conversations/data/conversations_stream.h"
#include "features/auth/data/auth_providers.h"
#include "features/chat/data/messages_repository_provider.h"
#include "features/chat/data/temp_id_for_nonce.h"
#include "services/session/session_providers.h"
#include "support/fake_server/fake_auth_endpoints.h"
#include "support/fake_server/fake_chat_server.h"
#include "support/harness/await_task.h"
#include "support/harness/program_run.h"
#include "support/harness/qml_harness.h"
#include "support/harness/test_main.h"
#include "support/platform/fake_clock.h"

#include <QDir>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickStyle>
#include <QQuickWindow>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

#include <QCoro/QCoroFuture>

#include <functional>

using namespace std::chrono_literals;

namespace {

// Wraps the sweep's QFuture in a QCoro task so that awaitTask() can wait for it. The repository is
// taken by value, so the coroutine keeps it alive until the sweep has finished.
QCoro::Task<> recoverySweepOf(std::shared_ptr<MessagesRepository> repository)
{
    QFuture<void> sweep = repository->recoverySweep();
    co_await sweep;
}

} // namespace

// The program as a user meets it, in one process: it starts against the chat server, the
// sign-in screen appears, a demo user signs in, the shell appears, signing out returns to
// the sign-in screen. A message whose send a run left half-done goes out at the next start.
class TestEndToEnd : public QObject {
    Q_OBJECT

    QTemporaryDir home;
    // Shared by all cases, so its request log and stored messages add up over the whole program;
    // the send counts in the last case rely on no earlier case having sent a message.
    std::unique_ptr<FakeChatServer> server;

    // Searches depth first and returns the first item that has the name and is visible, or null.
    // An item that exists but is hidden counts as absent, which lets the same call check both that
    // a screen appeared and that it went away.
    static QQuickItem* find(QQuickItem* item, const QString& name)
    {
        if (!item)
            return nullptr;
        if (item->objectName() == name && item->isVisible())
            return item;
        for (QQuickItem* child : item->childItems())
            if (QQuickItem* found = find(child, name))
                return found;
        return nullptr;
    }

private slots:
    void initTestCase()
    {
        QVERIFY(home.isValid());
        // These must be set before the first run starts, so that the program's files land in the
        // temporary home and not in the real user's directories.
        qputenv("HOME", home.path().toUtf8());
        qputenv("XDG_DATA_HOME", home.filePath(QStringLiteral("data")).toUtf8());
        qputenv("XDG_CONFIG_HOME", home.filePath(QStringLiteral("config")).toUtf8());
        qputenv("XDG_CACHE_HOME", home.filePath(QStringLiteral("cache")).toUtf8());
        server = std::make_unique<FakeChatServer>();
        QVERIFY(server->start());
        seedDemoAccounts(server->state());
        qputenv("KOVA_SERVER_URL", server->baseUrl().toString().toUtf8());
        // Qt Quick Controls takes its style when the controls are first loaded, so this has to
        // come before any QML is.
        QQuickStyle::setStyle(QStringLiteral("Material"));
    }

    void signInAndOut()
    {
        QQuickWindow window;
        QQmlEngine engine;
        engine.addImportPath(QStringLiteral("qrc:/qt/qml"));
        const QString assets = QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("../data"));
        auto startup = std::make_unique<AppStartup>(&window, &engine, assets);
        startup->attachToEngine();

        QQmlComponent component(&engine, QUrl(QStringLiteral("qrc:/qt/qml/Kova/app/qml/Main.qml")));
        std::unique_ptr<QQuickItem> root(qobject_cast<QQuickItem*>(component.create()));
        QVERIFY2(root, qPrintable(component.errorString()));
        // Sets only the visual parent, which puts the tree into the window's scene, where find()
        // looks for it; the unique_ptr still owns the item.
        root->setParentItem(window.contentItem());
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        // Connected before start(), so a first frame reported while start() is still running is
        // counted too.
        QSignalSpy firstFrame(startup.get(), &AppStartup::firstFrame);
        int framesWithAList = 0;
        // afterAnimating is emitted on the GUI thread before the scene is synchronised for
        // drawing, so the item tree can be searched here and is the one about to be shown. This
        // catches a list that flashes up for a single frame, which polling could miss.
        const QMetaObject::Connection countFrames =
            connect(&window, &QQuickWindow::afterAnimating, &window, [this, &window, &framesWithAList] {
                if (find(window.contentItem(), QStringLiteral("conversationsList")))
                    ++framesWithAList;
            });
        QVERIFY(startup->start(root.get()));
        QCOMPARE(window.width(), 1100);
        QCOMPARE(window.title(), QStringLiteral("Kova Messenger"));
        // Done after start(), once the window has the width checked above; nothing here binds the
        // root item to the window's size.
        root->setSize(window.contentItem()->size());

        // Restore finds nobody signed in: the sign-in screen. With no session saved on this
        // device the shell at "/" was drawn without a conversation list, and no sidebar rows
        // were read ahead for it.
        QTRY_VERIFY(firstFrame.count() == 1);
        QVERIFY(!startup->container().read(sidebarFirstPageProvider)->started());
        QTRY_VERIFY_WITH_TIMEOUT(find(window.contentItem(), QStringLiteral("loginScreen")), 10000);
        // Counting stops before the sign-in, after which a conversation list is expected and would
        // spoil the zero checked next.
        disconnect(countFrames);
        QCOMPARE(framesWithAList, 0);
        QQuickItem* username = find(window.contentItem(), QStringLiteral("loginUsername.input"));
        QQuickItem* password = find(window.contentItem(), QStringLiteral("loginPassword.input"));
        QVERIFY(username && password);
        username->forceActiveFocus();
        // Typed with a capital on purpose: the session must report "demo", and after signing out
        // the field must offer "demo" again, not the text as typed.
        QmlHarness::typeText(&window, QStringLiteral("Demo"));
        password->forceActiveFocus();
        QmlHarness::typeText(&window, QStringLiteral("demo1234"));
        QTest::keyClick(&window, Qt::Key_Return);

        ProviderContainer& container = startup->container();
        QTRY_COMPARE_WITH_TIMEOUT(container.read(sessionControllerProvider)->currentUsername(), QStringLiteral("demo"), 10000);
        QTRY_VERIFY(find(window.contentItem(), QStringLiteral("adaptiveShell")));
        // Polled separately from the shell, because the sign-in screen may still be visible for a
        // while after the shell has appeared.
        QTRY_VERIFY(!find(window.contentItem(), QStringLiteral("loginScreen")));
        QCOMPARE(container.read(routerProvider)->location(), QStringLiteral("/"));
        QVERIFY(find(window.contentItem(), QStringLiteral("navigationRail")));
        QTRY_VERIFY(find(window.contentItem(), QStringLiteral("conversationsList")));

        QCoro::waitFor(container.read(sessionControllerProvider)->logout());
        // Compared without polling: the router must already be at the sign-in route when the
        // logout task finishes. Only the screens themselves are given time to follow.
        QCOMPARE(container.read(routerProvider)->location(), QStringLiteral("/login"));
        QTRY_VERIFY_WITH_TIMEOUT(find(window.contentItem(), QStringLiteral("loginScreen")), 10000);
        QTRY_VERIFY(!find(window.contentItem(), QStringLiteral("adaptiveShell")));
        // The last user name is offered again.
        QTRY_COMPARE(find(window.contentItem(), QStringLiteral("loginUsername.input"))->property("text").toString(),
                     QStringLiteral("demo"));

        // The item tree goes first, then the startup object, while the window and the engine they
        // were created with still exist.
        root.reset();
        startup.reset();
    }

    void aSavedSessionsListIsReadAheadAtStart()
    {
        static constexpr qint64 kConversation = 990001;
        {
            // The inner block destroys this run before the next one is created. It does not log
            // out, so the session stays saved and the next start has something to restore.
            ProgramRun run;
            QVERIFY(run.launch());
            QTRY_VERIFY(run.firstFrame->count() == 1);
            // Signing in waits until the restore has settled on Anonymous, so that the restore and
            // the login do not overlap.
            QTRY_VERIFY_WITH_TIMEOUT(run.container().read(sessionControllerProvider)->status() ==
                                         SessionController::Status::Anonymous,
                                     10000);
            QVERIFY(awaitTask(run.container().read(sessionControllerProvider)->login("demo", "demo1234")).isOk());
            // Written straight into the local database, so the row the next run shows comes from
            // the cache. The message carries the same timestamp as the conversation's last_msg_ts,
            // which keeps the two rows consistent.
            awaitTask(run.container().read(appDatabaseProvider)->transaction([](CacheOperations& ops) {
                ops.conversations().upsert(CacheWriteMaps::conversation({{"id", kConversation},
                                                                         {"type", "group"},
                                                                         {"title", "Guardada"},
                                                                         {"last_msg_ts", 1'700'000'000'000LL}}));
                ops.messages().insert(CacheWriteMaps::message({{"id", kConversation},
                                                               {"conversation_id", kConversation},
                                                               {"sender", "ana"},
                                                               {"msg_type", "text"},
                                                               {"timestamp", 1'700'000'000'000LL},
                                                               {"message", "olá"}}));
            }));
        }

        // The next start reads the list's first rows ahead, before the list is built, and
        // the list shows the cached row.
        ProgramRun run;
        // Starts as false, so the check below also fails if the list's stream is never built.
        bool readAheadStartedBeforeTheList = false;
        QVERIFY(run.launch([&readAheadStartedBeforeTheList](ProviderContainer& container) {
            ProviderContainer* built = &container;
            // Uses the building of the list's stream as the moment to look whether the read-ahead
            // is under way. The factory still returns a ConversationsStream over the repository,
            // so the list has its usual source.
            container.overrideWithFactory(conversationsStreamProvider, [&readAheadStartedBeforeTheList, built](Ref& ref) {
                // exists() is asked first because read() could create the provider itself, and the
                // check would then disturb what it measures.
                readAheadStartedBeforeTheList =
                    built->exists(sidebarFirstPageProvider) && built->read(sidebarFirstPageProvider)->started();
                return std::make_shared<ConversationsStream>(ref.watch(conversationsRepositoryProvider));
            });
        }));
        QTRY_VERIFY(run.firstFrame->count() == 1);
        QVERIFY(readAheadStartedBeforeTheList);
        // Not polled, unlike the row below: the list must be there as soon as the first frame has
        // been reported, while its cached row may arrive a little later.
        QVERIFY(run.find(QStringLiteral("conversationsList")));
        QTRY_VERIFY(run.find(QStringLiteral("conversationTile:%1").arg(kConversation)));
        // The list shows before the restore has settled the session; the run ends only after
        // it has, so no step of the restore is left to resume once this run is gone.
        const std::shared_ptr<SessionController> session = run.container().read(sessionControllerProvider);
        QTRY_COMPARE(session->status(), SessionController::Status::Authenticated);
        // Removes the session from the shared home; the next case waits for Anonymous at its first
        // start and would time out otherwise.
        QCoro::waitFor(session->logout());
    }

    void aSendCutOffByTheEndOfARunIsResentOnceAtTheNextStart()
    {
        // Each run has a clock of its own, as each process would.
        std::shared_ptr<FakeClock> clock;
        // Passed to launch(), so each run gets a new clock, and `clock` then refers to that of the
        // latest run. FakeClock is given microseconds, hence the factor 1000; the row inserted
        // below divides by 1000 to get back to milliseconds.
        const auto useClock = [&clock](ProviderContainer& container) {
            clock = std::make_shared<FakeClock>(QDateTime::currentMSecsSinceEpoch() * 1000);
            container.overrideWithValue<Clock>(clockProvider, clock);
        };
        const QString nonce = QStringLiteral("5b0f7c2e-4a51-4d4e-9a43-2f9d1c6e8b70");
        // Derived from the nonce alone, so the later run can look up the same row without anything
        // being handed over.
        const qint64 tempId = tempIdForNonce(nonce);
        // sends() counts the requests that reached the server and held() the messages stored under
        // this nonce. Both are checked because a message sent twice could still be stored once.
        const auto sends = [this] { return server->requestsTo(QStringLiteral("/api/send.php")).size(); };
        const auto held = [this, &nonce] {
            int n = 0;
            for (const QJsonObject& message : std::as_const(server->state().messages.messages))
                if (message.value(QStringLiteral("client_nonce")).toString() == nonce)
                    ++n;
            return n;
        };

        // A run in which the user signs in and a text is being sent when the run ends: its
        // row stays "sending" in the cache.
        {
            ProgramRun run;
            QVERIFY(run.launch(useClock));
            QTRY_VERIFY(run.firstFrame->count() == 1);
            QTRY_VERIFY_WITH_TIMEOUT(run.container().read(sessionControllerProvider)->status() ==
                                         SessionController::Status::Anonymous,
                                     10000);
            QVERIFY(awaitTask(run.container().read(sessionControllerProvider)->login("demo", "demo1234")).isOk());
            // This run's own recovery is over before the send begins.
            QTRY_VERIFY(run.container().read(interruptedSendsClaimProvider)->isClaimed());
            // A sweep still at work could come across the row inserted next and treat it as
            // interrupted already in this run, leaving nothing for the next start to recover.
            awaitTask(recoverySweepOf(run.container().read(messagesRepositoryProvider)));
            // Only the cache row is written and no send is started, which leaves the same trace as
            // a send cut off midway: status "sending" and nothing at the server.
            awaitTask(run.container().read(appDatabaseProvider)
                          ->insertMessage(CacheWriteMaps::message({{"id", tempId},
                                           {"conversation_id", dmConversationId(QStringLiteral("ana"))},
                                           {"sender", "demo"},
                                           {"receiver", "ana"},
                                           {"message", "até já"},
                                           {"msg_type", "text"},
                                           {"timestamp", clock->nowMicros() / 1000},
                                           {"client_nonce", nonce},
                                           {"status", "sending"}})));
        }
        QCOMPARE(sends(), 0);

        // The next start restores the session: the row turns "failed" and is sent 2 s later,
        // under its own nonce. The saved session's conversation list is in the first frame.
        {
            ProgramRun run;
            QVERIFY(run.launch(useClock));
            QTRY_VERIFY(run.firstFrame->count() == 1);
            QVERIFY(run.find(QStringLiteral("conversationsList")));
            auto db = run.container().read(appDatabaseProvider);
            // The row can be read repeatedly here because its resend is not due until the fake
            // clock is moved; once the message is confirmed, this lookup comes back empty.
            QTRY_COMPARE_WITH_TIMEOUT(awaitTask(db->messageById(tempId))->status, QStringLiteral("failed"), 10000);
            // Tests both sides of the 2 s delay: at 1999 ms nothing may have been sent, and 1 ms
            // more makes 2000 ms and releases the send. Events are processed in between so that a
            // send triggered too early has a chance to show.
            clock->advance(1999ms);
            QCoreApplication::processEvents();
            QCOMPARE(sends(), 0);
            clock->advance(1ms);
            QTRY_VERIFY_WITH_TIMEOUT(!awaitTask(db->messageById(tempId)), 10000); // the confirmed row took its place
            QCOMPARE(sends(), 1);
            QCOMPARE(held(), 1);
            // The limit of 10 leaves room for a duplicate: had the confirmed message been added
            // beside the temporary row, the page would hold two rows instead of one.
            const QList<MessageCacheRow> rows = awaitTask(db->messagesPage(dmConversationId(QStringLiteral("ana")), 10));
            QCOMPARE(rows.size(), 1);
            QCOMPARE(rows.first().clientNonce, std::optional<QString>(nonce));
            QVERIFY(rows.first().id > 0);
        }

        // A third start has nothing left to send.
        {
            ProgramRun run;
            QVERIFY(run.launch(useClock));
            QTRY_VERIFY(run.firstFrame->count() == 1);
            QTRY_VERIFY_WITH_TIMEOUT(run.container().read(interruptedSendsClaimProvider)->isClaimed(), 10000);
            awaitTask(recoverySweepOf(run.container().read(messagesRepositoryProvider)));
            // Well past the 2 s delay, so a resend scheduled by this run would have come due. The
            // counts cover all runs, so 1 is still the second run's send.
            clock->advance(10s);
            QCoreApplication::processEvents();
            QCOMPARE(sends(), 1);
            QCOMPARE(held(), 1);
            QCoro::waitFor(run.container().read(sessionControllerProvider)->logout());
        }
    }
};

KOVA_TEST_MAIN(TestEndToEnd)
#include "tst_end_to_end.moc"
