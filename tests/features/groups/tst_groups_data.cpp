/*
 * Tests the group data layer from the parsing of single JSON values up to the provider that
 * screens share. The repository calls go through the real request path to a fake chat server,
 * after which a test compares the returned Result, the recorded request, the server's state and
 * the local cache row. Each row of a table starts with a fresh rig, in which ana is signed in and
 * group 40 exists. Parsing is lenient for some fields and strict for others; a strict mismatch
 * raises JsonTypeError, which the repository turns into a failed Result with a text for the user.
 * The last test follows a group's value through leases, invalidation and sign-out.
 */
#include "core/json/json_type_error.h"
#include "data/local/app_database.h"
#include "data/local/app_database_provider.h"
#include "data/local/stores/cache_write_maps.h"
#include "features/auth/data/session_watch_provider.h"
#include "features/groups/domain/data_url_de_imagem.h"
#include "services/session/session_providers.h"
#include "support/fake_server/server_test_rig.h"
#include "support/harness/await_task.h"
#include "support/harness/test_main.h"
#include "support/harness/test_metatypes.h"

#include <QJsonArray>
#include <QTest>

namespace {

// Builds a member the way the server sends it: is_pending is a number, because Member::fromJson()
// rejects a boolean there.
QJsonObject member(const QString& user, const QString& role = "member", int pending = 0)
{
    return QJsonObject{{"user_name", user}, {"role", role}, {"is_pending", pending}};
}

} // namespace

// Groups data: the models, the group endpoints through the repository against the fake
// chat server, the cache rows it writes, and the group provider.
class TestGroupsData : public QObject {
    Q_OBJECT

    std::unique_ptr<ServerTestRig> m_rig;

    FakeChatServer& server() { return *m_rig->server; }
    FakeServerState& state() { return m_rig->server->state(); }
    ProviderContainer& container() { return *m_rig->container; }
    // repo() and db() ask the current container on each call, so the tests work with the objects
    // of the rig in use and must not carry a reference past cleanup().
    GroupsRepository& repo() { return *container().read(groupsRepositoryProvider); }
    AppDatabase& db() { return *container().read(appDatabaseProvider); }

private slots:
    void init()
    {
        m_rig = std::make_unique<ServerTestRig>();
        state().actingUser = "ana";
        for (const char* user : {"ana", "bruno", "carla", "duda"})
            state().users.insert(user, QJsonObject{});
        // Replaces the empty entry made by the loop above. bruno thereby is the one user with a
        // display name, which the create test later finds as "Bruno B".
        state().users.insert("bruno", QJsonObject{{"display_name", "Bruno B"}});
        // The tests below rely on this make-up: ana is admin and acts, bruno can be promoted, duda
        // waits for approval, and the token ends in 1 so that a rotation is visible as 2.
        state().groups.insert(40, QJsonObject{{"id", 40},
                                              {"title", "Time"},
                                              {"created_by", "ana"},
                                              {"permissions", toJsonObject(GroupPermissions().toJson())},
                                              {"invite_token", "convite-40-1"},
                                              {"members", QJsonArray{member("ana", "admin"), member("bruno"), member("duda", "member", 1)}}});
    }
    void cleanup() { m_rig.reset(); }

    // --- Models -----------------------------------------------------------------------

    void permissionFlags_data()
    {
        QTest::addColumn<QJsonValue>("value");
        QTest::addColumn<bool>("flag");
        QTest::newRow("true") << QJsonValue(true) << true;
        QTest::newRow("On") << QJsonValue("On") << true;
        // Texts are trimmed and compared without case; the accepted words shown here are on, yes,
        // true and 1.
        QTest::newRow("padded YES") << QJsonValue("  YES ") << true;
        QTest::newRow("text 1") << QJsonValue("1") << true;
        QTest::newRow("text True") << QJsonValue("True") << true;
        QTest::newRow("number 1") << QJsonValue(1) << true;
        // Numbers are cut to their whole part and must then equal 1: 1.9 is on, 0.5 becomes 0 and
        // is off, and 2 is off as well although it is not zero.
        QTest::newRow("number 1.9") << QJsonValue(1.9) << true;
        QTest::newRow("number 2") << QJsonValue(2) << false;
        QTest::newRow("number 0.5") << QJsonValue(0.5) << false;
        QTest::newRow("text 2") << QJsonValue("2") << false;
        QTest::newRow("text no") << QJsonValue("no") << false;
        QTest::newRow("empty text") << QJsonValue("") << false;
        QTest::newRow("false") << QJsonValue(false) << false;
        QTest::newRow("0") << QJsonValue(0) << false;
        QTest::newRow("null") << QJsonValue(QJsonValue::Null) << false;
        QTest::newRow("missing") << QJsonValue(QJsonValue::Undefined) << false;
    }
    void permissionFlags()
    {
        QFETCH(QJsonValue, value);
        QFETCH(bool, flag);
        QJsonObject json;
        // Undefined stands for a reply without the keys. The flags must then be false,
        // send_messages included, even though a default GroupPermissions has that one on.
        if (!value.isUndefined()) {
            for (const char* key : {"edit_group_settings", "send_messages", "add_members", "remove_members", "invite_link_or_qr",
                                    "approve_new_members"})
                json.insert(key, value);
        }
        const GroupPermissions p = GroupPermissions::fromJson(json);
        // The six flags come from the same value; the last field stays 0 because
        // approve_members_required was not part of the object.
        QCOMPARE(p, (GroupPermissions{flag, flag, flag, flag, flag, flag, 0}));
    }

    // A screen's switch sets exactly the flag its wire key names; an unknown key sets nothing.
    void permissionSwitches_data()
    {
        QTest::addColumn<QString>("key");
        QTest::addColumn<GroupPermissions>("expected");
        const GroupPermissions base;
        // Sending is the one flag that is on by default, so its row turns it off while the others
        // turn theirs on. In copyWith() the arguments go by position, and nullopt keeps the
        // current value.
        QTest::newRow("send_messages") << "send_messages" << base.copyWith(std::nullopt, false);
        QTest::newRow("edit_group_settings") << "edit_group_settings" << base.copyWith(true);
        QTest::newRow("add_members") << "add_members" << base.copyWith(std::nullopt, std::nullopt, true);
        QTest::newRow("remove_members") << "remove_members"
                                        << base.copyWith(std::nullopt, std::nullopt, std::nullopt, true);
        QTest::newRow("invite_link_or_qr") << "invite_link_or_qr"
                                           << base.copyWith(std::nullopt, std::nullopt, std::nullopt, std::nullopt, true);
        QTest::newRow("approve_new_members")
            << "approve_new_members"
            << base.copyWith(std::nullopt, std::nullopt, std::nullopt, std::nullopt, std::nullopt, true);
        // This key belongs to a number and not to a flag, so withFlag() must leave the permissions
        // as they were.
        QTest::newRow("count key is no switch") << "approve_members_required" << base;
        QTest::newRow("unknown") << "admin" << base;
    }
    void permissionSwitches()
    {
        QFETCH(QString, key);
        QFETCH(GroupPermissions, expected);
        const GroupPermissions base;
        // Chooses the value that differs from the default. Setting a flag to what it already was
        // would change nothing, and the row could not tell which flag was meant.
        const bool on = key == u"send_messages" ? false : true;
        QCOMPARE(base.withFlag(key, on), expected);
    }

    void permissionsModel()
    {
        const GroupPermissions defaults;
        QVERIFY(defaults.canSendMessages && !defaults.canEditGroupSettings && defaults.approveMembersRequired == 0);
        // The starting values differ by origin: a default-constructed object allows sending, one
        // parsed from an object without the key does not.
        QCOMPARE(GroupPermissions::fromJson(QJsonObject{}).canSendMessages, false); // an object without the key
        // A fractional count is cut and not rounded, so 2.7 gives 2. The next line shows that
        // numeric text is refused and not converted.
        QCOMPARE(GroupPermissions::fromJson(QJsonObject{{"approve_members_required", 2.7}}).approveMembersRequired, 2);
        QVERIFY_THROWS_EXCEPTION(JsonTypeError, GroupPermissions::fromJson(QJsonObject{{"approve_members_required", "2"}}));

        // The order of the positions is edit, send, add, remove, invite, approve and the count.
        // Send is passed as nullopt and therefore keeps its default of true.
        const GroupPermissions changed = defaults.copyWith(true, std::nullopt, std::nullopt, std::nullopt, std::nullopt, true, 3);
        QCOMPARE(changed, (GroupPermissions{true, true, false, false, false, true, 3}));
        QVERIFY(!(changed == defaults));
        // Equal values must hash alike, or lookups in a QSet or QHash would miss them; so the same
        // permissions are built a second time and compared.
        QCOMPARE(qHash(changed), qHash(defaults.copyWith(true, std::nullopt, std::nullopt, std::nullopt, std::nullopt, true, 3)));
        QStringList keys;
        for (const OrderedJsonMember& member : changed.toJson())
            keys << member.key;
        // toJson() returns an ordered list, and this order is what request bodies are written in.
        // It has to be checked before the conversion to QJsonObject below, which sorts its keys.
        QCOMPARE(keys, (QStringList{"edit_group_settings", "send_messages", "add_members", "remove_members", "invite_link_or_qr",
                                    "approve_new_members", "approve_members_required"}));
        const QJsonObject json = toJsonObject(changed.toJson());
        // The count has to remain an integer inside the JSON value; stored as a double it would
        // have another type here even with an equal value.
        QVERIFY(json.value("approve_members_required").toVariant().typeId() == QMetaType::LongLong);
        QCOMPARE(json.value("send_messages"), QJsonValue(true));
        QCOMPARE(GroupPermissions::fromJson(json), changed);
    }

    void members_data()
    {
        QTest::addColumn<QJsonObject>("json");
        QTest::addColumn<QString>("displayName");
        QTest::addColumn<bool>("pending");
        QTest::addColumn<bool>("admin");
        // A display name that is blank after trimming falls back to the user name, so screens have
        // something to show.
        QTest::newRow("blank display name") << QJsonObject{{"user_name", "ana"}, {"display_name", "   "}} << "ana" << false << false;
        QTest::newRow("trimmed display name") << QJsonObject{{"user_name", "ana"}, {"display_name", " Ana "}} << "Ana" << false << false;
        QTest::newRow("pending 1") << QJsonObject{{"user_name", "ana"}, {"is_pending", 1}} << "ana" << true << false;
        // The whole part counts here too: 1.5 is cut to 1 and means pending.
        QTest::newRow("pending 1.5") << QJsonObject{{"user_name", "ana"}, {"is_pending", 1.5}} << "ana" << true << false;
        QTest::newRow("pending 0") << QJsonObject{{"user_name", "ana"}, {"is_pending", 0}} << "ana" << false << false;
        QTest::newRow("admin padded") << QJsonObject{{"user_name", "ana"}, {"role", " ADMIN "}} << "ana" << false << true;
        QTest::newRow("role null") << QJsonObject{{"user_name", "ana"}, {"role", QJsonValue::Null}} << "ana" << false << false;
        // A numeric user name is turned into text instead of being refused, and the missing
        // display name then takes that text over.
        QTest::newRow("numeric user name") << QJsonObject{{"user_name", 12}} << "12" << false << false;
    }
    void members()
    {
        QFETCH(QJsonObject, json);
        QFETCH(QString, displayName);
        QFETCH(bool, pending);
        QFETCH(bool, admin);
        const Member m = Member::fromJson(json);
        QCOMPARE(m.displayName, displayName);
        QCOMPARE(m.isPending, pending);
        QCOMPARE(m.role == MemberRole::Admin, admin);
    }

    void memberTimesAndJson()
    {
        Member m = Member::fromJson(QJsonObject{{"user_name", "ana"}, {"joined_at", "2024-03-01 09:30:00"}, {"avatar", "a.png"}});
        // A text time carries no zone and is read as local time; the QDateTime built here from
        // date and time is local too.
        QCOMPARE(m.joinedAt, std::optional<QDateTime>(QDateTime(QDate(2024, 3, 1), QTime(9, 30))));
        m = Member::fromJson(QJsonObject{{"user_name", "ana"}, {"joined_at", 1700000000.8}});
        // Numbers are seconds. The fraction is cut before the change to milliseconds, so
        // 1700000000.8 gives 1700000000000 and not a value ending in 800.
        QCOMPARE(m.joinedAt->toMSecsSinceEpoch(), qint64(1700000000000));
        QCOMPARE(m.joinedAt->timeSpec(), Qt::LocalTime);
        // Unreadable text and a value of the wrong type both leave the time empty without an
        // error, unlike the fields checked next.
        QVERIFY(!Member::fromJson(QJsonObject{{"joined_at", "ontem"}}).joinedAt);
        QVERIFY(!Member::fromJson(QJsonObject{{"joined_at", true}}).joinedAt);

        // is_pending and avatar are strict: a boolean or a text for the first, or a number for the
        // second, raises JsonTypeError instead of being converted.
        QVERIFY_THROWS_EXCEPTION(JsonTypeError, Member::fromJson(QJsonObject{{"is_pending", true}}));
        QVERIFY_THROWS_EXCEPTION(JsonTypeError, Member::fromJson(QJsonObject{{"is_pending", "1"}}));
        QVERIFY_THROWS_EXCEPTION(JsonTypeError, Member::fromJson(QJsonObject{{"avatar", 3}}));

        const Member a = Member::fromJson(QJsonObject{{"user_name", "ana"}, {"role", "admin"}, {"is_pending", 1}});
        // Fields without a value are written as null and not left out, and the display name
        // appears as "ana" because parsing already filled it in.
        QCOMPARE(a.toJson(), (QJsonObject{{"user_name", "ana"}, {"display_name", "ana"}, {"avatar", QJsonValue::Null},
                                          {"role", "admin"}, {"joined_at", QJsonValue::Null}, {"is_pending", true}}));
        // The written form's flag is a boolean, which the server's form does not allow.
        QVERIFY_THROWS_EXCEPTION(JsonTypeError, Member::fromJson(a.toJson()));
        const Member b = Member::fromJson(QJsonObject{{"user_name", "ana"}, {"role", "admin"}, {"is_pending", 1}});
        QCOMPARE(b, a);
        QCOMPARE(qHash(b), qHash(a));
    }

    void groupReply_data()
    {
        QTest::addColumn<QJsonObject>("reply");
        QTest::addColumn<QStringList>("members");
        QTest::addColumn<bool>("canSend");
        QTest::addColumn<bool>("admin");
        const QJsonArray inner{member("ana"), member("bruno")};
        // A reply may wrap the group in "group" or be the group itself. A member list beside the
        // wrapper wins over the one inside, so carla is expected here and not ana and bruno.
        QTest::newRow("top-level members win")
            << QJsonObject{{"group", QJsonObject{{"id", 4}, {"members", inner}}}, {"members", QJsonArray{member("carla")}}}
            << QStringList{"carla"} << true << false;
        QTest::newRow("members inside group") << QJsonObject{{"group", QJsonObject{{"id", 4}, {"members", inner}}}}
                                              << QStringList{"ana", "bruno"} << true << false;
        // Null beside the wrapper counts as absent, so the inner list is used; an empty result
        // would be wrong here.
        QTest::newRow("null top-level members") << QJsonObject{{"group", QJsonObject{{"members", inner}}}, {"members", QJsonValue::Null}}
                                                << QStringList{"ana", "bruno"} << true << false;
        // Entries that are not objects are skipped one by one: the 5 vanishes and both members
        // remain.
        QTest::newRow("a number among members")
            << QJsonObject{{"id", 4}, {"members", QJsonArray{5, member("ana"), member("bruno")}}} << QStringList{"ana", "bruno"}
            << true << false;
        QTest::newRow("members not a list") << QJsonObject{{"members", "ana"}} << QStringList{} << true << false;
        // The permissions object exists but lacks send_messages, which turns sending off. In the
        // next row the value is a text and not an object, so the defaults apply and sending stays
        // on.
        QTest::newRow("permissions without send")
            << QJsonObject{{"permissions", QJsonObject{{"add_members", true}}}} << QStringList{} << false << false;
        QTest::newRow("permissions as text") << QJsonObject{{"permissions", "{}"}} << QStringList{} << true << false;
        QTest::newRow("my role padded ADMIN") << QJsonObject{{"my_role", "  ADMIN "}} << QStringList{} << true << true;
    }
    void groupReply()
    {
        QFETCH(QJsonObject, reply);
        QFETCH(QStringList, members);
        QFETCH(bool, canSend);
        QFETCH(bool, admin);
        const Group g = Group::fromJson(reply);
        QStringList names;
        for (const Member& m : g.members)
            names << m.userName;
        QCOMPARE(names, members);
        QCOMPARE(g.permissions.canSendMessages, canSend);
        QCOMPARE(g.myRole == MemberRole::Admin, admin);
    }

    void strictGroupTyping_data()
    {
        QTest::addColumn<QString>("key");
        QTest::addColumn<QJsonValue>("value");
        QTest::newRow("id as numeric text") << "id" << QJsonValue("40");
        QTest::newRow("invite token as number") << "invite_token" << QJsonValue(7);
        QTest::newRow("required approvals as numeric text") << "permissions" << QJsonValue(QJsonObject{{"approve_members_required", "2"}});
        QTest::newRow("member avatar as number") << "members" << QJsonValue(QJsonArray{QJsonObject{{"user_name", "ana"}, {"avatar", 1}}});
        QTest::newRow("member pending as boolean") << "members" << QJsonValue(QJsonArray{QJsonObject{{"user_name", "ana"}, {"is_pending", true}}});
    }
    void strictGroupTyping()
    {
        QFETCH(QString, key);
        QFETCH(QJsonValue, value);
        // Plants the wrongly typed value in the stored group, from which the fake server builds
        // its reply.
        state().groups[40].insert(key, value);
        // For members the bad entry is put behind ana as admin. If she were not in the list, the
        // server would refuse the request and the type error would not be reached.
        if (key == "members")
            state().groups[40].insert("members", QJsonArray{member("ana", "admin"), value.toArray()[0]});
        // The expected warning has to be registered before the call that logs it, and Qt Test
        // fails the row if the message does not arrive.
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression("^groups.get failed\\n  error: JsonTypeError"));
        const Result<Group> read = awaitTask(repo().get(40));
        // The user gets a general sentence, while the exact type error is kept as the cause for
        // code that needs it.
        QCOMPARE(read.error(), QString("Falha ao carregar grupo."));
        QVERIFY(read.cause().holds<JsonTypeError>());
    }

    void imageDataUrl_data()
    {
        QTest::addColumn<int>("size");
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("expected"); // a type, or the error text
        QTest::newRow("empty") << 0 << "a.png" << "O arquivo está vazio.";
        // Emptiness is checked before the format, so an empty .bmp is reported as empty and not as
        // unsupported.
        QTest::newRow("empty, any name") << 0 << "a.bmp" << "O arquivo está vazio.";
        // 4 * 1024 * 1024 = 4194304 bytes is still allowed; the row below adds a single byte and
        // is refused.
        QTest::newRow("exactly 4 MiB") << 4194304 << "a.png" << "image/png";
        QTest::newRow("one byte more") << 4194305 << "a.png" << "A imagem passa de 4 MB. Escolha uma menor.";
        // The type comes from the extension, compared without case. The content cannot decide it,
        // as the bytes are just a run of 'x'.
        QTest::newRow("PNG in capitals") << 3 << "/fotos/A.PNG" << "image/png";
        QTest::newRow("jpg") << 3 << "a.jpg" << "image/jpeg";
        QTest::newRow("jpeg") << 3 << "a.b.JPEG" << "image/jpeg";
        QTest::newRow("webp") << 3 << "a.webp" << "image/webp";
        QTest::newRow("gif") << 3 << "a.gif" << "image/gif";
        QTest::newRow("bitmap") << 3 << "a.bmp" << "Formato não suportado. Use PNG, JPG, WEBP ou GIF.";
        QTest::newRow("no extension") << 3 << "/tmp/foto" << "Formato não suportado. Use PNG, JPG, WEBP ou GIF.";
    }
    void imageDataUrl()
    {
        QFETCH(int, size);
        QFETCH(QString, path);
        QFETCH(QString, expected);
        const QByteArray bytes(size, 'x');
        const ImagemDataUrl result = dataUrlDeImagem(bytes, path);
        // Exactly one of the two must be set: comparing the booleans with != fails if both are
        // present and also if neither is.
        QVERIFY(result.dataUrl.has_value() != result.erro.has_value());
        if (expected.startsWith("image/"))
            QCOMPARE(*result.dataUrl, "data:" + expected + ";base64," + QString::fromLatin1(bytes.toBase64()));
        else
            QCOMPARE(*result.erro, expected);
    }

    // --- Endpoints through the repository --------------------------------------------

    void createWritesTheCacheRow()
    {
        // Switches on adding members, so the permissions that come back from the server can be
        // told apart from the defaults.
        const GroupPermissions permissions = GroupPermissions().copyWith(std::nullopt, std::nullopt, true);
        const Result<qint64> created = awaitTask(repo().create({"bruno", "carla"}, permissions, "Amigos"));
        QVERIFY2(created.isOk(), qPrintable(created.toString()));
        const FakeRequest sent = server().requestsTo("/api/groups.php").value(0);
        QCOMPARE(sent.json(), (QJsonObject{{"title", "Amigos"}, {"members", QJsonArray{"bruno", "carla"}}, {"permissions", toJsonObject(permissions.toJson())}}));
        // The row is looked up under the id the server returned, since a new group gets its id
        // there.
        const auto row = awaitTask(db().conversationById(created.value()));
        QVERIFY(row);
        QCOMPARE(row->type, QString("group"));
        QCOMPARE(row->title, QString("Amigos"));

        const Result<Group> group = awaitTask(repo().get(created.value()));
        QVERIFY(group.isOk());
        QCOMPARE(group.value().id, created.value());
        QCOMPARE(group.value().permissions, permissions);
        QVERIFY(group.value().myRole == MemberRole::Admin);
        // Two people were sent but the group has three, because the server puts the creator in as
        // well, at the front; that makes bruno index 1 below.
        QCOMPARE(group.value().members.size(), 3);
        QCOMPARE(group.value().members[1].displayName, QString("Bruno B"));
        QCOMPARE(group.value().createdBy, QString("ana"));
    }

    void createWithoutAnIdWritesNothing()
    {
        server().handle("/api/groups.php", [](const FakeRequest&, FakeServerState&) { return FakeResponse::json(QJsonObject{{"success", true}}); });
        // A successful reply without an id is not an error: the result is Ok with 0, and no cache
        // row is made for a group whose id is unknown.
        QCOMPARE(awaitTask(repo().create({}, {}, "X")).toString(), QString("Ok(0)"));
        QVERIFY(awaitTask(db().customSelect("SELECT id FROM conversations_cache")).isEmpty());

        // The second handler takes the place of the first. Its id is text, and it is not converted
        // to 77: the call fails with a logged warning and leaves the cache empty as before.
        server().handle("/api/groups.php", [](const FakeRequest&, FakeServerState&) {
            return FakeResponse::json(QJsonObject{{"conversation_id", "77"}});
        });
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression("^groups.create failed"));
        QCOMPARE(awaitTask(repo().create({}, {}, "X")).error(), QString("Falha ao criar grupo."));
        QVERIFY(awaitTask(db().customSelect("SELECT id FROM conversations_cache")).isEmpty());
    }

    // A rename changes the title and type of the sidebar row and nothing else.
    void settingsUpdateKeepsTheRowsOtherColumns()
    {
        // The row starts as type "dm" with an old title, and its other columns hold values such as
        // 4 unread and pinned, so a write that reset them would be noticed.
        awaitTask(db().upsertConversation(CacheWriteMaps::conversation({{"id", 40}, {"type", "dm"}, {"title", "Velho"}, {"avatar", "https://x/a.png"},
                                           {"last_msg_id", 9}, {"last_msg_ts", qint64(1700000000000)}, {"last_preview", "oi"},
                                           {"unread_count", 4}, {"is_pinned", 1}, {"is_archived", 1}, {"is_muted", 1},
                                           {"manual_unread", 1}, {"is_favorite", 1}})));
        const auto before = awaitTask(db().conversationById(40));
        // Moves the clock so that the new update time can be told from the old one; it must be
        // exactly 5000 ms later.
        m_rig->clock->advance(std::chrono::seconds(5));

        const GroupPermissions permissions = GroupPermissions().copyWith(true);
        // After the id come avatar, cover and permissions, then the two remove switches for avatar
        // and cover, then the title. A new avatar is sent together with the removal of the cover.
        const Result<void> saved = awaitTask(repo().updateSettings(40, QString("data:image/png;base64,AA"), std::nullopt,
                                                                   permissions, false, true, "Novo"));
        QVERIFY2(saved.isOk(), qPrintable(saved.toString()));
        // What was not asked for is left out of the body: there is no cover_data_url and no
        // avatar_remove, not even as null or false.
        QCOMPARE(server().requestsTo("/api/group_update.php").value(0).json(),
                 (QJsonObject{{"conversation_id", 40}, {"title", "Novo"}, {"avatar_data_url", "data:image/png;base64,AA"}, {"cover_remove", true}}));
        // One updateSettings() call makes two requests; the permissions travel in their own, to
        // another address.
        QCOMPARE(server().requestsTo("/api/group_permissions.php").value(0).json(),
                 (QJsonObject{{"conversation_id", 40}, {"permissions", toJsonObject(permissions.toJson())}}));
        QCOMPARE(state().groups[40].value("permissions").toObject(), toJsonObject(permissions.toJson()));

        auto after = awaitTask(db().conversationById(40));
        QCOMPARE(after->title, QString("Novo"));
        QCOMPARE(after->type, QString("group"));
        QCOMPARE(after->updatedAt, before->updatedAt + 5000);
        // Puts the three columns that may change back to their old values, so one comparison
        // covers the rest of the row.
        after->title = before->title;
        after->type = before->type;
        after->updatedAt = before->updatedAt;
        QCOMPARE(*after, *before);

        // No row yet: one is made as after a create.
        QVERIFY(awaitTask(repo().updateSettings(40, std::nullopt, std::nullopt, permissions, false, false, "Outro")).isOk());
        // Removes the row so that the next update finds nothing to change and has to create one.
        awaitTask(db().customStatement("DELETE FROM conversations_cache", {}, CacheTable::ConversationsCache));
        QVERIFY(awaitTask(repo().updateSettings(40, std::nullopt, std::nullopt, permissions, true, false, "Mais")).isOk());
        // Index 2 is the third request of this test to that address, after "Novo" and "Outro".
        QCOMPARE(server().requestsTo("/api/group_update.php").value(2).json().value("avatar_remove"), QJsonValue(true));
        const auto made = awaitTask(db().conversationById(40));
        QCOMPARE(made->title, QString("Mais"));
        // The new row starts with no unread messages; the 4 of the deleted row must not come back.
        QCOMPARE(made->unreadCount, 0);
    }

    void aRefusedPermissionsRequestKeepsTheSettingsAndTheCache()
    {
        awaitTask(db().upsertConversation(CacheWriteMaps::conversation({{"id", 40}, {"type", "group"}, {"title", "Time"}})));
        state().groups[40].insert("members", QJsonArray{member("ana", "admin"), member("bruno")});
        // bruno is no admin. The permission given to him next lets him edit the settings, so the
        // title request passes, while changing permissions remains reserved for admins and is
        // refused.
        state().actingUser = "bruno";
        state().groups[40].insert("permissions", toJsonObject(GroupPermissions().copyWith(true).toJson()));
        const Result<void> saved = awaitTask(repo().updateSettings(40, std::nullopt, std::nullopt, {}, false, false, "Renomeado"));
        QCOMPARE(saved.error(), QString("Falha ao atualizar permissões: Apenas administradores alteram as permissões."));
        QCOMPARE(state().groups[40].value("title").toString(), QString("Renomeado")); // the first request stays
        // The server already has the new title, but the cache is written after both requests
        // succeed, so the row still says "Time".
        QCOMPARE(awaitTask(db().conversationById(40))->title, QString("Time"));
    }

    void memberActionsAndInvites()
    {
        // The steps build on each other and must keep this order: duda is accepted here so that
        // rejecting her later is refused, carla comes and goes, and ana leaves last because she
        // cannot read the group afterwards.
        QVERIFY(awaitTask(repo().approveMember(40, "duda")).isOk());
        QCOMPARE(server().requests().last().json(), (QJsonObject{{"conversation_id", 40}, {"user_name", "duda"}, {"action", "approve"}}));
        QVERIFY(awaitTask(repo().promoteMember(40, "bruno")).isOk());
        // Undoes the promotion just above, so bruno is a regular member again for the steps that
        // follow.
        QVERIFY(awaitTask(repo().demoteMember(40, "bruno")).isOk());
        QVERIFY(awaitTask(repo().addMembers(40, {"carla"})).isOk());
        QCOMPARE(server().requests().last().json(), (QJsonObject{{"conversation_id", 40}, {"user_names", QJsonArray{"carla"}}}));
        QVERIFY(awaitTask(repo().removeMember(40, "carla")).isOk());
        QCOMPARE(server().requests().last().json(), (QJsonObject{{"conversation_id", 40}, {"user_name", "carla"}, {"action", "remove"}}));
        const Result<QString> token = awaitTask(repo().rotateInviteToken(40));
        QCOMPARE(token.toString(), QString("Ok(convite-40-2)"));
        QCOMPARE(server().requests().last().json(), (QJsonObject{{"conversation_id", 40}}));

        const Group group = awaitTask(repo().get(40)).value();
        // carla was added and removed again, which leaves ana, bruno and duda, in that order;
        // index 2 is therefore duda, no longer pending.
        QCOMPARE(group.members.size(), 3);
        QVERIFY(!group.members[2].isPending);
        QCOMPARE(group.inviteToken, std::optional<QString>("convite-40-2"));

        // She was approved in the first step, so there is no request left to reject, and the
        // server's reason is appended to the text.
        QCOMPARE(awaitTask(repo().rejectMember(40, "duda")).error(),
                 QString("Falha ao atualizar membro: Este membro não está aguardando aprovação."));
        QVERIFY(awaitTask(repo().leave(40)).isOk());
        // Leaving uses the same address as the other member actions but sends self_leave in place
        // of a user name.
        QCOMPARE(server().requests().last().json(), (QJsonObject{{"conversation_id", 40}, {"action", "leave"}, {"self_leave", true}}));
        QCOMPARE(awaitTask(repo().get(40)).error(), QString("Falha ao ler grupo: Você não participa deste grupo."));

        server().handle("/api/group_invite_rotate.php", [](const FakeRequest&, FakeServerState&) { return FakeResponse::json(QJsonObject{}); });
        // A reply without a token counts as success with an empty text, whereas the number sent
        // next is a type error and fails.
        QCOMPARE(awaitTask(repo().rotateInviteToken(40)).toString(), QString("Ok()"));
        server().handle("/api/group_invite_rotate.php", [](const FakeRequest&, FakeServerState&) {
            return FakeResponse::json(QJsonObject{{"invite_token", 5}});
        });
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression("^groups.rotateInviteToken failed"));
        QCOMPARE(awaitTask(repo().rotateInviteToken(40)).error(), QString("Falha ao gerar link de convite."));
    }

    // The bytes of each body on the wire: its keys in the server's order, the permissions
    // object nested in its own order too (QJsonObject would sort both).
    void bodiesOnTheWire_data()
    {
        QTest::addColumn<QString>("operation");
        QTest::addColumn<QString>("path");
        QTest::addColumn<QByteArray>("body");
        // These bytes spell out the permissions that the test function builds with copyWith(); a
        // change to one needs the same change to the other.
        const QByteArray permissions = R"({"edit_group_settings":false,"send_messages":true,"add_members":true,)"
                                       R"("remove_members":false,"invite_link_or_qr":false,"approve_new_members":true,)"
                                       R"("approve_members_required":2})";
        QTest::newRow("create") << "create" << "/api/groups.php"
                                << R"({"title":"Amigos","members":["bruno","carla"],"permissions":)" + permissions + '}';
        // The data URLs and the remove switches are sent side by side if the caller passes both;
        // the repository does not drop one in favour of the other.
        QTest::newRow("settings, every key")
            << "update" << "/api/group_update.php"
            << QByteArray(R"({"conversation_id":40,"title":"Novo","avatar_data_url":"data:image/png;base64,AA",)"
                          R"("cover_data_url":"data:image/png;base64,Cg==",)"
                          R"("avatar_remove":true,"cover_remove":true})");
        QTest::newRow("settings, title only") << "update title" << "/api/group_update.php"
                                              << QByteArray(R"({"conversation_id":40,"title":"Novo"})");
        // Runs the same operation as the "every key" row but looks at the second request it makes,
        // so the two rows differ in the path.
        QTest::newRow("permissions") << "update" << "/api/group_permissions.php"
                                     << R"({"conversation_id":40,"permissions":)" + permissions + '}';
        QTest::newRow("member action") << "promote" << "/api/group_member.php"
                                       << QByteArray(R"({"conversation_id":40,"user_name":"bruno","action":"promote"})");
        QTest::newRow("remove") << "remove" << "/api/group_member.php"
                                << QByteArray(R"({"conversation_id":40,"user_name":"bruno","action":"remove"})");
        QTest::newRow("add members") << "add" << "/api/group_members_add.php"
                                     << QByteArray(R"({"conversation_id":40,"user_names":["carla"]})");
        QTest::newRow("leave") << "leave" << "/api/group_member.php"
                               << QByteArray(R"({"conversation_id":40,"action":"leave","self_leave":true})");
        QTest::newRow("invite") << "invite" << "/api/group_invite_rotate.php" << QByteArray(R"({"conversation_id":40})");
    }
    void bodiesOnTheWire()
    {
        QFETCH(QString, operation);
        QFETCH(QString, path);
        QFETCH(QByteArray, body);
        const GroupPermissions permissions = GroupPermissions().copyWith(false, true, true, false, false, true, 2);
        // Starts as false so that a row whose operation is misspelt runs no branch and fails at
        // the check below, instead of passing unnoticed.
        bool ok = false;
        if (operation == "create")
            ok = awaitTask(repo().create({"bruno", "carla"}, permissions, "Amigos")).isOk();
        else if (operation == "update")
            ok = awaitTask(repo().updateSettings(40, QString("data:image/png;base64,AA"), QString("data:image/png;base64,Cg=="), permissions,
                                                  true, true, "Novo")).isOk();
        else if (operation == "update title")
            ok = awaitTask(repo().updateSettings(40, std::nullopt, std::nullopt, permissions, false, false, "Novo")).isOk();
        else if (operation == "promote")
            ok = awaitTask(repo().promoteMember(40, "bruno")).isOk();
        else if (operation == "remove")
            ok = awaitTask(repo().removeMember(40, "bruno")).isOk();
        else if (operation == "add")
            ok = awaitTask(repo().addMembers(40, {"carla"})).isOk();
        else if (operation == "leave")
            ok = awaitTask(repo().leave(40)).isOk();
        else if (operation == "invite")
            ok = awaitTask(repo().rotateInviteToken(40)).isOk();
        QVERIFY(ok);
        // Picks the request by address, because an operation such as "update" sends more than one.
        const FakeRequest sent = server().requestsTo(path).value(0);
        QCOMPARE(sent.body, body);
        QCOMPARE(sent.header("Content-Type"), QByteArray("application/json"));
    }

    // Every operation against every way a reply can fail, with the user's text.
    void failures_data()
    {
        QTest::addColumn<QString>("operation");
        QTest::addColumn<QString>("failure");
        QTest::addColumn<QString>("text");
        // Describes one repository call: the name selects it in failures(), and the two texts are
        // the sentence parts used for a reply the server did give and for a request that broke
        // down.
        struct Op {
            const char* name;
            const char* words;     // of the reply check
            const char* fixedText; // for the other failures
        };
        // approve, reject, promote and demote share the words "atualizar membro", so a server's
        // refusal reads alike for them; the fixed texts are what tells them apart.
        const Op ops[] = {
            {"create", "criar grupo", "Falha ao criar grupo."},
            {"get", "ler grupo", "Falha ao carregar grupo."},
            {"update", "atualizar grupo", "Falha ao atualizar grupo."},
            {"approve", "atualizar membro", "Falha ao aprovar entrada."},
            {"reject", "atualizar membro", "Falha ao rejeitar entrada."},
            {"promote", "atualizar membro", "Falha ao promover membro."},
            {"demote", "atualizar membro", "Falha ao rebaixar membro."},
            {"remove", "remover membro", "Falha ao remover membro."},
            {"add", "adicionar membros", "Falha ao adicionar membros."},
            {"leave", "sair do grupo", "Falha ao sair do grupo."},
            {"invite", "gerar convite", "Falha ao gerar link de convite."},
        };
        // Crosses the 11 operations with 8 kinds of failure, which gives 88 rows. An operation
        // added to the table also needs its branch in failures(), whose final else stands for
        // "invite".
        for (const Op& op : ops) {
            const QString words = QString::fromUtf8(op.words);
            const auto row = [&](const char* failure, const QString& text) {
                QTest::newRow(qPrintable(QString(op.name) + ": " + failure)) << QString(op.name) << QString(failure) << text;
            };
            row("error text with 403", "Falha ao " + words + ": Sem permissão.");
            // An error text makes the call fail even with status 200 and a usable id beside it.
            row("error text with 200", "Falha ao " + words + ": Não.");
            // An empty error text still counts as one, so the sentence ends in a colon and a
            // blank; without the key it ends in a full stop, as in the next row.
            row("empty error text", "Falha ao " + words + ": ");
            row("404 without a text", "Falha ao " + words + ".");
            row("302 without a location", "Falha ao " + words + ".");
            row("body not an object", "Resposta inesperada ao " + words + ".");
            row("503", QString::fromUtf8(op.fixedText));
            row("dropped connection", QString::fromUtf8(op.fixedText));
        }
    }
    void failures()
    {
        QFETCH(QString, operation);
        QFETCH(QString, failure);
        QFETCH(QString, text);
        // The failure is set on all these addresses, so it meets the call whichever one it uses.
        // For "update" this means that the first of its two requests already fails.
        const QStringList paths{"/api/groups.php", "/api/group_info.php", "/api/group_update.php", "/api/group_permissions.php",
                                "/api/group_member.php", "/api/group_members_add.php", "/api/group_invite_rotate.php"};
        for (const QString& path : paths) {
            const auto reply = [this, path](FakeResponse response) {
                // The handler stays installed after this loop step is over, so it keeps its own
                // copy of the response and holds no reference to it.
                server().handle(path, [response](const FakeRequest&, FakeServerState&) { return response; });
            };
            if (failure == "error text with 403")
                reply(FakeResponse::json(QJsonObject{{"error", "Sem permissão."}}, 403));
            else if (failure == "error text with 200")
                reply(FakeResponse::json(QJsonObject{{"error", "Não."}, {"conversation_id", 3}}));
            else if (failure == "empty error text")
                reply(FakeResponse::json(QJsonObject{{"error", ""}}));
            else if (failure == "404 without a text")
                reply(FakeResponse::json(QJsonObject{{"conversation_id", 3}}, 404));
            else if (failure == "302 without a location")
                reply(FakeResponse::json(QJsonObject{{"conversation_id", 3}}, 302));
            else if (failure == "body not an object")
                reply(FakeResponse::json(QJsonArray{}));
            else if (failure == "503")
                server().injectFault(path, {.status = 503});
            else if (failure == "dropped connection")
                server().injectFault(path, {.drop = true});
        }
        // A server failure and a dropped connection arrive as HttpError and get the fixed text
        // plus a logged warning. In the other cases the reply itself is at fault, and the cause is
        // a ServerException.
        const bool fixed = failure == "503" || failure == "dropped connection";
        if (fixed) {
            // The name in the log line equals the operation name except for three, which are
            // logged under longer names; the pattern is anchored at the start, so the name must be
            // exact.
            const QString tag = operation == "update"   ? "update"
                                : operation == "remove" ? "removeMember"
                                : operation == "add"    ? "addMembers"
                                : operation == "invite" ? "rotateInviteToken"
                                                        : operation;
            QTest::ignoreMessage(QtWarningMsg, QRegularExpression("^groups\\." + tag + " failed\\n  error: HttpError"));
        }
        Result<void> outcome = Ok();
        // The calls return results of different types, such as an id, a group or a token. This
        // reduces each to a Result without a value but with the same error text and cause, so one
        // set of checks serves all operations.
        const auto keep = [&outcome](const auto& result) {
            outcome = result.isOk() ? Result<void>(Ok()) : Result<void>(Err(result.error(), result.cause()));
        };
        if (operation == "create")
            keep(awaitTask(repo().create({"bruno"}, {}, "X")));
        else if (operation == "get")
            keep(awaitTask(repo().get(40)));
        else if (operation == "update")
            keep(awaitTask(repo().updateSettings(40, std::nullopt, std::nullopt, {}, false, false, "X")));
        else if (operation == "approve")
            keep(awaitTask(repo().approveMember(40, "duda")));
        else if (operation == "reject")
            keep(awaitTask(repo().rejectMember(40, "duda")));
        else if (operation == "promote")
            keep(awaitTask(repo().promoteMember(40, "bruno")));
        else if (operation == "demote")
            keep(awaitTask(repo().demoteMember(40, "bruno")));
        else if (operation == "remove")
            keep(awaitTask(repo().removeMember(40, "bruno")));
        else if (operation == "add")
            keep(awaitTask(repo().addMembers(40, {"carla"})));
        else if (operation == "leave")
            keep(awaitTask(repo().leave(40)));
        else
            keep(awaitTask(repo().rotateInviteToken(40)));
        QCOMPARE(outcome.error(), text);
        // The cause lets callers tell a request that broke down from a reply that said no, and it
        // has to agree with the kind of text checked above.
        QVERIFY(fixed ? outcome.cause().holds<HttpError>() : outcome.cause().holds<ServerException>());
        if (operation == "create" || operation == "update") // a failure writes no cache row
            QVERIFY(awaitTask(db().customSelect("SELECT id FROM conversations_cache")).isEmpty());
    }

    void groupProviderIsSharedWhileLeased()
    {
        // A lease keeps the group's value alive while a screen shows it.
        auto screen = container().lease(groupProvider(40));
        auto first = screen.get();
        QCOMPARE(awaitTask(first->result()).title, QString("Time"));
        // Changed at the server after the load. The second lease must still see "Time", which
        // proves that it got the existing value and did not cause a new request.
        state().groups[40].insert("title", "Mudou");
        auto details = container().lease(groupProvider(40)); // a second screen shares the value
        QCOMPARE(details.get(), first);
        QCOMPARE(details.get()->value()->title, QString("Time"));

        container().invalidate(groupProvider(40));
        // The value has to be fetched from the lease again after the invalidation; `first` still
        // points to the one loaded before it.
        QCOMPARE(awaitTask(screen.get()->result()).title, QString("Mudou"));
        screen.reset();
        QVERIFY(container().exists(groupProvider(40))); // the other screen still shows it
        details.reset();                                 // the last screen closed
        QVERIFY(!container().exists(groupProvider(40)));

        auto reopened = container().lease(groupProvider(40)); // loads afresh
        QCOMPARE(awaitTask(reopened.get()->result()).title, QString("Mudou"));
        // Signing out drops the value even though `reopened` still holds a lease, so one user's
        // group does not stay behind for the next.
        container().read(sessionWatchProvider)->set(SessionPhase::Anonymous);
        QVERIFY(!container().exists(groupProvider(40)));

        // Numeric text is refused for this count, so the next load fails with a type error and not
        // with a refusal by the server.
        state().groups[40].insert("permissions", QJsonObject{{"approve_members_required", "2"}});
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression("^groups.get failed"));
        auto broken = reopened.get(); // rebuilt for its holder
        // The failed Result surfaces here as an exception from the awaited task, while
        // errorMessage() offers the same failure as a text that a screen can show.
        QVERIFY_THROWS_EXCEPTION(AppException, awaitTask(broken->result()));
        QCOMPARE(broken->errorMessage(), QString("Falha ao carregar grupo."));
    }
};

KOVA_TEST_GUILESS_MAIN(TestGroupsData)
#include "tst_groups_data.moc"
