/*
 * Checks the profile data layer from its parsing rules up to its HTTP traffic. The rule tests feed
 * table rows to static functions. The request tests go through a provider, the API or a repository
 * to the fake chat server held by the rig, and then compare the returned value, the failure text
 * or the recorded request. init() builds a new rig for each test function and each data row, so
 * handlers, users and request counts start fresh. A handler or a user has to be in place before
 * the read that should meet it.
 */
#include "core/errors/app_exception.h"
#include "core/user/avatar_address.h"
#include "features/profile/data/peer_profile_api.h"
#include "features/profile/data/profile_api.h"
#include "features/profile/data/profile_providers.h"
#include "features/profile/data/profile_repository.h"
#include "features/profile/domain/profile.h"
#include "features/profile/domain/profile_rules.h"
#include "screens/profile/edit_profile_view_model.h"
#include "data/http/sessionless_api_client_provider.h"
#include "data/http/multipart_form.h"
#include "features/auth/data/session_watch_provider.h"
#include "support/fake_server/server_test_rig.h"
#include "support/harness/await_task.h"
#include "support/harness/test_main.h"

#include <QJsonDocument>
#include <QTemporaryDir>
#include <QTest>

// The profile data: how replies become profiles, how the server's answers become failures,
// and what the requests carry.
class TestProfileData : public QObject {
    Q_OBJECT

    std::unique_ptr<ServerTestRig> rig;

    FakeChatServer& server() { return *rig->server; }
    // Read from the rig's container, so its requests reach the rig's server and can be looked up
    // with requestsTo().
    std::shared_ptr<ProfileApi> profileApi() { return rig->container->read(profileApiProvider); }

    // Takes raw bytes rather than a QJsonObject, so that a row can send an empty body, a bare null
    // or an array under a JSON content type.
    static FakeResponse rawJson(const QByteArray& body, int status)
    {
        return FakeResponse::text(body, status, "application/json");
    }

private slots:
    void init()
    {
        rig = std::make_unique<ServerTestRig>();
        // Own-profile reads are answered for this user, which is why the tests seed their data
        // under the same "demo" key.
        server().state().actingUser = QStringLiteral("demo");
    }
    // QtTest calls this after a failed test too, so no server lives on into the next row.
    void cleanup() { rig.reset(); }

    void coverAddress_data()
    {
        QTest::addColumn<QJsonValue>("value");
        QTest::addColumn<QString>("expected");
        // This base has no trailing slash while coverAddress() passes one, so the relative rows
        // also check that the join leaves a single slash.
        const QString base = QStringLiteral("https://c.example");
        // A bare name is placed under /uploads/profile_covers/. A value that already begins with
        // the uploads folder, with or without its slash, hangs directly from the base.
        QTest::newRow("bare file name") << QJsonValue("capa.png") << base + "/uploads/profile_covers/capa.png";
        QTest::newRow("path under uploads") << QJsonValue("/uploads/x/capa.png") << base + "/uploads/x/capa.png";
        QTest::newRow("uploads without slash") << QJsonValue("uploads/capa.png") << base + "/uploads/capa.png";
        QTest::newRow("blanks") << QJsonValue("   ") << "";
        QTest::newRow("absent") << QJsonValue(QJsonValue::Undefined) << "";
        QTest::newRow("null") << QJsonValue(QJsonValue::Null) << "";
        QTest::newRow("absolute https stays") << QJsonValue("https://cdn.example/c.png") << "https://cdn.example/c.png";
        QTest::newRow("absolute http stays") << QJsonValue("http://cdn.example/c.png") << "http://cdn.example/c.png";
        // A number is read as its text and then treated as a bare file name, so 12 ends up as
        // profile_covers/12.
        QTest::newRow("number as text") << QJsonValue(12) << base + "/uploads/profile_covers/12";
    }
    void coverAddress()
    {
        QFETCH(QJsonValue, value);
        QFETCH(QString, expected);
        // value_or() turns a missing address into an empty string, which is what the rows for
        // blank, absent and null values expect.
        QCOMPARE(ProfileRules::absoluteCover(value, QStringLiteral("https://c.example/")).value_or(QString()), expected);
    }

    void flagRule_data()
    {
        QTest::addColumn<QJsonValue>("value");
        QTest::addColumn<bool>("expected");
        // Text is true as "1" or as "true" whatever its case here, and it is not trimmed: "TRUE"
        // passes, while " true" with its leading blank does not.
        QTest::newRow("TRUE text") << QJsonValue("TRUE") << true;
        QTest::newRow("yes text") << QJsonValue("yes") << false;
        // A number need not be exactly 1 to count as true.
        QTest::newRow("number 2") << QJsonValue(2) << true;
        QTest::newRow("text 0") << QJsonValue("0") << false;
        QTest::newRow("text 1") << QJsonValue("1") << true;
        QTest::newRow("text with blank") << QJsonValue(" true") << false;
        QTest::newRow("boolean") << QJsonValue(true) << true;
        QTest::newRow("absent") << QJsonValue(QJsonValue::Undefined) << false;
    }
    void flagRule()
    {
        QFETCH(QJsonValue, value);
        QFETCH(bool, expected);
        QCOMPARE(ProfileRules::parseBool(value), expected);
    }

    void timeRule()
    {
        // A time without an offset is taken as local time. The expected value is built without a
        // zone as well, so the check holds in whatever zone the machine runs.
        const auto local = ProfileRules::parseTs(QJsonValue("2026-03-04 10:20:30"));
        QVERIFY(local);
        QCOMPARE(local->timeSpec(), Qt::LocalTime);
        QCOMPARE(*local, QDateTime(QDate(2026, 3, 4), QTime(10, 20, 30)));
        const auto zoned = ProfileRules::parseTs(QJsonValue("2026-03-04T10:20:30+02:00"));
        QVERIFY(zoned);
        // 10:20:30 at +02:00 is 08:20:30 in UTC. Comparing in UTC keeps the check independent of
        // how the parsed value stores its offset.
        QCOMPARE(zoned->toUTC(), QDateTime(QDate(2026, 3, 4), QTime(8, 20, 30), Qt::UTC));
        // A number gives no time at all, and neither does an empty string or a word that is not a
        // date.
        QVERIFY(!ProfileRules::parseTs(QJsonValue(1700000000)));
        QVERIFY(!ProfileRules::parseTs(QJsonValue("")));
        QVERIFY(!ProfileRules::parseTs(QJsonValue("ontem")));
    }

    void profileNames()
    {
        // A reply without "name" still makes a profile: the name is empty and the display name
        // serves as the effective one.
        const Profile nameless = Profile::fromJson(QJsonObject{{"display_name", "Ana"}}, "https://c.example");
        QCOMPARE(nameless.name, QString());
        QVERIFY(!nameless.avatarUrl);
        QCOMPARE(nameless.effectiveName(), QStringLiteral("Ana"));
        const Profile blank = Profile::fromJson(QJsonObject{{"name", "ana"}, {"display_name", "   "}}, "https://c.example");
        // A display name made of blanks does not count, so the effective name falls back to "ana".
        QCOMPARE(blank.effectiveName(), QStringLiteral("ana"));
        // std::nullopt tells copyWith() to leave that field as it is, even when another argument
        // does change something.
        QCOMPARE(blank.copyWith(std::nullopt, QStringLiteral("x")).displayName, blank.displayName);
        // Equality goes by content, so two profiles parsed from the same JSON are equal. Equal
        // profiles must also hash alike, or hash containers would miss them.
        QVERIFY(blank == Profile::fromJson(QJsonObject{{"name", "ana"}, {"display_name", "   "}}, "https://c.example"));
        QCOMPARE(qHash(blank), qHash(Profile(blank)));
    }

    // How the server's answers to a profile read reach the screens (the Err text).
    void replyRules_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QString>("error");
        // An error made of blanks is treated as absent, so the general text with the status number
        // takes its place.
        QTest::newRow("404 with a blank error") << 404 << QByteArray("{\"error\":\"   \"}")
                                                << "Falha ao falar com o servidor (404).";
        QTest::newRow("400 error trimmed") << 400 << QByteArray("{\"error\":\"  Nome inválido \"}") << "Nome inválido";
        // Status 200 is not enough: an empty body and a JSON null both count as an empty reply.
        QTest::newRow("200 empty body") << 200 << QByteArray() << "Resposta vazia do servidor.";
        QTest::newRow("200 JSON null") << 200 << QByteArray("null") << "Resposta vazia do servidor.";
        // The blanks around a 500 error are kept, unlike those around the 400 error above.
        QTest::newRow("500 error as sent") << 500 << QByteArray("{\"error\":\" caiu \"}") << " caiu ";
        QTest::newRow("500 message") << 503 << QByteArray("{\"message\":\"manutenção\"}") << "manutenção";
        QTest::newRow("name of the wrong kind") << 200 << QByteArray("{\"name\":12}")
                                                << "JsonTypeError: \"name\" must be a string, not a number";
    }
    void replyRules()
    {
        QFETCH(int, status);
        QFETCH(QByteArray, body);
        QFETCH(QString, error);
        // Replaces the server's normal answer for this path, so the rows differ only in status and
        // bytes and share the same loadMine() call.
        server().handle("/api/profile.php", FakeChatServer::replyWith(rawJson(body, status)));
        ProfileRepository repository(profileApi());
        const Result<Profile> result = awaitTask(repository.loadMine());
        // loadMine() hands the failure back as an Err instead of throwing, even when the reply
        // arrived well and only its "name" has the wrong type.
        QVERIFY(result.isErr());
        QCOMPARE(result.error(), error);
    }

    void ownProfileIsReadOncePerRepository()
    {
        server().state().users.insert("demo", QJsonObject{{"display_name", "Demo"}, {"about", "Oi"}});
        ProfileRepository repository(profileApi());
        QVERIFY(awaitTask(repository.loadMine()).isOk());
        const Result<Profile> again = awaitTask(repository.loadMine());
        QCOMPARE(again.value().effectiveName(), QStringLiteral("Demo"));
        // Two loads but one request: the second is answered from the profile that the repository
        // kept.
        QCOMPARE(server().requestsTo("/api/profile.php").size(), 1);
    }

    void aFailedReReadKeepsTheSavedValuesInTheCopy()
    {
        ProfileRepository repository(profileApi());
        // This read goes to the normal server and fills the repository's copy. It has to come
        // before the handler below, which lets no read succeed.
        QVERIFY(awaitTask(repository.loadMine()).isOk());
        int reads = 0;
        server().handle("/api/profile.php", [&reads](const FakeRequest& request, FakeServerState&) {
            if (request.method == "POST")
                return FakeResponse::json(QJsonObject{{"success", true}});
            ++reads;
            return FakeResponse::json(QJsonObject{{"error", "fora do ar"}}, 400);
        });
        // updateProfile() posts and then reads the profile again. The save succeeds here and the
        // read fails, so the result is the read's error although the new values are stored.
        const Result<Profile> saved = awaitTask(repository.updateProfile("Novo", "Sobre mim"));
        QCOMPARE(saved.error(), QStringLiteral("fora do ar"));
        QCOMPARE(reads, 1);
        QVERIFY(repository.cached());
        // The copy was loaded before the save, so these values can only come from what was sent,
        // not from a reply.
        QCOMPARE(repository.cached()->displayName, std::optional<QString>("Novo"));
        QCOMPARE(repository.cached()->about, std::optional<QString>("Sobre mim"));
    }

    // A profile belongs to one session: the next session reads it again.
    void profilesAreDiscardedWhenTheSessionChanges()
    {
        auto session = std::make_shared<SessionWatch>();
        session->set(SessionPhase::Authenticated, "demo");
        // The override goes in before the first profile is read, so that the profiles depend on
        // this session and not on another.
        rig->container->overrideWithValue<SessionWatch>(sessionWatchProvider, session);
        server().state().users.insert("demo", QJsonObject{{"display_name", "Demo"}});
        server().state().users.insert("ana", QJsonObject{{"display_name", "Ana"}});

        QCOMPARE(awaitTask(rig->container->read(myProfileProvider)->result()).effectiveName(), QStringLiteral("Demo"));
        awaitTask(rig->container->read(peerProfileProvider("ana"))->result());
        // Both profiles are read a second time without asking the server: four reads, but one
        // request per user.
        awaitTask(rig->container->read(myProfileProvider)->result());
        awaitTask(rig->container->read(peerProfileProvider("ana"))->result());
        QCOMPARE(server().requestsTo("/api/profile.php").size(), 2);

        // Signing in again as the same user still counts as a new session. Both kept profiles are
        // dropped, so the two reads below bring the count from 2 to 4.
        session->set(SessionPhase::Anonymous);
        session->set(SessionPhase::Authenticated, "demo");
        // Renamed before the next read, so that "Outro" can only come from a new request and not
        // from the kept profile.
        server().state().users.insert("demo", QJsonObject{{"display_name", "Outro"}});
        QCOMPARE(awaitTask(rig->container->read(myProfileProvider)->result()).effectiveName(), QStringLiteral("Outro"));
        awaitTask(rig->container->read(peerProfileProvider("ana"))->result());
        QCOMPARE(server().requestsTo("/api/profile.php").size(), 4);
    }

    void aFailedProfileIsTheStateError()
    {
        server().handle("/api/profile.php", FakeChatServer::replyWith(FakeResponse::json(QJsonObject{{"error", "Sem perfil"}}, 404)));
        auto value = rig->container->read(myProfileProvider);
        // Reading the provider only starts the load and the reply comes later, so the test waits
        // for the error state before it looks at the text.
        QTRY_VERIFY(value->hasError());
        QCOMPARE(value->errorMessage(), QStringLiteral("Bad state: Sem perfil"));
    }

    void saveSendsBothKeysInOrder()
    {
        awaitTask(profileApi()->updateProfile("Ana", ""));
        const FakeRequest sent = server().requestsTo("/api/profile.php").last();
        // Comparing bytes also fixes the order of the keys, which a comparison of parsed objects
        // would miss. The empty "about" is sent as "" and not left out.
        QCOMPARE(sent.body, QByteArray("{\"display_name\":\"Ana\",\"about\":\"\"}"));
    }

    void peerReadAsksForTheContactEncoded()
    {
        // A raw "&" would end the query value after "a", so getting the whole contact back shows
        // that it was encoded.
        server().state().users.insert("a&b c", QJsonObject{{"display_name", "Estranho"}});
        const Profile peer = awaitTask(rig->container->read(peerProfileApiProvider)->get("a&b c"));
        QCOMPARE(peer.name, QStringLiteral("a&b c"));
        QCOMPARE(server().requestsTo("/api/profile.php").last().queryValue("contact"), QStringLiteral("a&b c"));
    }

    void uploadSendsAMultipartFileAndReportsProgress()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath("eu \"foto\".png");
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(QByteArray(200000, 'x'));
        file.close();
        qint64 lastSent = 0, lastTotal = 0;
        // The callback writes to locals by reference, so the upload has to finish inside this
        // function.
        const QString url = awaitTask(profileApi()->uploadAvatar(path, [&](qint64 sent, qint64 total) {
            lastSent = sent;
            lastTotal = total;
        }));
        QCOMPARE(url, avatarAddress(rig->server->baseUrl().toString(), "demo").value());
        // The total covers the multipart framing as well as the 200000 bytes of the file, hence
        // strictly greater. The last report must say that all of it was sent.
        QVERIFY(lastTotal > 200000);
        QCOMPARE(lastSent, lastTotal);
        const auto& uploads = server().state().profile.uploads;
        QCOMPARE(uploads.size(), 1);
        QCOMPARE(uploads[0].field, QStringLiteral("avatar"));
        // The quotes of the real file name travel as %22, since a raw one would end the quoted
        // name in the part's header.
        QCOMPARE(uploads[0].fileName, QStringLiteral("eu %22foto%22.png"));
        QCOMPARE(uploads[0].bytes.size(), 200000);
    }

    void uploadFileName_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("expected");
        QTest::newRow("own name") << "/home/u/eu.png" << "eu.png";
        // A path that ends in a slash has no last segment, so the name is made from the field:
        // "cover" gives "cover.jpg".
        QTest::newRow("no segment") << "/home/u/" << "cover.jpg";
        QTest::newRow("empty") << "" << "cover.jpg";
    }
    void uploadFileName()
    {
        QFETCH(QString, path);
        QFETCH(QString, expected);
        QCOMPARE(ProfileApi::uploadFileName("cover", path), expected);
    }

    void unreadableUploadFailsClearly()
    {
        ProfileRepository repository(profileApi());
        const Result<QString> r = awaitTask(repository.uploadCover("/nonexistent/capa.png", {}));
        QCOMPARE(r.error(), QStringLiteral("Não foi possível ler o arquivo."));
        // The file is opened before anything is sent, so an unreadable path fails without the
        // server seeing a request.
        QVERIFY(server().requestsTo("/api/profile.php").isEmpty());
    }

    // The answers to a notes save: what fails, as what, with which text.
    void notesSaveAnswers_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QString>("failure"); // "" for success
        QTest::newRow("success true") << 200 << QByteArray("{\"success\":true}") << "";
        // Only a boolean true is accepted as success. The number 1 is an unexpected reply,
        // although the profile's flag rule reads a non-zero number as true.
        QTest::newRow("success 1") << 200 << QByteArray("{\"success\":1}")
                                   << "ServerException(Resposta inesperada ao salvar notas.)";
        // An error text outweighs "success": true in the same reply.
        QTest::newRow("success with error") << 200 << QByteArray("{\"success\":true,\"error\":\"Limite\"}")
                                            << "ServerException(Limite)";
        QTest::newRow("403 without body") << 403 << QByteArray()
                                          << "UnauthorizedException(Sem permissão para salvar notas deste contato.)";
        QTest::newRow("403 with error") << 403 << QByteArray("{\"error\":\"Bloqueado\"}") << "UnauthorizedException(Bloqueado)";
        QTest::newRow("404 without error") << 404 << QByteArray("{}") << "ServerException(Falha ao salvar notas.)";
        QTest::newRow("500 with error") << 500 << QByteArray("{\"error\":\"Erro interno\"}") << "ServerException(Erro interno)";
        // Without an error text a 502 is reported as a connection failure, whereas the text in the
        // 500 row above makes it a ServerException.
        QTest::newRow("502 without error") << 502 << QByteArray() << "NetworkException(Falha de conexão.)";
        QTest::newRow("not an object") << 200 << QByteArray("[true]")
                                       << "ServerException(Resposta inesperada ao salvar notas.)";
    }
    void notesSaveAnswers()
    {
        QFETCH(int, status);
        QFETCH(QByteArray, body);
        QFETCH(QString, failure);
        server().handle("/api/profile.php", FakeChatServer::replyWith(rawJson(body, status)));
        QString seen;
        // saveNotes() reports failure by throwing, unlike the repository with its Result. When
        // nothing is thrown, seen stays empty and matches the "" of a success row.
        try {
            awaitTask(rig->container->read(peerProfileApiProvider)->saveNotes("ana", "  lembrar  "));
        } catch (const AppException& e) {
            seen = e.toString();
        }
        QCOMPARE(seen, failure);
        const FakeRequest sent = server().requestsTo("/api/profile.php").last();
        // Checked in every row, failing ones included: the notes go out with their outer blanks
        // untouched.
        QCOMPARE(sent.body, QByteArray("{\"contact\":\"ana\",\"notes\":\"  lembrar  \"}"));
    }

    // The edit form's limits count UTF-16 units and trim nothing.
    void formLimits_data()
    {
        QTest::addColumn<QString>("displayName");
        QTest::addColumn<QString>("about");
        QTest::addColumn<QString>("nameError");
        QTest::addColumn<QString>("aboutError");
        const QString nameError = "Nome exibido pode ter no máximo 120 caracteres.";
        const QString aboutError = "O \"sobre\" pode ter no máximo 500 caracteres.";
        QTest::newRow("empty is fine") << "" << "" << "" << "";
        QTest::newRow("at the limits") << QString(120, 'a') << QString(500, 'b') << "" << "";
        QTest::newRow("one over") << QString(121, 'a') << QString(501, 'b') << nameError << aboutError;
        // 119 letters and 2 blanks make 121 units, one over the limit, which trimming would have
        // hidden.
        QTest::newRow("blanks count") << QString(119, 'a') + "  " << "" << nameError << "";
        // Each of these emoji takes two UTF-16 units: 60 + 31 * 2 = 122, over the limit, although
        // only 91 characters are seen.
        QTest::newRow("emoji are two units") << QString(60, 'a') + QString::fromUtf8("😀").repeated(31)
                                             << "" << nameError << "";
    }
    void formLimits()
    {
        QFETCH(QString, displayName);
        QFETCH(QString, about);
        QFETCH(QString, nameError);
        QFETCH(QString, aboutError);
        QCOMPARE(EditProfileViewModel::validateDisplayName(displayName), nameError);
        QCOMPARE(EditProfileViewModel::validateAbout(about), aboutError);
    }

    void multipartNamesCannotBreakTheHeader()
    {
        // The quote, the carriage return and the line feed are escaped, so a name can neither
        // close its quotes nor start a new header line.
        QCOMPARE(MultipartForm::quotedName("a\"b\r\nc"), QByteArray("a%22b%0D%0Ac"));
        MultipartForm form;
        // The file's content is the form's own delimiter at this moment, the worst case for
        // telling content from framing.
        form.addFile("avatar", "x.png", "--" + form.boundary());
        QVERIFY(!QByteArray("--" + form.boundary()).isEmpty());
        // With one part there must be one opening delimiter line. A second match would mean that
        // the content above reads as the start of another part.
        QCOMPARE(form.body().count("--" + form.boundary() + "\r\n"), 1);
    }
};

KOVA_TEST_MAIN(TestProfileData)
#include "tst_profile_data.moc"
