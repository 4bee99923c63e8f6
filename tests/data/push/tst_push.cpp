/*
 * Checks how loosely typed push data becomes numbers, times, messages and deep links, and how a
 * device token is registered with a server and revoked again. The readers are fed from tables: a
 * slot ending in _data fills the rows, and the slot of the same name runs once for each. The
 * registration tests send requests from the push service to a fake server, then compare the
 * requests received, the token the service remembers and the one in the key-value store. init
 * builds all of this anew for each row, so no token or fault carries over.
 */
#include "core/conversation/dm_conversation_id.h"
#include "data/http/sessionless_api_client_provider.h"
#include "data/push/deep_link_do_push.h"
#include "data/push/mensagem_de_push.h"
#include "data/push/notification_actions.h"
#include "data/push/push_data.h"
#include "data/push/push_providers.h"
#include "data/storage/secure_storage_service.h"
#include "data/storage/storage_keys.h"
#include "platform/notifications/local_notifications_unavailable.h"
#include "platform/notifications/null_local_notifications.h"
#include "platform/notifications/null_push_token_source.h"
#include "platform/storage/key_value_store_provider.h"
#include "support/fake_server/server_test_rig.h"
#include "support/harness/await_task.h"
#include "support/harness/test_main.h"
#include "support/platform/in_memory_key_value_store.h"
#include "support/platform/scripted_push_token_source.h"

#include <QTest>

namespace {

QVariantMap map(std::initializer_list<std::pair<QString, QVariant>> members)
{
    QVariantMap m;
    for (const auto& [k, v] : members)
        m.insert(k, v);
    return m;
}

} // namespace

// Push: the readers of push data and deep links, the null platform components and the
// registration (the controller that follows the session: tests/services/push).
class TestPush : public QObject {
    Q_OBJECT

    std::unique_ptr<ServerTestRig> m_rig;
    std::shared_ptr<InMemoryKeyValueStore> m_store;
    std::shared_ptr<ScriptedPushTokenSource> m_tokens;

    FakeChatServer& server() { return *m_rig->server; }
    FakeServerState& state() { return m_rig->server->state(); }
    ProviderContainer& container() { return *m_rig->container; }
    PushRegisterService& service() { return *container().read(pushRegisterServiceProvider); }
    QList<FakeRequest> pushRequests() { return server().requestsTo("/api/native_fcm_register.php"); }
    // Asks contains first because value() gives an empty string for a missing key, which would
    // look like a stored empty token.
    std::optional<QString> storedToken()
    {
        return m_store->values.contains(StorageKeys::fcmDeviceToken) ? std::optional<QString>(m_store->values.value(StorageKeys::fcmDeviceToken))
                                                                     : std::nullopt;
    }

private slots:
    // Runs before each data row too. The overrides are in place before a test first reads the
    // service, so that it is built over the test's store.
    void init()
    {
        m_rig = std::make_unique<ServerTestRig>();
        m_store = std::make_shared<InMemoryKeyValueStore>();
        m_tokens = std::make_shared<ScriptedPushTokenSource>();
        container().overrideWithValue<KeyValueStore>(keyValueStoreProvider, m_store);
        container().overrideWithValue<PushTokenSource>(pushTokenStreamProvider, m_tokens);
        state().actingUser = "ana";
    }
    void cleanup()
    {
        // The rig goes first, while the store and token source handed to its container are still
        // held here.
        m_rig.reset();
        m_store.reset();
        m_tokens.reset();
    }

    // --- Readers ----------------------------------------------------------------------

    void integerReading_data()
    {
        QTest::addColumn<QVariant>("value");
        QTest::addColumn<qint64>("expected"); // -1: nothing
        QTest::newRow("integer") << QVariant(42) << qint64(42);
        // Above the 32-bit limit of 2147483647, so a reader going through int would lose the
        // value.
        QTest::newRow("64-bit integer") << QVariant(qint64(5000000000)) << qint64(5000000000);
        QTest::newRow("real truncated") << QVariant(7.9) << qint64(7);
        QTest::newRow("text trimmed") << QVariant(" 12 ") << qint64(12);
        // The whole trimmed text has to be a number; the leading 12 is not taken on its own.
        QTest::newRow("text not a number") << QVariant("12a") << qint64(-1);
        QTest::newRow("empty text") << QVariant("") << qint64(-1);
        // QVariant itself would convert true to 1, so the reader has to look at the type before
        // converting.
        QTest::newRow("boolean") << QVariant(true) << qint64(-1);
        QTest::newRow("absent") << QVariant() << qint64(-1);
    }
    void integerReading()
    {
        QFETCH(QVariant, value);
        QFETCH(qint64, expected);
        // An empty result becomes -1 so that both outcomes fit one column; no row may therefore
        // expect a genuine -1.
        QCOMPARE(PushData::inteiro(value).value_or(-1), expected);
    }

    // The reader tells seconds from milliseconds by size: values below 10000000000 count as
    // seconds and are multiplied by 1000, larger ones are taken as they are. So 9999999999 gives
    // 9999999999000, while 10000000000, just one more, stays 10000000000.
    void timeReading_data()
    {
        QTest::addColumn<QVariant>("value");
        QTest::addColumn<qint64>("expected"); // -1: nothing
        QTest::newRow("seconds") << QVariant(qint64(1700000000)) << qint64(1700000000000);
        QTest::newRow("milliseconds") << QVariant(qint64(1700000000000)) << qint64(1700000000000);
        QTest::newRow("first milliseconds") << QVariant(qint64(10000000000)) << qint64(10000000000);
        QTest::newRow("last seconds") << QVariant(qint64(9999999999)) << qint64(9999999999000);
        QTest::newRow("zero") << QVariant(0) << qint64(-1);
        QTest::newRow("negative") << QVariant(-3) << qint64(-1);
        QTest::newRow("seconds as text") << QVariant(" 1700000000 ") << qint64(1700000000000);
        QTest::newRow("milliseconds as text") << QVariant("1700000000000") << qint64(1700000000000);
        QTest::newRow("zero as text") << QVariant("0") << qint64(-1);
        QTest::newRow("ISO date-time") << QVariant("2023-11-14T22:13:20Z") << qint64(1700000000000);
        // Reals are turned down even when whole, unlike in the integer reader, which truncates 7.9
        // to 7.
        QTest::newRow("real") << QVariant(1700000000.0) << qint64(-1);
        QTest::newRow("fraction") << QVariant(1700000000.5) << qint64(-1);
        QTest::newRow("blank") << QVariant("  ") << qint64(-1);
        QTest::newRow("words") << QVariant("ontem") << qint64(-1);
        QTest::newRow("absent") << QVariant() << qint64(-1);
    }
    void timeReading()
    {
        QFETCH(QVariant, value);
        QFETCH(qint64, expected);
        QCOMPARE(PushData::tsEmMillis(value).value_or(-1), expected);
    }

    void messageOfAPush_data()
    {
        QTest::addColumn<QVariantMap>("data");
        QTest::addColumn<QString>("expected"); // "id/conversation/sender/message/type/ts", or "-"
        const QString dmBia = QString::number(dmConversationId(u"bia"));
        // body wins over message, so "x" is dropped, and ts, given in seconds, comes out as
        // 1700000000000 milliseconds.
        QTest::newRow("group message") << map({{"msg_id", "9"}, {"conversation_id", 40}, {"sender", "bia"}, {"body", "oi"},
                                               {"message", "x"}, {"msg_type", "image"}, {"ts", 1700000000}})
                                       << "9/40/bia/oi/image/1700000000000";
        // Without body the message key supplies the text, and its outer spaces are kept. A missing
        // msg_type becomes text and a missing ts leaves the timestamp empty.
        QTest::newRow("message key, text type") << map({{"msg_id", 9}, {"conversation_id", "40"}, {"sender", "bia"}, {"message", " a "}})
                                                << "9/40/bia/ a /text/-";
        // The peer decides the conversation, while rui stays the sender in the result.
        QTest::newRow("direct by peer") << map({{"msg_id", 9}, {"peer", "bia"}, {"sender", "rui"}, {"body", "oi"}})
                                        << "9/" + dmBia + "/rui/oi/text/-";
        // A conversation_id of 0 counts as none, so the sender's name gives the direct
        // conversation.
        QTest::newRow("direct by sender") << map({{"msg_id", 9}, {"conversation_id", 0}, {"sender", "bia"}, {"body", "oi"}})
                                          << "9/" + dmBia + "/bia/oi/text/-";
        QTest::newRow("no conversation, no sender") << map({{"msg_id", 9}, {"sender", ""}, {"body", "oi"}}) << "-";
        QTest::newRow("system line") << map({{"msg_id", 9}, {"conversation_id", 4}, {"sender", "__system__"}, {"body", "oi"}}) << "-";
        QTest::newRow("blank text") << map({{"msg_id", 9}, {"conversation_id", 4}, {"body", "  "}}) << "-";
        QTest::newRow("no id") << map({{"conversation_id", 4}, {"body", "oi"}}) << "-";
        QTest::newRow("id 0") << map({{"msg_id", 0}, {"conversation_id", 4}, {"body", "oi"}}) << "-";
        QTest::newRow("id not a number") << map({{"msg_id", "x"}, {"conversation_id", 4}, {"body", "oi"}}) << "-";
    }
    void messageOfAPush()
    {
        QFETCH(QVariantMap, data);
        QFETCH(QString, expected);
        const std::optional<MensagemDePush> m = mensagemDePush(data);
        // A lone dash stands for no message; a dash as the last of six parts means only that the
        // timestamp is empty.
        if (expected == "-") {
            QVERIFY(!m);
            return;
        }
        QVERIFY(m);
        const QString got = QStringList{QString::number(m->id), QString::number(m->conversationId), m->sender, m->message,
                                        m->msgType, m->timestamp ? QString::number(*m->timestamp) : "-"}
                                .join('/');
        QCOMPARE(got, expected);
    }

    // Comparing the whole map also proves that no timestamp key is written while the message has
    // none. The row starts as unread, with is_read 0.
    void cacheRowOfAPushMessage()
    {
        MensagemDePush m{9, 40, "bia", "oi", "text", std::nullopt};
        QCOMPARE(m.paraLinhaDoCache(), (map({{"id", qint64(9)}, {"conversation_id", qint64(40)}, {"sender", "bia"},
                                             {"message", "oi"}, {"msg_type", "text"}, {"is_read", 0}})));
        m.timestamp = 1700000000000;
        QCOMPARE(m.paraLinhaDoCache().value("timestamp"), QVariant(qint64(1700000000000)));
    }

    void deepLinks_data()
    {
        QTest::addColumn<QVariantMap>("data");
        QTest::addColumn<QString>("link");
        // A call takes over the link: conversation_id 4 is there but leaves groupId null.
        QTest::newRow("call") << map({{"callId", "77"}, {"conversation_id", 4}})
                              << "PushDeepLink(groupId: null, chatUser: null, callId: 77, callIntent: incoming)";
        // An empty callId counts as absent and lets call_id be tried, here a number instead of
        // text.
        QTest::newRow("call id by the other key") << map({{"callId", ""}, {"call_id", 78}})
                                                  << "PushDeepLink(groupId: null, chatUser: null, callId: 78, callIntent: incoming)";
        // chat goes before sender, so the link names bia and not rui; the next row, without chat,
        // falls back to the sender.
        QTest::newRow("group and chat") << map({{"conversation_id", "12"}, {"chat", "bia"}, {"sender", "rui"}})
                                        << "PushDeepLink(groupId: 12, chatUser: bia, callId: null, callIntent: null)";
        QTest::newRow("group key, sender") << map({{"group", 13}, {"sender", "rui"}})
                                           << "PushDeepLink(groupId: 13, chatUser: rui, callId: null, callIntent: null)";
        // Ids start at 1, and a chat that is not text is ignored rather than converted to "5".
        QTest::newRow("id below 1, chat not a text") << map({{"conversation_id", 0}, {"chat", 5}})
                                                     << "PushDeepLink(groupId: null, chatUser: null, callId: null, callIntent: null)";
        // Stricter than the integer reader, which trims " 12 " to 12: here one leading space makes
        // the id unusable.
        QTest::newRow("padded id text") << map({{"conversation_id", " 12"}})
                                        << "PushDeepLink(groupId: null, chatUser: null, callId: null, callIntent: null)";
        // The query of open_url is read when the data has no such keys, with percent escapes
        // decoded as UTF-8: %C3%A3 gives ã and %20 a space. x and y are passed over.
        QTest::newRow("address query") << map({{"open_url", "https://x.example/app?x=1&group=12&chat=jo%C3%A3o%20p&y=2"}})
                                       << "PushDeepLink(groupId: 12, chatUser: joão p, callId: null, callIntent: null)";
        QTest::newRow("data wins over the address") << map({{"group", 3}, {"chat", "ana"}, {"open_url", "/c?group=12&chat=bia"}})
                                                    << "PushDeepLink(groupId: 3, chatUser: ana, callId: null, callIntent: null)";
        // Keys have to match whole: groups and chatty only begin with the wanted names.
        QTest::newRow("address without matches") << map({{"open_url", "/c?groups=12&chatty=x"}})
                                                 << "PushDeepLink(groupId: null, chatUser: null, callId: null, callIntent: null)";
    }
    void deepLinks()
    {
        QFETCH(QVariantMap, data);
        QFETCH(QString, link);
        QCOMPARE(deepLinkDoPush(data).toString(), link);
    }

    // An id above 0 makes the tag and the name is ignored. Otherwise the name is used, trimmed and
    // in lower case, so " Bia " gives bia; with neither, the bare prefix remains.
    void conversationTags()
    {
        QCOMPARE(NotificationActions::conversationTag(QString(" Bia "), 12), QString("kova_conv_12"));
        QCOMPARE(NotificationActions::conversationTag(QString(" Bia "), 0), QString("kova_dm_bia"));
        QCOMPARE(NotificationActions::conversationTag(std::nullopt, std::nullopt), QString("kova_dm_"));
    }

    // --- Platform components ------------------------------------------------------------

    void theDesktopHasNoPushNorActionNotifications()
    {
        // Initializing succeeds, so callers need no special case at start, but showing or
        // cancelling throws; awaitTask passes the task's exception on to the check.
        NullLocalNotifications notifications;
        QVERIFY(awaitTask(notifications.initialize({}, {})));
        QVERIFY_THROWS_EXCEPTION(LocalNotificationsUnavailable, awaitTask(notifications.show({})));
        QVERIFY_THROWS_EXCEPTION(LocalNotificationsUnavailable, awaitTask(notifications.cancel(3)));
        NullPushTokenSource tokens;
        QVERIFY(!tokens.token());
        QVERIFY(tokens.isFinished());
        QCOMPARE(PushRegisterService::currentPlatform(), QString("linux"));
    }

    // --- Registration -------------------------------------------------------------------

    void registration_data()
    {
        QTest::addColumn<QString>("reply");
        QTest::addColumn<bool>("registered");
        QTest::newRow("200") << "200" << true;
        QTest::newRow("refused with 403") << "403" << false;
        QTest::newRow("signed out at the server") << "401" << false;
        QTest::newRow("server failure") << "503" << false;
        QTest::newRow("dropped connection") << "drop" << false;
    }
    void registration()
    {
        QFETCH(QString, reply);
        QFETCH(bool, registered);
        const QString path = "/api/native_fcm_register.php";
        // The failure is set up before the call; "200" needs nothing, as init has already set a
        // user. The 403 comes from a replaced handler, the 401 from the missing user, the others
        // from injected faults.
        if (reply == "403")
            server().handle(path, [](const FakeRequest&, FakeServerState&) { return FakeResponse::json(QJsonObject{}, 403); });
        else if (reply == "401")
            state().actingUser.clear();
        else if (reply == "503")
            server().injectFault(path, {.status = 503});
        else if (reply == "drop")
            server().injectFault(path, {.drop = true});
        // Has to be announced before the call. Qt Test fails the row if an announced message
        // doesn't arrive, so this also proves that the warning is logged.
        if (!registered)
            QTest::ignoreMessage(QtWarningMsg, QRegularExpression("^FCM register failed\\n  error: "));

        // A failed registration is logged and does not throw, otherwise awaitTask would end the
        // row here.
        awaitTask(service().register_(QString("tok-1")));
        QCOMPARE(pushRequests().size(), reply == "drop" ? 2 : 1); // a dropped connection is tried once more
        QCOMPARE(pushRequests()[0].method, QByteArray("POST"));
        QCOMPARE(service().lastRegistered(), registered ? std::optional<QString>("tok-1") : std::nullopt);
        QCOMPARE(storedToken(), registered ? std::optional<QString>("tok-1") : std::nullopt);
        QCOMPARE(state().pushTokens.contains("tok-1"), registered);

        server().clearFaults();
        if (!registered)
            return;
        // None of these three calls sends anything, so the count stays at the single request of
        // the first one.
        awaitTask(service().register_(QString("tok-1"))); // the same token again
        awaitTask(service().register_(QString("")));
        awaitTask(service().register_(std::nullopt));
        QCOMPARE(pushRequests().size(), 1);
    }

    // The registration's body, byte for byte: "token", "platform", then how pushes are shown
    // there.
    void registrationBodiesOnTheWire_data()
    {
        QTest::addColumn<QString>("platform"); // empty: the application's own service
        QTest::addColumn<QByteArray>("body");
        QTest::newRow("this desktop") << "" << QByteArray(R"({"token":"tok-1","platform":"linux","push_render":"system"})");
        QTest::newRow("android") << "android" << QByteArray(R"({"token":"tok-1","platform":"android","push_render":"app"})");
    }
    void registrationBodiesOnTheWire()
    {
        QFETCH(QString, platform);
        QFETCH(QByteArray, body);
        // The application's own service reports the platform it runs on. For another one the
        // service is built by hand from the container's client and storage, so its request still
        // reaches the fake server.
        const std::shared_ptr<PushRegisterService> registering =
            platform.isEmpty() ? container().read(pushRegisterServiceProvider)
                               : std::make_shared<PushRegisterService>(container().read(sessionlessApiClientProvider),
                                                                       container().read(secureStorageServiceProvider), platform);
        awaitTask(registering->register_(QString("tok-1")));
        // value(0) gives an empty request if none was sent, so the comparison fails instead of the
        // index running out of range.
        const FakeRequest sent = pushRequests().value(0);
        QCOMPARE(sent.body, body);
        QCOMPARE(sent.header("Content-Type"), QByteArray("application/json"));
    }

    // With nothing registered in this run, the stored token is the one revoked. Memory and store
    // are empty afterwards, even when the server can't be reached.
    void revocation()
    {
        // Nothing registered, nothing stored: nothing is sent.
        awaitTask(service().revoke());
        QVERIFY(pushRequests().isEmpty());

        // After a restart only the stored token is known.
        m_store->values.insert(StorageKeys::fcmDeviceToken, "tok-old");
        state().pushTokens.insert("tok-old", QJsonObject{});
        awaitTask(service().revoke());
        QCOMPARE(pushRequests().size(), 1);
        QCOMPARE(pushRequests()[0].method, QByteArray("DELETE"));
        // The extra parentheses keep the macro from splitting the braces at their comma.
        QCOMPARE(pushRequests()[0].json(), (QJsonObject{{"token", "tok-old"}}));
        QVERIFY(!state().pushTokens.contains("tok-old"));
        QVERIFY(!storedToken());

        // A failed revocation forgets the token all the same.
        awaitTask(service().register_(QString("tok-2")));
        // Injected only now, so that the registration above still succeeds and there is a token to
        // forget.
        server().injectFault("/api/native_fcm_register.php", {.drop = true});
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression("^FCM revoke failed\\n  error: HttpError"));
        awaitTask(service().revoke());
        QVERIFY(!service().lastRegistered());
        QVERIFY(!storedToken());
    }
};

KOVA_TEST_GUILESS_MAIN(TestPush)
#include "tst_push.moc"
