#include "app/router/router.h"
#include "app/router/router_provider.h"
#include "core/conversation/dm_conversation_id.h"
#include "features/auth/data/auth_providers.h"
#include "support/fake_server/fake_auth_endpoints.h"
#include "support/fake_server/fake_chat_server.h"
#include "support/harness/avatar_probe.h"
#include "support/harness/await_task.h"
#include "support/harness/program_run.h"
#include "support/harness/qml_harness.h"
#include "support/harness/test_main.h"

#include <QBuffer>
#include <QDateTime>
#include <QJsonArray>
#include <QQuickStyle>
#include <QTemporaryDir>
#include <QTest>

#include <optional>

namespace {

// The pictures the server has: one solid colour each, far from every initials' gradient.
const QColor kAnaColour(0, 0, 255);
const QColor kBiaColour(0, 230, 0);
const QColor kTeamColour(255, 0, 160);
const QColor kAtlasColour(255, 160, 0);

QByteArray pngOf(const QColor& colour, QSize size)
{
    QImage image(size, QImage::Format_RGB32);
    image.fill(colour);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

QString avatarOf(const QUrl& base, const char* user)
{
    return base.toString() + QStringLiteral("/api/serve_avatar.php?user=") + QLatin1String(user);
}

} // namespace

// Every avatar a user meets, read off the pixels of every frame: the conversation list right
// after a first sign-in and after coming back to it, a group's picture, the chat header and
// the bubbles of a direct and of a group chat, and the incoming-call screen. The server
// serves a PNG for some people and groups and answers 404 for the others; each avatar shows
// its picture or its initials from its first frame, never an empty or bare disc.
class TestAvatarScreens : public QObject {
    Q_OBJECT

    std::unique_ptr<QTemporaryDir> home;
    std::unique_ptr<FakeChatServer> server;
    std::unique_ptr<ProgramRun> run;
    std::unique_ptr<AvatarProbe> probe;
    qint64 team = 0;

    Router& router() { return *run->container().read(routerProvider); }

    void expectPictures()
    {
        const QUrl base = server->baseUrl();
        probe->expectPicture(avatarOf(base, "ana"), kAnaColour);
        probe->expectPicture(avatarOf(base, "bia"), kBiaColour);
        probe->expectPicture(base.toString() + QStringLiteral("/uploads/group_avatars/equipe.png"), kTeamColour);
        probe->expectPicture(base.toString() + QStringLiteral("/uploads/group_avatars/projeto atlas.png"), kAtlasColour);
    }

    // What each avatar under `root` shows now, by name: "picture" or "initials".
    QHash<QString, QString> looksUnder(QQuickItem* root)
    {
        QHash<QString, QString> looks;
        const QImage frame = run->window.grabWindow();
        for (QQuickItem* avatar : AvatarProbe::avatarsUnder(root)) {
            const AvatarProbe::Look look = probe->read(frame, avatar);
            looks.insert(avatar->property("name").toString(), look == AvatarProbe::Look::Picture    ? QStringLiteral("picture")
                                                              : look == AvatarProbe::Look::Initials ? QStringLiteral("initials")
                                                                                                    : QStringLiteral("other"));
        }
        return looks;
    }

    // Watches the avatars under the item `rootName` from now on.
    void watchUnder(const QStringList& rootNames)
    {
        probe->watch([this, rootNames] {
            QList<QQuickItem*> avatars;
            for (const QString& name : rootNames)
                avatars << AvatarProbe::avatarsUnder(run->find(name));
            return avatars;
        });
    }

    static QString describe(const QHash<QString, QString>& looks)
    {
        QStringList lines;
        for (auto it = looks.cbegin(); it != looks.cend(); ++it)
            lines << it.key() + QLatin1Char('=') + it.value();
        lines.sort();
        return lines.join(QStringLiteral(", "));
    }

    // The list's rows settle on what they should show, and no frame before showed anything
    // else.
    void checkListRows()
    {
        const QHash<QString, QString> expected{{"Ana Souza", "picture"},      {"Bia Lima", "picture"},
                                               {"Rui Costa", "initials"},     {"Equipe", "picture"},
                                               {"Projeto Atlas", "picture"},  {"Vizinhos", "initials"}};
        QTRY_COMPARE_WITH_TIMEOUT(describe(looksUnder(run->find(QStringLiteral("conversationRows")))), describe(expected), kova::test::kTryLimitMs);
        // The window has shown them at least once (the grabs above draw off screen).
        QTRY_VERIFY(probe->frames() > 0);
        QVERIFY2(probe->faults().isEmpty(), qPrintable(probe->faults().join(u'\n')));
        // A 404 never shows anything but the initials.
        QCOMPARE(probe->history().value(QStringLiteral("Rui Costa")), QStringList{QStringLiteral("initials")});
        QCOMPARE(probe->history().value(QStringLiteral("Vizinhos")), QStringList{QStringLiteral("initials")});
    }

    QQuickItem* tileNamed(const QString& name)
    {
        QQuickItem* rows = run->find(QStringLiteral("conversationRows"));
        QList<QQuickItem*> pending{rows};
        while (!pending.isEmpty()) {
            QQuickItem* item = pending.takeFirst();
            if (!item)
                continue;
            if (item->objectName().startsWith(u"conversationTile:") && item->property("name").toString() == name)
                return item;
            pending << item->childItems();
        }
        return nullptr;
    }

private slots:
    void initTestCase()
    {
        QQuickStyle::setStyle(QStringLiteral("Material"));
        // Frames drawn on the UI thread, so each is read exactly as it was shown (the
        // software renderer always draws there; OpenGL would use a thread of its own).
        if (!qEnvironmentVariableIsSet("QSG_RENDER_LOOP"))
            qputenv("QSG_RENDER_LOOP", "basic");

        server = std::make_unique<FakeChatServer>();
        QVERIFY(server->start());
        qputenv("KOVA_SERVER_URL", server->baseUrl().toString().toUtf8());
        FakeServerState& state = server->state();
        seedDemoAccounts(state);
        state.profile.avatars.insert(QStringLiteral("ana"), pngOf(kAnaColour, {96, 96}));
        state.profile.avatars.insert(QStringLiteral("bia"), pngOf(kBiaColour, {120, 80}));
        state.messages.uploadedFiles.insert(QStringLiteral("group_avatars/equipe.png"),
                                            FakeStoredFile{pngOf(kTeamColour, {64, 64}), "image/png"});
        // A file name as users give it, with a blank.
        state.messages.uploadedFiles.insert(QStringLiteral("group_avatars/projeto atlas.png"),
                                            FakeStoredFile{pngOf(kAtlasColour, {200, 140}), "image/png"});

        const qint64 now = QDateTime::currentMSecsSinceEpoch();
        FakeSidebar& sidebar = state.sidebar;
        sidebar.addDm("ana", "Ana Souza", now - 1000);
        sidebar.addDm("bia", "Bia Lima", now - 2000);
        sidebar.addDm("rui", "Rui Costa", now - 3000);
        team = state.nextGroupId++;
        sidebar.addGroup(team, "Equipe", now - 4000).insert("avatar", "equipe.png");
        const qint64 atlas = state.nextGroupId++;
        sidebar.addGroup(atlas, "Projeto Atlas", now - 5000).insert("avatar", "/uploads/group_avatars/projeto atlas.png");
        const qint64 neighbours = state.nextGroupId++;
        sidebar.addGroup(neighbours, "Vizinhos", now - 6000).insert("avatar", "vizinhos.png"); // not on the server

        const QString joined = QDateTime::currentDateTimeUtc().toString(Qt::ISODate);
        QJsonArray members;
        for (const char* user : {"demo", "ana", "rui"})
            members.append(QJsonObject{{"user_name", user}, {"role", "member"}, {"joined_at", joined}, {"is_pending", 0}});
        state.groups.insert(team, QJsonObject{{"id", team}, {"title", "Equipe"}, {"created_by", "ana"}, {"created_at", joined},
                                              {"members", members}});
        const auto say = [&state](qint64 conversation, const char* from, const char* to, const QString& text, qint64 ts) {
            QJsonObject message{{"id", state.messages.nextMessageId++}, {"sender", from}, {"message", text}, {"msg_type", "text"},
                                {"ts", ts},  {"status", "sent"},      {"conversation_id", conversation}};
            if (to)
                message.insert("receiver", to);
            state.messages.messages.append(message);
        };
        say(0, "ana", "demo", "Oi! Tudo bem?", now - 60000);
        say(0, "demo", "ana", "Tudo ótimo.", now - 50000);
        say(team, "ana", nullptr, "Bom dia, equipe", now - 40000);
        say(team, "rui", nullptr, "Bom dia!", now - 30000);
    }

    void init()
    {
        // Each case a first start on a computer of its own: nothing cached.
        home = std::make_unique<QTemporaryDir>();
        QVERIFY(home->isValid());
        qputenv("HOME", home->path().toUtf8());
        qputenv("XDG_DATA_HOME", home->filePath(QStringLiteral("data")).toUtf8());
        qputenv("XDG_CONFIG_HOME", home->filePath(QStringLiteral("config")).toUtf8());
        qputenv("XDG_CACHE_HOME", home->filePath(QStringLiteral("cache")).toUtf8());
        run = std::make_unique<ProgramRun>();
        QVERIFY(run->launch());
        probe = std::make_unique<AvatarProbe>(&run->window);
        expectPictures();
        QTRY_VERIFY(run->firstFrame->count() == 1);
        QTRY_VERIFY_WITH_TIMEOUT(run->find(QStringLiteral("loginScreen")), kova::test::kTryLimitMs);
    }

    void cleanup()
    {
        probe.reset();
        if (run && run->startup)
            QCoro::waitFor(run->container().read(sessionControllerProvider)->logout());
        run.reset();
        home.reset();
    }

    void listRowsFromTheFirstSignInAndBack()
    {
        // A first sign-in on this computer: nothing cached, every picture loads now.
        watchUnder({QStringLiteral("conversationRows")});
        run->find(QStringLiteral("loginUsername.input"))->forceActiveFocus();
        QmlHarness::typeText(&run->window, QStringLiteral("demo"));
        run->find(QStringLiteral("loginPassword.input"))->forceActiveFocus();
        QmlHarness::typeText(&run->window, QStringLiteral("demo1234"));
        QTest::keyClick(&run->window, Qt::Key_Return);
        QTRY_VERIFY_WITH_TIMEOUT(run->find(QStringLiteral("conversationRows")), kova::test::kTryLimitMs);
        checkListRows();
        if (QTest::currentTestFailed())
            return;

        // Away to the contacts and back: the rows are made again.
        probe->stop();
        router().go(QStringLiteral("/contacts"));
        QTRY_VERIFY(!run->find(QStringLiteral("conversationRows")));
        watchUnder({QStringLiteral("conversationRows")});
        router().go(QStringLiteral("/"));
        QTRY_VERIFY(run->find(QStringLiteral("conversationRows")));
        checkListRows();
    }

    void chatHeadersAndIncomingBubbles_data()
    {
        QTest::addColumn<QString>("tile");
        QTest::addColumn<QString>("header");
        QTest::addColumn<QStringList>("bubbles"); // name=look of the incoming bubbles' avatars
        QTest::newRow("direct chat with a picture") << "Ana Souza" << "picture" << QStringList{"Ana Souza=picture"};
        QTest::newRow("group chat") << "Equipe" << "picture" << QStringList{"Ana Souza=picture", "rui=initials"};
        QTest::newRow("direct chat without a picture") << "Rui Costa" << "initials" << QStringList{};
    }

    void chatHeadersAndIncomingBubbles()
    {
        QFETCH(QString, tile);
        QFETCH(QString, header);
        QFETCH(QStringList, bubbles);
        QVERIFY(awaitTask(run->container().read(sessionControllerProvider)->login("demo", "demo1234")).isOk());
        watchUnder({QStringLiteral("chatTitle"), QStringLiteral("chatHistory")});
        // Right after sign-in the list may still be sliding in, and its rows may be made again.
        QVERIFY(QmlHarness::clickWhenInside(&run->window, [&] { return tileNamed(tile); }, kova::test::kTryLimitMs));
        QTRY_VERIFY_WITH_TIMEOUT(run->find(QStringLiteral("chatTitleText"))
                                     && run->find(QStringLiteral("chatTitleText"))->property("text").toString() == tile,
                                 10000);
        QTRY_COMPARE_WITH_TIMEOUT(describe(looksUnder(run->find(QStringLiteral("chatTitle")))),
                                  QStringLiteral("%1=%2").arg(tile, header), kova::test::kTryLimitMs);
        QStringList expected = bubbles;
        expected.sort();
        QTRY_COMPARE_WITH_TIMEOUT(describe(looksUnder(run->find(QStringLiteral("chatHistory")))), expected.join(QStringLiteral(", ")),
                                  10000);
        QTRY_VERIFY(probe->frames() > 0);
        QVERIFY2(probe->faults().isEmpty(), qPrintable(probe->faults().join(u'\n')));
    }

    void incomingCallScreen_data()
    {
        QTest::addColumn<QString>("caller");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("look");
        QTest::newRow("a caller with a picture") << "ana" << "Ana Souza" << "picture";
        QTest::newRow("a caller without one") << "rui" << "Rui Costa" << "initials";
        QTest::newRow("an unknown caller") << "" << "" << "initials";
    }

    void incomingCallScreen()
    {
        QFETCH(QString, caller);
        QFETCH(QString, name);
        QFETCH(QString, look);
        QVERIFY(awaitTask(run->container().read(sessionControllerProvider)->login("demo", "demo1234")).isOk());
        QTRY_VERIFY_WITH_TIMEOUT(run->find(QStringLiteral("conversationRows")), kova::test::kTryLimitMs);

        watchUnder({QStringLiteral("incomingCallScreen")});
        router().go(QStringLiteral("/call/incoming/901"),
                    QVariantMap{{"caller", caller}, {"caller_name", name}, {"mode", "audio"}, {"invited_by", ""}});
        QTRY_VERIFY_WITH_TIMEOUT(run->find(QStringLiteral("incomingCallerName")), kova::test::kTryLimitMs);
        const QString shownName = run->find(QStringLiteral("incomingCallerName"))->property("text").toString();
        QTRY_COMPARE_WITH_TIMEOUT(describe(looksUnder(run->find(QStringLiteral("incomingCallScreen")))),
                                  QStringLiteral("%1=%2").arg(shownName, look), kova::test::kTryLimitMs);
        // The window has shown them at least once (the grabs above draw off screen).
        QTRY_VERIFY(probe->frames() > 0);
        QVERIFY2(probe->faults().isEmpty(), qPrintable(probe->faults().join(u'\n')));
    }
};

KOVA_TEST_MAIN(TestAvatarScreens)
#include "tst_avatar_screens.moc"
