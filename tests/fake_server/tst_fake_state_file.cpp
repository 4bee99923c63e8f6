/*
 * Checks that a server's state can be saved to a file and loaded into another server that then
 * carries on from it. The first test sends a message over HTTP, saves, stops the server and
 * repeats the request against a second one, so that sessions, messages, events and counters are
 * seen to survive. The second test offers files that can't be used and expects the given state to
 * stay as it was.
 */
#include "support/fake_server/fake_chat_server.h"
#include "support/fake_server/fake_state_file.h"
#include "support/fake_server/fake_ws_endpoints.h"
#include "support/harness/test_main.h"
#include "support/platform/fake_clock.h"

#include <QFile>
#include <QJsonArray>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

// The server's state on disk: a server started again from the file goes on where the
// stopped one was.
class TestFakeStateFile : public QObject {
    Q_OBJECT

    std::shared_ptr<FakeClock> m_clock = std::make_shared<FakeClock>(1700000000000000);
    // Kept across both servers of a test; requests carry their session cookie explicitly.
    QNetworkAccessManager m_network;

    // Each call makes a started server with the same two accounts, so the old and the new server
    // know the same users. Gives null when the server can't start, and callers check for that
    // before using it.
    std::unique_ptr<FakeChatServer> newServer()
    {
        auto server = std::make_unique<FakeChatServer>(m_clock);
        server->state().auth.addAccount(FakeAccount{.name = "demo", .password = "x"});
        server->state().auth.addAccount(FakeAccount{.name = "ana", .password = "x"});
        if (server->start() == 0)
            return nullptr;
        return server;
    }

    // Sends a text as the session's account; answers the stored id (0 when refused).
    qint64 send(FakeChatServer& server, const QByteArray& session, const QString& nonce)
    {
        QNetworkRequest request(server.baseUrl().resolved(QUrl("/api/send.php")));
        request.setHeader(QNetworkRequest::ContentTypeHeader, "application/json");
        request.setRawHeader("Cookie", "kova_sid=" + session);
        const QJsonObject body{{"receiver", "ana"}, {"message", "oi"}, {"client_nonce", nonce}};
        std::unique_ptr<QNetworkReply> reply(m_network.post(request, QJsonDocument(body).toJson()));
        QSignalSpy finished(reply.get(), &QNetworkReply::finished);
        if (!reply->isFinished() && !finished.wait(5000))
            return 0;
        // A refusal, or a reply that isn't a JSON object, has no "id", and toInteger() then gives
        // 0 as well.
        return QJsonDocument::fromJson(reply->readAll()).object().value("id").toInteger();
    }

private slots:
    void restartedServerKeepsSessionsMessagesAndNumbering()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath("state.json");
        std::unique_ptr<FakeChatServer> first = newServer();
        QVERIFY(first);
        first->state().auth.sessions.insert("s1", "demo");
        // Set by hand so that the value can be recognised after loading.
        first->state().auth.nextSession = 7;
        const qint64 sent = send(*first, "s1", "n1");
        QVERIFY(sent > 0);
        // The first pushed event takes number 1, which the second server must know as its lastSeq.
        pushWsEvent(*first, QJsonObject{{"event", "message:new"}, {"data", QJsonObject{{"id", sent}}}});
        // The last argument is an object of the caller's own that is stored beside the state and
        // handed back by the load.
        QVERIFY(saveFakeServerState(first->state(), path, QJsonObject{{"k", 1}}));
        // Stops the first server before the second is made, so what the second knows about the
        // message can come from the file alone.
        first.reset();

        std::unique_ptr<FakeChatServer> second = newServer();
        QVERIFY(second);
        QJsonObject extra;
        QVERIFY(loadFakeServerState(second->state(), path, &extra));
        QCOMPARE(extra, (QJsonObject{{"k", 1}}));
        QCOMPARE(second->state().auth.nextSession, 7u);
        QCOMPARE(second->state().ws.lastSeq, 1);
        QCOMPARE(second->state().ws.events.size(), 1);
        // The session still signs in; a resend is known by its nonce; a new one numbers on.
        QCOMPARE(send(*second, "s1", "n1"), sent);
        // The repeated nonce answered with the old id must not have stored a second copy. The
        // sender comes from the restored session, as the request itself names only a receiver.
        QCOMPARE(second->state().messages.messages.size(), 1);
        QCOMPARE(second->state().messages.messages.first().value("sender").toString(), QString("demo"));
        // The next id follows on from the saved ones; a numbering begun anew would not give sent +
        // 1.
        QCOMPARE(send(*second, "s1", "n2"), sent + 1);
    }

    void unusableFileLeavesTheStateAlone_data()
    {
        QTest::addColumn<QByteArray>("contents"); // empty: no file
        QTest::newRow("no file") << QByteArray();
        QTest::newRow("not JSON") << QByteArray("garbage");
        // This file holds a message with id 5, which would show up in the state if the version
        // were ignored.
        QTest::newRow("another version") << QByteArray(R"({"version": 99, "messages": [{"id": 5}]})");
    }
    void unusableFileLeavesTheStateAlone()
    {
        QFETCH(QByteArray, contents);
        QTemporaryDir dir;
        const QString path = dir.filePath("state.json");
        if (!contents.isEmpty()) {
            // The file object ends with this block, which closes the file and writes out its
            // contents before the load reads it.
            QFile file(path);
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write(contents);
        }
        FakeServerState state;
        // One message and a matching counter give the test something that a partly applied load
        // would disturb.
        state.messages.messages << QJsonObject{{"id", 1}};
        state.messages.nextMessageId = 2;
        QJsonObject extra{{"kept", true}};
        QVERIFY(!loadFakeServerState(state, path, &extra));
        QCOMPARE(state.messages.messages.size(), 1);
        QCOMPARE(state.messages.nextMessageId, 2);
    }
};

KOVA_TEST_GUILESS_MAIN(TestFakeStateFile)
#include "tst_fake_state_file.moc"
