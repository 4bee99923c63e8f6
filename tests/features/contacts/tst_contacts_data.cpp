/*
 * Drives the contacts repository end to end: requests go over HTTP to a fake chat server, replies
 * are turned into contacts, listed contacts are written to the local database, whose accepted ones
 * come back as a stream, and received requests stay in memory per user. The first group checks the
 * row rules on plain JSON, the second the operations against the server, and the last what happens
 * when the user changes, the repository is disposed or the search text changes. The server's rows
 * and users are plain state that the tests edit directly.
 */
#include "core/json/json_type_error.h"
#include "data/local/app_database.h"
#include "data/local/app_database_provider.h"
#include "data/local/stores/cache_write_maps.h"
#include "features/auth/data/session_watch_provider.h"
#include "features/contacts/data/contact_from_sent_request_row.h"
#include "features/contacts/data/contacts_providers.h"
#include "features/contacts/data/parse_ts_de_contato.h"
#include "platform/storage/key_value_store_provider.h"
#include "features/auth/data/auth_providers.h"
#include "services/session/session_providers.h"
#include "services/session/session_scope_provider.h"
#include "support/fake_server/server_test_rig.h"
#include "support/harness/await_task.h"
#include "support/harness/test_main.h"
#include "support/platform/in_memory_key_value_store.h"

#include <QJsonArray>
#include <QSignalSpy>
#include <QTest>

namespace {

QJsonObject row(std::initializer_list<QPair<QString, QJsonValue>> members)
{
    QJsonObject o;
    for (const auto& [k, v] : members)
        o.insert(k, v);
    return o;
}

// The instant as local time, the form in which the contact rules give times.
QDateTime local(qint64 ms)
{
    return QDateTime::fromMSecsSinceEpoch(ms).toLocalTime();
}

} // namespace

// Contacts: the API and repository against the fake chat server, the row rules, and the
// per-user received requests.
class TestContactsData : public QObject {
    Q_OBJECT

    std::unique_ptr<ServerTestRig> m_rig;
    std::shared_ptr<InMemoryKeyValueStore> m_store;

    FakeChatServer& server() { return *m_rig->server; }
    FakeServerState& state() { return m_rig->server->state(); }
    ProviderContainer& container() { return *m_rig->container; }
    ContactsRepository& repo() { return *container().read(contactsRepositoryProvider); }
    AppDatabase& db() { return *container().read(appDatabaseProvider); }
    QString base() const { return m_rig->server->baseUrl().toString(); }

    // Adds one row to the server's contact table: owner asked contact. With ana signed in, a row
    // owned by "ana" is her own contact or sent request, and a pending row with "ana" as contact
    // is a request she received.
    void addRelation(const QString& owner, const QString& contact, const QString& status, const QJsonObject& extra = {})
    {
        // The extra members go in first, so the id, both names and the status set below win over
        // any of the same key.
        QJsonObject r = extra;
        r.insert("id", state().nextContactId++);
        r.insert("owner_name", owner);
        r.insert("contact_name", contact);
        r.insert("status", status);
        state().contactRows.append(r);
    }

    /// The accepted stream's first list, once the cache has answered.
    QList<Contact> acceptedNow()
    {
        // A new stream each time, so its first list comes from the cache as it is now. It has a
        // value only once the database has answered, hence the wait for changed.
        auto stream = repo().watchAccepted();
        if (!stream->hasValue()) {
            QSignalSpy changed(stream.get(), &ContactListStream::changed);
            changed.wait(5000);
        }
        return stream->contacts();
    }

    // The signed-in user (and with it the session scope's contacts) follows the session
    // watch, as it follows the session controller in the application.
    void followTheSessionWatch()
    {
        // Has to run before the user name is first read. The name is taken from the watch, and a
        // change of username() makes the provider build again, which takes the parts that depend
        // on the old user with it.
        container().overrideWithFactory(currentUsernameProvider, [](Ref& ref) {
            const std::shared_ptr<SessionWatch> watch = ref.watch(sessionWatchProvider);
            ref.invalidateWhenChanged(watch.get(), &SessionWatch::changed, [w = watch.get()] { return w->username(); });
            return std::make_shared<QString>(watch->username());
        });
    }

private slots:
    void init()
    {
        m_rig = std::make_unique<ServerTestRig>();
        m_store = std::make_shared<InMemoryKeyValueStore>();
        container().overrideWithValue<KeyValueStore>(keyValueStoreProvider, m_store);
        // The user the server answers for. When this is cleared the server replies 401, which the
        // failure test uses.
        state().actingUser = "ana";
        state().users.insert("ana", QJsonObject{{"display_name", "Ana"}});
        state().users.insert("bruno", QJsonObject{{"display_name", "Bruno B"}, {"avatar", "https://cdn.example/b.png"}});
        state().users.insert("carla", QJsonObject{{"display_name", "Carla"}, {"about", "oi"}});
        state().users.insert("duda maria", QJsonObject{});
    }

    void cleanup()
    {
        m_rig.reset();
        m_store.reset();
    }

    // --- Values and row rules -------------------------------------------------------

    void statusReading_data()
    {
        QTest::addColumn<QJsonValue>("value");
        QTest::addColumn<int>("status");
        QTest::newRow("accepted") << QJsonValue("accepted") << int(ContactStatus::Accepted);
        QTest::newRow("declined") << QJsonValue("declined") << int(ContactStatus::Declined);
        QTest::newRow("pending") << QJsonValue("pending") << int(ContactStatus::Pending);
        // An unknown text, another letter case and an absent member all read as pending, so a
        // status added on the server does not make a row unreadable.
        QTest::newRow("unknown") << QJsonValue("blocked") << int(ContactStatus::Pending);
        QTest::newRow("other case") << QJsonValue("Accepted") << int(ContactStatus::Pending);
        QTest::newRow("absent") << QJsonValue(QJsonValue::Undefined) << int(ContactStatus::Pending);
    }
    void statusReading()
    {
        QFETCH(QJsonValue, value);
        QFETCH(int, status);
        QJsonObject r{{"contact_name", "x"}};
        // Left out altogether, so that the row truly lacks the member.
        if (!value.isUndefined())
            r.insert("status", value);
        QCOMPARE(int(repo()._mapApiRow(r).status), status);
        QCOMPARE(toString(ContactStatus(status)), "ContactStatus." + contactStatusText(ContactStatus(status)));
    }

    void effectiveNameAndEquality()
    {
        Contact c;
        c.contactName = "bruno";
        // The no-break space counts as blank too, so the effective name falls back to the contact
        // name.
        c.displayName = "  \u00a0 ";
        QCOMPARE(c.effectiveName(), QString("bruno"));
        c.displayName = "  Bruno B ";
        QCOMPARE(c.effectiveName(), QString("Bruno B"));
        Contact d = c;
        QCOMPARE(d, c);
        // Equal contacts must hash alike, or a QHash or QSet could hold them twice.
        QCOMPARE(qHash(d), qHash(c));
        // The time and the about text take part in equality, so a change in just one of them
        // counts as a change.
        d.lastMsgTs = local(1000);
        QVERIFY(!(d == c));
        d = c;
        d.about = "x";
        QVERIFY(!(d == c));
    }

    void timestampRule_data()
    {
        QTest::addColumn<QJsonValue>("value");
        QTest::addColumn<qint64>("expectedMs"); // -1: no time
        const qint64 instant = 1700000000000;
        QTest::newRow("seconds") << QJsonValue(1700000000) << instant;
        QTest::newRow("milliseconds") << QJsonValue(qint64(1700000000000)) << instant;
        // The limit between the units is ten digits: 9999999999 is read as seconds and gives
        // 9999999999000 ms, while 10000000000 is already taken as milliseconds and kept.
        QTest::newRow("largest seconds") << QJsonValue(qint64(9999999999)) << qint64(9999999999000);
        QTest::newRow("smallest milliseconds") << QJsonValue(qint64(10000000000)) << qint64(10000000000);
        QTest::newRow("zero") << QJsonValue(0) << qint64(-1);
        QTest::newRow("negative") << QJsonValue(-5) << qint64(-1);
        // A fraction is refused and not rounded.
        QTest::newRow("fraction") << QJsonValue(1700000000.5) << qint64(-1);
        QTest::newRow("utc text") << QJsonValue("2023-11-14T22:13:20Z") << instant;
        // 19:13:20 at three hours behind UTC is 22:13:20 UTC, the same instant as in the row
        // above.
        QTest::newRow("offset text") << QJsonValue("2023-11-14T19:13:20-03:00") << instant;
        // Text without a zone is read as local time, and the expected value is worked out in local
        // time as well, so the row does not depend on the machine's time zone.
        QTest::newRow("blank between date and time")
            << QJsonValue("2023-11-14 10:00:00") << QDateTime(QDate(2023, 11, 14), QTime(10, 0)).toMSecsSinceEpoch();
        QTest::newRow("with T") << QJsonValue("2023-11-14T10:00:00") << QDateTime(QDate(2023, 11, 14), QTime(10, 0)).toMSecsSinceEpoch();
        QTest::newRow("unparsable") << QJsonValue("ontem") << qint64(-1);
        QTest::newRow("empty text") << QJsonValue("") << qint64(-1);
        QTest::newRow("boolean") << QJsonValue(true) << qint64(-1);
        QTest::newRow("absent") << QJsonValue(QJsonValue::Undefined) << qint64(-1);
    }
    void timestampRule()
    {
        QFETCH(QJsonValue, value);
        QFETCH(qint64, expectedMs);
        const std::optional<QDateTime> t = parseTsDeContato(value);
        // The value -1 is free to mean no time, as zero and negative input give none.
        if (expectedMs < 0) {
            QVERIFY(!t);
            return;
        }
        QVERIFY(t);
        QCOMPARE(t->toMSecsSinceEpoch(), expectedMs);
        QCOMPARE(t->timeSpec(), Qt::LocalTime);
    }

    void avatarRule_data()
    {
        QTest::addColumn<QString>("username");
        QTest::addColumn<QJsonValue>("avatar");
        QTest::addColumn<QString>("expected"); // empty: none
        QTest::newRow("https kept") << "bruno" << QJsonValue("  https://cdn.example/b.png ") << "https://cdn.example/b.png";
        QTest::newRow("http kept") << "bruno" << QJsonValue("http://cdn.example/b.png") << "http://cdn.example/b.png";
        // Absolute http and https addresses are used as given, after trimming. Other values lead
        // to the server's avatar script with the user name.
        QTest::newRow("relative path not used") << "bruno" << QJsonValue("/uploads/avatars/b.png")
                                                << "/api/serve_avatar.php?user=bruno";
        QTest::newRow("absent") << "bruno" << QJsonValue(QJsonValue::Null) << "/api/serve_avatar.php?user=bruno";
        // Form encoding: the blank becomes "+", so a real "+" has to be %2B, and "ç" goes as its
        // two UTF-8 bytes.
        QTest::newRow("encoded as a form value") << "duda maria+ç/&" << QJsonValue("")
                                                 << "/api/serve_avatar.php?user=duda+maria%2B%C3%A7%2F%26";
        QTest::newRow("unreserved kept") << "a-b.c_d~e" << QJsonValue("x") << "/api/serve_avatar.php?user=a-b.c_d~e";
        // Without a user name there is nothing to ask the script for, so no address is given.
        QTest::newRow("no user name") << "" << QJsonValue("/uploads/x.png") << "";
    }
    void avatarRule()
    {
        QFETCH(QString, username);
        QFETCH(QJsonValue, avatar);
        QFETCH(QString, expected);
        const std::optional<QString> url = repo()._avatarUrl(username, avatar);
        if (expected.isEmpty()) {
            QVERIFY(!url);
            return;
        }
        // The server's base address is known only once it runs, so the rows hold just the path and
        // the two are joined here.
        QCOMPARE(*url, expected.startsWith("/") ? base() + expected : expected);
    }

    // A value of the wrong kind makes the row unreadable, and the operation that reads it
    // fails with that failure's text.
    void strictRowTyping_data()
    {
        QTest::addColumn<QString>("key");
        QTest::addColumn<QJsonValue>("value");
        QTest::addColumn<bool>("readable");
        // No conversion takes place: the text "7" is not taken as the number 7, while a null id is
        // accepted.
        QTest::newRow("id as numeric text") << "id" << QJsonValue("7") << false;
        QTest::newRow("id as number") << "id" << QJsonValue(7) << true;
        QTest::newRow("id null") << "id" << QJsonValue(QJsonValue::Null) << true;
        QTest::newRow("unread count as text") << "unread_count" << QJsonValue("3") << false;
        QTest::newRow("unread count as boolean") << "unread_count" << QJsonValue(true) << false;
        QTest::newRow("display name as number") << "display_name" << QJsonValue(5) << false;
        QTest::newRow("status as number") << "status" << QJsonValue(1) << false;
        QTest::newRow("about as object") << "about" << QJsonValue(QJsonObject{}) << false;
        QTest::newRow("avatar as array") << "avatar" << QJsonValue(QJsonArray{}) << false;
        QTest::newRow("request message as boolean") << "request_message" << QJsonValue(false) << false;
        // The time has its own lenient rule, which turns a value it cannot read into no time.
        QTest::newRow("last message time as boolean is only no time") << "last_msg_ts" << QJsonValue(true) << true;
    }
    void strictRowTyping()
    {
        QFETCH(QString, key);
        QFETCH(QJsonValue, value);
        QFETCH(bool, readable);
        QJsonObject r{{"id", 1}, {"owner_name", "ana"}, {"contact_name", "bruno"}, {"status", "accepted"}};
        // Replaces the valid member or adds a new one, so each row carries a single odd value.
        r.insert(key, value);
        state().contactRows.append(r);

        bool threw = false;
        // The row is read twice: directly here, where the exception names the key, and then
        // through refresh(), which returns a failed Result and does not throw.
        try {
            repo()._mapApiRow(r);
        } catch (const JsonTypeError& e) {
            threw = true;
            QCOMPARE(e.key(), key);
        }
        QCOMPARE(!threw, readable);

        // QtTest needs the expected message announced before the call, and fails the test if it
        // does not come.
        if (!readable)
            QTest::ignoreMessage(QtCriticalMsg, QRegularExpression("^ContactsRepository.refresh erro"));
        const Result<void> refreshed = awaitTask(repo().refresh());
        QCOMPARE(refreshed.isOk(), readable);
        if (!readable)
            QVERIFY2(refreshed.error().startsWith("JsonTypeError: \"" + key + "\""), qPrintable(refreshed.error()));
    }

    void sentRequestRows_data()
    {
        QTest::addColumn<QJsonObject>("input");
        QTest::addColumn<QString>("username");
        QTest::addColumn<QString>("note"); // "-": none
        // With several candidates present, target wins over contact_name and message over note.
        QTest::newRow("target and message") << row({{"target", "bruno"}, {"contact_name", "x"}, {"message", "oi"}, {"note", "y"}})
                                            << "bruno" << "oi";
        QTest::newRow("contact name") << row({{"contact_name", "carla"}, {"request_message", "olá"}}) << "carla" << "olá";
        QTest::newRow("contact only") << row({{"contact", "duda"}, {"note", "n"}}) << "duda" << "n";
        QTest::newRow("name only") << row({{"name", "eva"}}) << "eva" << "-";
        // A null counts as absent, so the lookup goes on to name.
        QTest::newRow("null target falls through") << row({{"target", QJsonValue::Null}, {"name", "eva"}}) << "eva" << "-";
        QTest::newRow("nothing") << row({{"id", 3}}) << "" << "-";
    }
    void sentRequestRows()
    {
        QFETCH(QJsonObject, input);
        QFETCH(QString, username);
        QFETCH(QString, note);
        // The row reader passes the value first and the user second, the reverse of _avatarUrl.
        const AvatarFunction avatar = [this](const QJsonValue& value, const QString& user) {
            return repo()._avatarUrl(user, value);
        };
        const Contact c = contactFromSentRequestRow(input, avatar);
        QCOMPARE(c.contactName, username);
        QCOMPARE(c.ownerName, username);
        QVERIFY(c.status == ContactStatus::Pending);
        QCOMPARE(c.unreadCount, 0);
        QVERIFY(!c.about && !c.lastMsgTs);
        QCOMPARE(c.requestMessage.value_or("-"), note);
        QCOMPARE(c.avatar.has_value(), !username.isEmpty());
    }

    // --- The API against the server, through the repository ----------------------

    void refreshWritesTheCacheAndReplacesReceivedRequests()
    {
        // One row for each case: a contact, a request ana sent, one that was declined, and one she
        // received from eva.
        addRelation("ana", "bruno", "accepted", {{"unread_count", 2}, {"last_msg_ts", 1700000000}});
        addRelation("ana", "carla", "pending");
        addRelation("ana", "duda maria", "declined");
        addRelation("eva", "ana", "pending", {{"request_message", "me aceita"}});
        state().users.insert("eva", QJsonObject{{"display_name", "Eva"}});

        // Read before the refresh so that the spy sees the change. The received requests live in
        // memory, so the stream has a value at once, if an empty one.
        auto incoming = container().read(pendingIncomingContactsProvider);
        QVERIFY(incoming->hasValue());
        QVERIFY(incoming->contacts().isEmpty());
        QSignalSpy incomingChanged(incoming.get(), &ContactListStream::changed);

        QCOMPARE(awaitTask(repo().refresh()).toString(), QString("Ok(null)"));
        // Both requests went out before either reply was read.
        const auto requests = server().requestsTo("/api/contacts.php");
        QCOMPARE(requests.size(), 2);
        QCOMPARE(requests[0].query.toString(), QString());
        QCOMPARE(requests[1].queryValue("type"), QString("requests"));

        const QList<Contact> accepted = acceptedNow();
        QCOMPARE(accepted.size(), 1);
        QCOMPARE(accepted[0].contactName, QString("bruno"));
        QCOMPARE(accepted[0].displayName, std::optional<QString>("Bruno B"));
        QCOMPARE(accepted[0].avatar, std::optional<QString>("https://cdn.example/b.png"));
        QCOMPARE(accepted[0].unreadCount, 2);
        QCOMPARE(accepted[0].lastMsgTs, std::optional<QDateTime>(local(1700000000000)));

        // The whole list is replaced in one step, with one signal.
        QCOMPARE(incomingChanged.count(), 1);
        QCOMPARE(incoming->contacts().size(), 1);
        const Contact request = incoming->contacts()[0];
        // The other person stands in both names, though the server's row has eva as owner and ana
        // as contact.
        QCOMPARE(request.contactName, QString("eva"));
        QCOMPARE(request.ownerName, QString("eva"));
        QCOMPARE(request.displayName, std::optional<QString>("Eva"));
        QCOMPARE(request.requestMessage, std::optional<QString>("me aceita"));
        QCOMPARE(request.avatar, std::optional<QString>(base() + "/api/serve_avatar.php?user=eva"));

        // A contact the server no longer lists stays in the cache.
        state().contactRows.removeFirst();
        // Bruno's row was the first and is gone from the server. The refresh writes the rows it
        // gets and does not delete the absent one, so he is still found.
        QVERIFY(awaitTask(repo().refresh()).isOk());
        QCOMPARE(acceptedNow().size(), 1);
    }

    void cachedContactsLoseOnlyAbout()
    {
        addRelation("ana", "carla", "accepted", {{"last_msg_ts", "2023-11-14 10:00:00"}, {"request_message", "oi"}});
        // A search result comes straight from the reply, so it still has the about text that the
        // cached copy lacks.
        const Contact fromServer = awaitTask(repo().search("carla")).value().value(0);
        QCOMPARE(fromServer.about, std::optional<QString>("oi"));
        QVERIFY(awaitTask(repo().refresh()).isOk());
        Contact cached = acceptedNow().value(0);
        QVERIFY(!cached.about);
        QCOMPARE(cached.lastMsgTs, std::optional<QDateTime>(QDateTime(QDate(2023, 11, 14), QTime(10, 0))));
        QCOMPARE(cached.requestMessage, std::optional<QString>("oi"));
        cached.about = "oi";
        // The raw row has neither display name nor about text, as the server adds both from its
        // users when it answers, so they are filled in by hand. Comparing whole contacts then
        // shows that about was the only loss.
        Contact listed = repo()._mapApiRow(state().contactRows[0]);
        listed.displayName = "Carla";
        listed.about = "oi";
        QCOMPARE(cached, listed);
    }

    void searchKeepsEveryStatusAndCachesNothing()
    {
        addRelation("ana", "bruno", "declined");
        const Result<QList<Contact>> found = awaitTask(repo().search("  b "));
        QVERIFY(found.isOk());
        QCOMPARE(server().requestsTo("/api/contacts.php").last().queryValue("q"), QString("b"));
        QCOMPARE(found.value().size(), 1);
        QVERIFY(found.value()[0].status == ContactStatus::Declined);
        // A search leaves the database alone, or a declined contact could end up among the cached
        // ones.
        QVERIFY(awaitTask(db().contactNames()).isEmpty());

        const Result<QList<Contact>> everyone = awaitTask(repo().search("   "));
        QVERIFY(everyone.isOk());
        // A query of blanks is trimmed to nothing, and the parameter is then left out and not sent
        // empty.
        QVERIFY(!server().requestsTo("/api/contacts.php").last().query.hasQueryItem("q"));
    }

    void addSendsTheNoteAsGiven_data()
    {
        QTest::addColumn<QString>("note"); // "-": none
        QTest::addColumn<QJsonValue>("sent");
        QTest::newRow("note") << "  olá " << QJsonValue("  olá ");
        QTest::newRow("blank note") << "   " << QJsonValue("   ");
        // An empty note is treated like none, and the member is left out; blanks are text and go
        // out untrimmed.
        QTest::newRow("empty note") << "" << QJsonValue(QJsonValue::Undefined);
        QTest::newRow("no note") << "-" << QJsonValue(QJsonValue::Undefined);
    }
    void addSendsTheNoteAsGiven()
    {
        QFETCH(QString, note);
        QFETCH(QJsonValue, sent);
        const std::optional<QString> given = note == "-" ? std::nullopt : std::optional<QString>(note);
        QCOMPARE(awaitTask(repo().add("bruno", given)).toString(), QString("Ok(null)"));
        const auto requests = server().requestsTo("/api/contacts.php");
        QCOMPARE(requests[0].method, QByteArray("POST"));
        QCOMPARE(requests[0].json().value("contact"), QJsonValue("bruno"));
        // For an absent key value() gives Undefined, so this also checks that the member was left
        // out and not sent as null.
        QCOMPARE(requests[0].json().value("note"), sent);
        QCOMPARE(requests.size(), 3); // then a refresh: list and received requests
        const auto sentList = container().read(pendingSentContactsProvider);
        const QList<Contact> pending = awaitTask(sentList->result());
        QCOMPARE(pending.size(), 1);
        QCOMPARE(pending[0].contactName, QString("bruno"));
        QCOMPARE(pending[0].requestMessage, sent.isUndefined() ? std::nullopt : std::optional<QString>(note));
    }

    void acceptAndDecline()
    {
        addRelation("bruno", "ana", "pending");
        addRelation("carla", "ana", "pending");
        QVERIFY(awaitTask(repo().refresh()).isOk());
        QCOMPARE(repo().pendingIncoming().size(), 2);
        // The ids are taken from the received list because accept() and decline() find the
        // requester's name there.
        const qint64 brunoId = repo().pendingIncoming()[0].id;
        const qint64 carlaId = repo().pendingIncoming()[1].id;

        server().clearRequests();
        // An unknown id fails before anything is sent, so the error has a text for the user but no
        // cause.
        const Result<void> missing = awaitTask(repo().accept(4242));
        QCOMPARE(missing.error(), QString("Pedido de contato não encontrado."));
        QVERIFY(missing.cause().isEmpty());
        QCOMPARE(awaitTask(repo().decline(4242)).error(), QString("Pedido de contato não encontrado."));
        QVERIFY(server().requests().isEmpty());

        // The declined request is dropped from the list by the repository itself, so the list is
        // right without asking the server again.
        QVERIFY(awaitTask(repo().decline(carlaId)).isOk());
        QCOMPARE(server().requests().size(), 1); // no refresh after a decline
        QCOMPARE(server().requests()[0].method, QByteArray("PUT"));
        QCOMPARE(server().requests()[0].json(), (QJsonObject{{"requester", "carla"}, {"action", "decline"}}));
        QCOMPARE(repo().pendingIncoming().size(), 1);

        QVERIFY(awaitTask(repo().accept(brunoId)).isOk());
        QCOMPARE(server().requests()[1].json(), (QJsonObject{{"requester", "bruno"}, {"action", "accept"}}));
        // The PUT for the decline, the PUT for the accept and the two requests of a refresh.
        QCOMPARE(server().requests().size(), 4); // then a refresh
        QVERIFY(repo().pendingIncoming().isEmpty());
        const QList<Contact> accepted = acceptedNow();
        QCOMPARE(accepted.size(), 1);
        QCOMPARE(accepted[0].contactName, QString("bruno"));
    }

    // The answer to a received request, byte for byte: its keys in the server's order.
    void answerBodiesOnTheWire_data()
    {
        QTest::addColumn<QString>("operation");
        QTest::addColumn<QByteArray>("body");
        QTest::newRow("accept") << "accept" << QByteArray(R"({"requester":"bruno","action":"accept"})");
        QTest::newRow("decline") << "decline" << QByteArray(R"({"requester":"bruno","action":"decline"})");
    }
    void answerBodiesOnTheWire()
    {
        QFETCH(QString, operation);
        QFETCH(QByteArray, body);
        addRelation("bruno", "ana", "pending");
        QVERIFY(awaitTask(repo().refresh()).isOk());
        const qint64 id = repo().pendingIncoming().value(0).id;
        server().clearRequests();
        QVERIFY(awaitTask(operation == "accept" ? repo().accept(id) : repo().decline(id)).isOk());
        const FakeRequest sent = server().requestsTo("/api/contacts.php").value(0);
        QCOMPARE(sent.method, QByteArray("PUT"));
        // Compared as bytes, since parsing would hide the order. A QJsonObject sorts its keys and
        // would put "action" before "requester".
        QCOMPARE(sent.body, body);
        QCOMPARE(sent.header("Content-Type"), QByteArray("application/json"));
    }

    // Every operation, against every way the server can fail: the user sees the server's
    // text when it gave one, never a success.
    void failuresOfEveryOperation_data()
    {
        QTest::addColumn<QString>("operation");
        QTest::addColumn<QString>("failure");
        QTest::addColumn<QString>("text");
        const QStringList operations{"refresh", "search", "add", "accept", "decline", "sent requests"};
        const QList<QPair<QString, QString>> failures{
            {"error text with 403", "Sem permissão."},
            {"message text with 400", "Requisição inválida."},
            {"error text wins over message", "Primeiro."},
            {"404 without a text", "Falha ao falar com o servidor."},
            {"302 without a location", "Falha ao falar com o servidor."},
            {"401", "Não autenticado."},
            {"503 with an error text", "injected failure"},
            {"500 without a body", "the server answered with status 500"},
            {"dropped connection", "RemoteHostClosedError"},
            {"200 without a body", "Resposta vazia do servidor."},
        };
        // Six operations with ten failures each give 60 rows, and each row gets a new server from
        // init().
        for (const QString& op : operations)
            for (const auto& [failure, text] : failures)
                QTest::newRow(qPrintable(op + ": " + failure)) << op << failure << text;
    }
    void failuresOfEveryOperation()
    {
        QFETCH(QString, operation);
        QFETCH(QString, failure);
        QFETCH(QString, text);
        followTheSessionWatch();
        container().read(sessionWatchProvider)->set(SessionPhase::Authenticated, "ana");
        // Set up while the server still answers normally, so that there is a received request with
        // an id to accept or decline.
        addRelation("bruno", "ana", "pending");
        QVERIFY(awaitTask(repo().refresh()).isOk());
        const qint64 requestId = repo().pendingIncoming().value(0).id;

        const QString path = "/api/contacts.php";
        // Replaces the server's handler for the path. The response is captured by value, as the
        // handler runs after this call has returned.
        const auto reply = [this, path](FakeResponse response) {
            server().handle(path, [response](const FakeRequest&, FakeServerState&) { return response; });
        };
        if (failure == "error text with 403")
            reply(FakeResponse::json(QJsonObject{{"error", "Sem permissão."}}, 403));
        else if (failure == "message text with 400")
            reply(FakeResponse::json(QJsonObject{{"message", "Requisição inválida."}}, 400));
        else if (failure == "error text wins over message")
            reply(FakeResponse::json(QJsonObject{{"error", "Primeiro."}, {"message", "Segundo."}}, 409));
        else if (failure == "404 without a text")
            reply(FakeResponse::json(QJsonObject{}, 404));
        else if (failure == "302 without a location")
            reply(FakeResponse::json(QJsonObject{}, 302));
        else if (failure == "401")
            state().actingUser.clear();
        else if (failure == "503 with an error text")
            server().injectFault(path, {.status = 503});
        else if (failure == "500 without a body")
            reply(FakeResponse::text("", 500));
        else if (failure == "dropped connection")
            server().injectFault(path, {.drop = true});
        else if (failure == "200 without a body")
            reply(FakeResponse::text("", 200, "application/json"));

        // The empty 200 reply logs no ContactsApi warning; the other failures do. One
        // ignoreMessage call covers one message, so a refresh, which sends two requests, needs a
        // second one below.
        if (failure != "200 without a body")
            QTest::ignoreMessage(QtWarningMsg, QRegularExpression("^ContactsApi falhou"));
        // A 401 expires the session, which takes the previous user's requests along.
        const int keptRequests = failure == "401" ? 0 : 1;
        Result<void> outcome = Ok();
        if (operation == "refresh") {
            if (failure != "200 without a body") // both requests fail
                QTest::ignoreMessage(QtWarningMsg, QRegularExpression("^ContactsApi falhou"));
            QTest::ignoreMessage(QtWarningMsg, qPrintable("ContactsRepository.refresh falhou: " + text));
            outcome = awaitTask(repo().refresh());
            // A failed refresh keeps the requests already received, except after a 401.
            QCOMPARE(repo().pendingIncoming().size(), keptRequests);
        } else if (operation == "search") {
            const auto found = awaitTask(repo().search("b"));
            outcome = found.isOk() ? Result<void>(Ok()) : Result<void>(Err(found.error(), found.cause()));
        } else if (operation == "add") {
            outcome = awaitTask(repo().add("carla", std::nullopt));
        } else if (operation == "accept") {
            outcome = awaitTask(repo().accept(requestId));
            QCOMPARE(repo().pendingIncoming().size(), keptRequests);
        } else if (operation == "decline") {
            outcome = awaitTask(repo().decline(requestId));
            QCOMPARE(repo().pendingIncoming().size(), keptRequests);
        } else {
            auto sent = container().read(pendingSentContactsProvider);
            // The exception is expected and dropped: the provider's own error state is what gets
            // checked.
            try {
                awaitTask(sent->result());
            } catch (const AppException&) {
            }
            QVERIFY(sent->hasError());
            outcome = Err(sent->errorMessage());
        }
        QVERIFY(outcome.isErr());
        QCOMPARE(outcome.error(), text);
        // The sent list gives only its error text, so there is no cause to look at.
        if (operation != "sent requests")
            QVERIFY(outcome.cause().holds<ServerException>());
    }

    // --- Per-user data and providers ----------------------------------------------

    void aSessionChangeEmptiesTheReceivedRequests()
    {
        addRelation("bruno", "ana", "pending");
        followTheSessionWatch();
        auto session = container().read(sessionWatchProvider);
        session->set(SessionPhase::Authenticated, "ana");
        QVERIFY(awaitTask(repo().refresh()).isOk());
        auto incoming = container().read(pendingIncomingContactsProvider);
        QCOMPARE(incoming->contacts().size(), 1);

        session->set(SessionPhase::Anonymous);
        QVERIFY(repo().pendingIncoming().isEmpty());
        // This stream was obtained before the change and is emptied too, so a listener that still
        // holds it loses the old user's requests.
        QVERIFY(incoming->contacts().isEmpty());

        // A refresh that started for the previous user does not bring its requests back, even
        // when its reply still arrives (its request is kept from being abandoned at the change).
        session->set(SessionPhase::Authenticated, "ana");
        // Taken while ana is signed in, because repo() may give another repository after the
        // change.
        ContactsRepository& anas = repo();
        const std::shared_ptr<CancelToken> kept = container().read(sessionScopeProvider)->guard()->requests();
        // With its signals blocked the token cannot tell the running requests to stop, so their
        // replies do come in. What is tested is then how the repository treats a late reply, not
        // the cancelling.
        kept->blockSignals(true);
        server().injectFault("/api/contacts.php", {.delay = std::chrono::milliseconds(100)});
        server().clearRequests();
        QCoro::Task<Result<void>> running = anas.refresh();
        // Without this wait the user could change before the requests had gone out, and there
        // would be no late reply.
        QTRY_COMPARE(server().requests().size(), 2); // both are held by the server now
        session->set(SessionPhase::Authenticated, "carla");
        // The server's delay runs on the rig's clock: 200 ms passes the 100 ms delay and releases
        // both replies.
        m_rig->clock->advance(std::chrono::milliseconds(200));
        // The late refresh still ends as a success; what it brought is dropped.
        QVERIFY(awaitTask(std::move(running)).isOk());
        QVERIFY(repo().pendingIncoming().isEmpty());
        QVERIFY(awaitTask(db().contactNames()).isEmpty());
    }

    void theReceivedRequestsStreamEndsWithTheRepository()
    {
        auto early = repo().watchPendingIncoming();
        QSignalSpy done(early.get(), &ContactListStream::done);
        repo().dispose();
        QCOMPARE(done.count(), 1);
        // A stream asked for after the end has a value and is already done, so a caller does not
        // wait for a list that cannot come.
        auto late = repo().watchPendingIncoming();
        QVERIFY(late->hasValue());
        QVERIFY(late->isDone());
    }

    void searchResultFollowsTheQuery()
    {
        addRelation("ana", "bruno", "accepted");
        addRelation("ana", "carla", "pending");
        QVERIFY(awaitTask(repo().refresh()).isOk());

        auto result = container().read(contactsSearchResultProvider);
        // With no search text yet the result holds the accepted contacts, so carla, who is
        // pending, is not in it.
        QList<Contact> shown = awaitTask(result->result());
        QCOMPARE(shown.size(), 1);
        QCOMPARE(shown[0].contactName, QString("bruno"));

        container().read(contactsSearchQueryProvider)->setText("  carl ");
        // A new text drops the old result, and the next read starts a search. The pointer held
        // here still has the old one, so the provider has to be read again.
        QVERIFY(!container().exists(contactsSearchResultProvider));
        result = container().read(contactsSearchResultProvider);
        shown = awaitTask(result->result());
        QCOMPARE(shown.size(), 1);
        QCOMPARE(shown[0].contactName, QString("carla"));
        QVERIFY(shown[0].status == ContactStatus::Pending);

        // The fault is set before the text changes, so it meets the search that the next read
        // sends.
        server().injectFault("/api/contacts.php", {.status = 403});
        container().read(contactsSearchQueryProvider)->setText("x");
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression("^ContactsApi falhou"));
        result = container().read(contactsSearchResultProvider);
        // The failure is thrown out of the awaited task and also stays readable in the result.
        QVERIFY_THROWS_EXCEPTION(AppException, awaitTask(result->result()));
        QCOMPARE(result->errorMessage(), QString("injected failure"));
    }

    void acceptedStreamFollowsTheCache()
    {
        auto accepted = container().read(acceptedContactsProvider);
        QSignalSpy changed(accepted.get(), &ContactListStream::changed);
        if (!accepted->hasValue())
            QVERIFY(changed.wait(5000));
        QVERIFY(accepted->contacts().isEmpty());
        // Written straight to the database, without a refresh, so the new list can come only from
        // watching the cache. Rui is pending and has to stay out of it.
        awaitTask(db().upsertContacts(CacheWriteMaps::contacts({ContactsRepository::_toDbRow(Contact{3, "ana", "eva", ContactStatus::Accepted}),
                                       ContactsRepository::_toDbRow(Contact{4, "ana", "rui", ContactStatus::Pending})})));
        QTRY_COMPARE(accepted->contacts().size(), 1);
        QCOMPARE(accepted->contacts()[0].contactName, QString("eva"));
        // The contact was written without an avatar, so the address is made from the user name
        // when it is read back.
        QCOMPARE(accepted->contacts()[0].avatar, std::optional<QString>(base() + "/api/serve_avatar.php?user=eva"));
    }
};

KOVA_TEST_GUILESS_MAIN(TestContactsData)
#include "tst_contacts_data.moc"
