/*
 * Tests signing in, registering, resetting a password, restoring a session and signing out, from
 * the repository down through the HTTP client to a fake server. Each test gets a new rig with two
 * accounts and collects the log messages, so that errors, their causes and what is logged can all
 * be compared. Most tests use the server's own auth endpoint; others replace it with a fixed
 * reply, drop the connection or let it hang. A refusal the server states in a normal reply has no
 * cause attached, while transport failures, server errors and unreadable replies do.
 */
#include "core/errors/app_exception.h"
#include "data/http/auth_events.h"
#include "features/auth/data/auth_providers.h"
#include "features/auth/domain/auth_error.h"
#include "support/fake_server/fake_auth_endpoints.h"
#include "support/fake_server/fake_endpoints.h"
#include "support/fake_server/server_test_rig.h"
#include "support/harness/await_task.h"
#include "support/harness/test_main.h"

#include <QSignalSpy>

#include <QTest>

using namespace std::chrono_literals;

// Lets the enum travel through QTest's data columns.
Q_DECLARE_METATYPE(AuthError)

namespace {

// A Qt message handler is a plain function and can't capture the test object, so it finds the
// current test's list through this pointer. It is set between init() and cleanup().
QStringList* g_log = nullptr;

// Keeps the text alone and passes nothing on, so while it is installed messages are collected and
// not printed.
void captureLog(QtMsgType, const QMessageLogContext&, const QString& text)
{
    if (g_log)
        g_log->append(text);
}

// The body and status are copied into the handler, which is called long after this function has
// returned.
FakeChatServer::Handler replying(QJsonObject body, int status = 200)
{
    return [body, status](const FakeRequest&, FakeServerState&) { return FakeResponse::json(body, status); };
}

// Like replying(), but with raw text, for replies that are not JSON.
FakeChatServer::Handler replyingText(QByteArray body, int status = 200)
{
    return [body, status](const FakeRequest&, FakeServerState&) { return FakeResponse::text(body, status); };
}

// How a failure should look: its text, and the kind of its cause.
enum class CauseKind { None, Kind, Network, Server, Unauthorized, Unexpected };

} // namespace

// Stands outside the unnamed namespace because the macro specialises a Qt template, which has to
// happen at global scope.
Q_DECLARE_METATYPE(CauseKind)

// The sign-in side of the server, through the real HTTP client and the fake server.
class TestAuthRepository : public QObject {
    Q_OBJECT

    std::unique_ptr<ServerTestRig> m_rig;
    QStringList m_log;
    // The handler found at init(), put back by cleanup() so that later output is not swallowed.
    QtMessageHandler m_previousHandler = nullptr;

    // Like repository(), valid only between init() and cleanup(), since it reaches into the rig.
    FakeChatServer& server() { return *m_rig->server; }
    AuthRepository& repository() { return *m_rig->container->read(authRepositoryProvider); }

    // Checks the kind of cause behind an error. The last argument counts only for CauseKind::Kind;
    // other rows pass a filler. A failed check returns from this function alone: the test is
    // marked as failed, but its caller goes on.
    static void verifyCause(const ErrorCause& cause, CauseKind kind, AuthError authError)
    {
        switch (kind) {
        case CauseKind::None: QVERIFY(cause.isEmpty()); break;
        case CauseKind::Kind:
            // as() answers a pointer, so it is checked for null before the next line reads through
            // it.
            QVERIFY(cause.as<AuthError>());
            QCOMPARE(*cause.as<AuthError>(), authError);
            break;
        case CauseKind::Network: QVERIFY(cause.holds<NetworkException>()); break;
        case CauseKind::Server: QVERIFY(cause.holds<ServerException>()); break;
        case CauseKind::Unauthorized: QVERIFY(cause.holds<UnauthorizedException>()); break;
        // Some exception that is not one of the app's own, such as one raised while a reply of the
        // wrong shape was being read.
        case CauseKind::Unexpected:
            QVERIFY(cause.hasException());
            QVERIFY(!cause.holds<AppException>());
            break;
        }
    }

private slots:
    void init()
    {
        m_rig = std::make_unique<ServerTestRig>();
        FakeAccount maria;
        // Spelled with a capital, so that tests can sign in with another case and see which
        // spelling comes back.
        maria.name = QStringLiteral("Maria");
        maria.password = QStringLiteral("segredo1");
        maria.painelIntegracao = true;
        maria.painelIntegracaoUrl = QStringLiteral("https://painel.example/maria");
        server().state().auth.addAccount(maria);
        FakeAccount bruno;
        bruno.name = QStringLiteral("bruno");
        bruno.password = QStringLiteral("segredo2");
        server().state().auth.addAccount(bruno);

        m_log.clear();
        // The pointer is set before the handler is installed, so no message finds it empty.
        g_log = &m_log;
        m_previousHandler = qInstallMessageHandler(captureLog);
    }
    void cleanup()
    {
        // The old handler returns before the pointer is cleared, and the rig goes last, so
        // anything logged while it is torn down is printed as usual.
        qInstallMessageHandler(m_previousHandler);
        g_log = nullptr;
        m_rig.reset();
    }

    void requestsCarryTheirFieldsInOrder()
    {
        // Uses the API class below the repository, because this test is about what is sent and not
        // about how answers are read.
        AuthApi& api = *m_rig->container->read(authApiProvider);
        awaitTask(api.getStatus());
        awaitTask(api.login("Maria", "segredo1"));
        awaitTask(api.registerUser("Ana", "Souza", "ana", "abc12345", "abc12345"));
        awaitTask(api.checkUsername("ana"));
        // The check has to come before the reset, since the fake server refuses a reset without
        // it.
        awaitTask(api.forgotCheck("bruno"));
        awaitTask(api.forgotReset("bruno", "novasenha"));
        awaitTask(api.logout());

        // The seven calls share one path. The status is the single GET; the others are POSTs told
        // apart by their "action".
        const QList<FakeRequest> sent = server().requestsTo("/api/auth.php");
        QCOMPARE(sent.size(), 7);
        QCOMPARE(sent[0].method, QByteArray("GET"));
        QVERIFY(sent[0].body.isEmpty());
        // Compared as text, so the order of the keys counts too. The registration, for instance,
        // sends "name" first although the call takes the first name first.
        const QList<QByteArray> bodies{
            R"({"action":"login","name":"Maria","password":"segredo1"})",
            R"({"action":"register","name":"ana","password":"abc12345","password_confirm":"abc12345","first_name":"Ana","last_name":"Souza"})",
            R"({"action":"check_username","name":"ana"})",
            R"({"action":"forgot_check","name":"bruno"})",
            R"({"action":"forgot_reset","name":"bruno","password":"novasenha"})",
            R"({"action":"logout"})",
        };
        // Entry 0 is the status request, so body i belongs to request i + 1.
        for (int i = 0; i < bodies.size(); ++i) {
            QCOMPARE(sent[i + 1].method, QByteArray("POST"));
            QCOMPARE(sent[i + 1].header("Content-Type"), QByteArray("application/json"));
            QCOMPARE(sent[i + 1].body, bodies[i]);
        }
    }

    // Each row gives a failure as the HTTP client would report it, and the exception type and text
    // it must become. The server's own text is used where there is one, and a fixed text
    // otherwise.
    void transportFailuresBecomeAppExceptions_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<int>("status"); // 0: no reply
        QTest::addColumn<QByteArray>("replyBody");
        QTest::addColumn<CauseKind>("expectedType");
        QTest::addColumn<QString>("expectedMessage");

        // The kind is carried as an int in the table and cast back in the test.
        const auto k = [](HttpErrorKind kind) { return static_cast<int>(kind); };
        // The spaces around the server's text must be gone from the message.
        QTest::newRow("401 with a text") << k(HttpErrorKind::BadResponse) << 401 << QByteArray(R"({"error":" Sessão encerrada "})")
                                         << CauseKind::Unauthorized << QStringLiteral("Sessão encerrada");
        QTest::newRow("401 without a text") << k(HttpErrorKind::BadResponse) << 401 << QByteArray("{}")
                                            << CauseKind::Unauthorized << QStringLiteral("Usuário ou senha incorretos.");
        // This and the next four kinds mean that no answer came. They share one exception type and
        // one text, so the user is not shown which step failed.
        QTest::newRow("connect time-out") << k(HttpErrorKind::ConnectionTimeout) << 0 << QByteArray()
                                          << CauseKind::Network << QStringLiteral("Falha de conexão.");
        QTest::newRow("send time-out") << k(HttpErrorKind::SendTimeout) << 0 << QByteArray() << CauseKind::Network
                                       << QStringLiteral("Falha de conexão.");
        QTest::newRow("receive time-out") << k(HttpErrorKind::ReceiveTimeout) << 0 << QByteArray() << CauseKind::Network
                                          << QStringLiteral("Falha de conexão.");
        QTest::newRow("certificate") << k(HttpErrorKind::BadCertificate) << 0 << QByteArray() << CauseKind::Network
                                     << QStringLiteral("Falha de conexão.");
        QTest::newRow("connection") << k(HttpErrorKind::ConnectionError) << 0 << QByteArray() << CauseKind::Network
                                    << QStringLiteral("Falha de conexão.");
        QTest::newRow("503 with a text") << k(HttpErrorKind::BadResponse) << 503
                                         << QByteArray(R"({"error":"Manutenção programada."})") << CauseKind::Server
                                         << QStringLiteral("Manutenção programada.");
        // A text of spaces counts as no text, so the message falls back to the one with the status
        // number.
        QTest::newRow("500 with a blank text") << k(HttpErrorKind::BadResponse) << 500 << QByteArray(R"({"error":"  "})")
                                               << CauseKind::Server << QStringLiteral("Erro do servidor (500).");
        QTest::newRow("502 not JSON") << k(HttpErrorKind::BadResponse) << 502 << QByteArray("<html>")
                                      << CauseKind::Server << QStringLiteral("Erro do servidor (502).");
        // Neither a network failure nor a reply with a status: it becomes a server error whose
        // text says that there is no status.
        QTest::newRow("cancelled") << k(HttpErrorKind::Cancelled) << 0 << QByteArray() << CauseKind::Server
                                   << QStringLiteral("Erro do servidor (sem status).");
        QTest::newRow("other") << k(HttpErrorKind::Other) << 0 << QByteArray() << CauseKind::Server
                               << QStringLiteral("Erro do servidor (sem status).");
    }
    void transportFailuresBecomeAppExceptions()
    {
        QFETCH(int, kind);
        QFETCH(int, status);
        QFETCH(QByteArray, replyBody);
        QFETCH(CauseKind, expectedType);
        QFETCH(QString, expectedMessage);

        // Stays empty for status 0, which is how the rows without a reply are told apart.
        std::optional<HttpResponse> reply;
        if (status) {
            reply = HttpResponse{status};
            reply->body = replyBody;
            // The parsed form is filled in for JSON objects only. "<html>" leaves it unset, so the
            // mapping finds no text to show.
            const QJsonDocument document = QJsonDocument::fromJson(replyBody);
            if (document.isObject())
                reply->json = document.object();
        }
        const HttpError error(static_cast<HttpErrorKind>(kind), "x", "POST", "/api/auth.php", reply);
        // Calls the mapping directly, since failures such as a bad certificate are hard to bring
        // about with the fake server.
        const ErrorCause mapped = ErrorCause::fromException(AuthApi::_mapHttpError(error));
        verifyCause(mapped, expectedType, AuthError::generic);
        // The network, server and unauthorized exceptions can all be read as AppException, which
        // carries the message.
        QCOMPARE(mapped.as<AppException>()->message(), expectedMessage);
    }

    // Refusals from the server's own endpoint. They are ordinary answers, so the error is the
    // server's text and there is no cause.
    void loginAnswers_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("password");
        QTest::addColumn<QString>("expectedError");
        QTest::addColumn<CauseKind>("causeKind");
        QTest::addColumn<AuthError>("authError");

        QTest::newRow("wrong password") << "Maria" << "errada" << QStringLiteral("Usuário ou senha incorretos.")
                                        << CauseKind::None << AuthError::generic;
        QTest::newRow("unknown user") << "zeca" << "x" << QStringLiteral("Usuário não cadastrado.") << CauseKind::None
                                      << AuthError::generic;
        // The accounts of this row and the next two are created in the test itself, with the
        // password segredo3. The password is right, so the refusal comes from the account's
        // standing.
        QTest::newRow("blocked") << "blocked" << "segredo3"
                                 << QStringLiteral("Usuário bloqueado. Procure o administrador.") << CauseKind::None
                                 << AuthError::generic;
        QTest::newRow("awaiting approval") << "awaiting" << "segredo3"
                                           << QStringLiteral("Cadastro aguardando liberação do administrador.")
                                           << CauseKind::None << AuthError::generic;
        QTest::newRow("must reset") << "reset" << "segredo3"
                                    << QStringLiteral("É necessária a mudança de senha antes de entrar.") << CauseKind::None
                                    << AuthError::generic;
    }
    void loginAnswers()
    {
        QFETCH(QString, name);
        QFETCH(QString, password);
        QFETCH(QString, expectedError);
        QFETCH(CauseKind, causeKind);
        QFETCH(AuthError, authError);
        const std::pair<const char*, FakeAccount::Standing> standings[] = {
            {"blocked", FakeAccount::Standing::Blocked},
            {"awaiting", FakeAccount::Standing::AwaitingApproval},
            {"reset", FakeAccount::Standing::MustResetPassword},
        };
        // The three accounts are added for each row, including those that don't use them, which
        // does no harm to the others.
        for (const auto& [accountName, standing] : standings) {
            FakeAccount account;
            account.name = QString::fromLatin1(accountName);
            account.password = QStringLiteral("segredo3");
            account.standing = standing;
            server().state().auth.addAccount(account);
        }

        const Result<User> result = awaitTask(repository().login(name, password));
        QVERIFY(result.isErr());
        QCOMPARE(result.error(), expectedError);
        verifyCause(result.cause(), causeKind, authError);
        // A refused login must leave no session behind on the server.
        QVERIFY(server().state().auth.sessions.isEmpty());
    }

    void loginSucceeds()
    {
        // Signs in with a lower-case name, which must match the account "Maria".
        const Result<User> result = awaitTask(repository().login("maria", "segredo1"));
        QVERIFY2(result.isOk(), qPrintable(result.toString()));
        QCOMPARE(result.value().name, QStringLiteral("Maria")); // as the server spells it
        QVERIFY(result.value().painelIntegracao);
        QCOMPARE(result.value().painelIntegracaoUrl, std::optional<QString>(QStringLiteral("https://painel.example/maria")));
        QVERIFY(result.value().displayName.isEmpty());
        QCOMPARE(server().state().auth.sessions.size(), 1);
        // The session cookie has to be in the client's jar, as later calls such as restore() rely
        // on it.
        QCOMPARE(m_rig->jar().cookies().size(), 1);
    }

    // Replies the real endpoint would not give. For a success the expected text is the user's
    // name, for a failure the error shown.
    void loginRepliesOfOtherShapes_data()
    {
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<int>("status");
        QTest::addColumn<bool>("ok");
        QTest::addColumn<QString>("expected"); // the user's name, or the error
        QTest::addColumn<CauseKind>("causeKind");
        QTest::addColumn<AuthError>("authError");

        QTest::newRow("no user: the submitted name")
            << QByteArray(R"({"success":true})") << 200 << true << QStringLiteral("Ze") << CauseKind::None << AuthError::generic;
        // A name made of spaces counts as missing, so the name typed at login, "Ze", is used.
        QTest::newRow("blank user: the submitted name") << QByteArray(R"({"success":true,"user":" "})") << 200 << true
                                                        << QStringLiteral("Ze") << CauseKind::None << AuthError::generic;
        // The flag is the number 1 here and must be read as off, since nothing but a JSON true
        // turns it on.
        QTest::newRow("painel only when true")
            << QByteArray(R"({"success":true,"user":"z","painelIntegracao":1})") << 200 << true << QStringLiteral("z")
            << CauseKind::None << AuthError::generic;
        QTest::newRow("refused without a text") << QByteArray(R"({"success":false})") << 200 << false
                                                << QStringLiteral("Falha ao entrar.") << CauseKind::None << AuthError::generic;
        // An empty text is kept as it came. The fallback applies when "error" is missing, as in
        // the row before.
        QTest::newRow("refused with an empty text") << QByteArray(R"({"success":false,"error":""})") << 200 << false
                                                    << QString("") << CauseKind::None << AuthError::generic;
        QTest::newRow("success must be true, not 1") << QByteArray(R"({"success":1,"user":"z"})") << 200 << false
                                                     << QStringLiteral("Falha ao entrar.") << CauseKind::None << AuthError::generic;
        // With a 4xx status the body is still read as an answer, so the refusal has no cause. The
        // same body with status 500, in the next row, is a server error.
        QTest::newRow("a 4xx reply reads like a 200")
            << QByteArray(R"({"success":false,"error":"Senha incorreta."})") << 403 << false
            << QStringLiteral("Senha incorreta.") << CauseKind::None << AuthError::generic;
        // From a 5xx the repository works out an AuthError by looking at the text: a wrong
        // password gives invalidCredentials, and "bloqueado" in the next row gives blocked.
        QTest::newRow("5xx with a wrong-password text")
            << QByteArray(R"({"success":false,"error":"Senha incorreta."})") << 500 << false
            << QStringLiteral("Senha incorreta.") << CauseKind::Kind << AuthError::invalidCredentials;
        QTest::newRow("5xx saying blocked") << QByteArray(R"({"error":"Usuário bloqueado"})") << 503 << false
                                            << QStringLiteral("Usuário bloqueado") << CauseKind::Kind << AuthError::blocked;
        // With nothing to go by, the text names the status and the error is the generic one.
        QTest::newRow("5xx without a text") << QByteArray("{}") << 500 << false << QStringLiteral("Erro do servidor (500).")
                                            << CauseKind::Kind << AuthError::generic;
        // An array is valid JSON but not the object that is needed, so the reply counts as invalid
        // even with status 200.
        QTest::newRow("not an object") << QByteArray("[1]") << 200 << false
                                       << QStringLiteral("Resposta inválida do servidor.") << CauseKind::Kind
                                       << AuthError::generic;
        // A number in place of the name is not taken for a missing name. Reading it fails, and the
        // login ends with the text for unexpected errors.
        QTest::newRow("user of another type") << QByteArray(R"({"success":true,"user":5})") << 200 << false
                                              << QStringLiteral("Falha inesperada ao entrar.") << CauseKind::Unexpected
                                              << AuthError::generic;
        QTest::newRow("panel address of another type")
            << QByteArray(R"({"success":true,"user":"z","painelIntegracaoUrl":{}})") << 200 << false
            << QStringLiteral("Falha inesperada ao entrar.") << CauseKind::Unexpected << AuthError::generic;
    }
    void loginRepliesOfOtherShapes()
    {
        QFETCH(QByteArray, body);
        QFETCH(int, status);
        QFETCH(bool, ok);
        QFETCH(QString, expected);
        QFETCH(CauseKind, causeKind);
        QFETCH(AuthError, authError);
        // Replaces the server's auth endpoint for this test. The accounts play no part: the reply
        // is the same whatever is sent.
        server().handle("/api/auth.php", [body, status](const FakeRequest&, FakeServerState&) {
            FakeResponse response = FakeResponse::text(body, status, "application/json");
            return response;
        });

        const Result<User> result = awaitTask(repository().login("Ze", "x"));
        QCOMPARE(result.isOk(), ok);
        if (ok) {
            QCOMPARE(result.value().name, expected);
            // Holds for each successful row, including the one that sends the number 1.
            QVERIFY(!result.value().painelIntegracao);
            return;
        }
        QCOMPARE(result.error(), expected);
        verifyCause(result.cause(), causeKind, authError);
        // Unexpected errors show the user a general text, so the log is where the detail has to be
        // found.
        if (causeKind == CauseKind::Unexpected)
            QVERIFY(m_log.join('\n').contains(QStringLiteral("auth.login unexpected")));
    }

    void loginWithoutAConnection()
    {
        server().injectFault("/api/auth.php", FakeChatServer::Fault{.drop = true});
        const Result<User> result = awaitTask(repository().login("Maria", "segredo1"));
        QCOMPARE(result.error(), QStringLiteral("Falha de conexão."));
        // Login turns the lost connection into a generic AuthError. The other calls, such as
        // registerUser(), keep the NetworkException as the cause.
        verifyCause(result.cause(), CauseKind::Kind, AuthError::generic);
    }

    void loginTimesOut()
    {
        FakeChatServer::Fault hang;
        hang.hang = true;
        server().injectFault("/api/auth.php", hang);
        // The request is already under way before the result is awaited, which lets the test act
        // while it hangs.
        auto pending = repository().login("Maria", "segredo1");
        // The clock may move only after the request has reached the server, so that the time-out
        // hits a request that is really waiting.
        QTRY_COMPARE(server().heldCount(), 1);
        // 31 s on the fake clock are enough to pass the client's time limit without a real wait.
        m_rig->clock->advance(31s);
        const Result<User> result = awaitTask(std::move(pending));
        QCOMPARE(result.error(), QStringLiteral("Falha de conexão."));
    }

    void registration_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("password");
        QTest::addColumn<QString>("confirmation");
        QTest::addColumn<bool>("ok");
        QTest::addColumn<QString>("expected");

        QTest::newRow("new name") << "ana.souza" << "abc12345" << "abc12345" << true << QStringLiteral("ana.souza");
        // Names are compared without regard to case, so "MARIA" collides with the existing
        // "Maria".
        QTest::newRow("taken, other case") << "MARIA" << "abc12345" << "abc12345" << false
                                           << QStringLiteral("Nome de usuário já está em uso.");
        // The two passwords differ in the last digit alone, and both are long enough, so no other
        // rule can be the one that refuses.
        QTest::newRow("confirmation differs") << "ana" << "abc12345" << "abc12346" << false
                                              << QStringLiteral("As senhas não conferem.");
        // Three characters against a minimum of six, with a matching confirmation, so the length
        // decides.
        QTest::newRow("short password") << "ana" << "abc" << "abc" << false
                                        << QStringLiteral("A senha deve ter pelo menos 6 caracteres.");
        QTest::newRow("invalid name") << "a b" << "abc12345" << "abc12345" << false
                                      << QStringLiteral("Nome de usuário inválido.");
    }
    void registration()
    {
        QFETCH(QString, name);
        QFETCH(QString, password);
        QFETCH(QString, confirmation);
        QFETCH(bool, ok);
        QFETCH(QString, expected);
        const Result<QString> result = awaitTask(repository().registerUser("Ana", "Souza", name, password, confirmation));
        QCOMPARE(result.isOk(), ok);
        // The column holds the registered name for a success and the error text for a refusal.
        QCOMPARE(ok ? result.value() : result.error(), expected);
        if (ok) {
            QVERIFY(result.cause().isEmpty());
            // Signing in at once with the new name and password shows that the account really
            // exists and needs no approval here.
            QCOMPARE(awaitTask(repository().login(name, password)).value().name, name);
        } else {
            // A refusal by the server is an ordinary answer, so there is no cause, as with login.
            QVERIFY(result.cause().isEmpty());
        }
    }

    void registrationRepliesOfOtherShapes()
    {
        server().handle("/api/auth.php", replying({{"success", true}}));
        // The reply names no user, so the result is the name that was submitted.
        QCOMPARE(awaitTask(repository().registerUser("A", "B", "ana", "x", "x")).value(), QStringLiteral("ana"));
        server().handle("/api/auth.php", replying({{"success", false}}));
        QCOMPARE(awaitTask(repository().registerUser("A", "B", "ana", "x", "x")).error(), QStringLiteral("Falha ao cadastrar."));
        server().handle("/api/auth.php", replyingText("ok"));
        const Result<QString> invalid = awaitTask(repository().registerUser("A", "B", "ana", "x", "x"));
        QCOMPARE(invalid.error(), QStringLiteral("Resposta inválida do servidor."));
        // Here the cause is the exception itself, while login reports an AuthError for the same
        // kind of reply.
        QVERIFY(invalid.cause().holds<ServerException>());

        // The fixed reply from above is still registered, but the fault comes first and the
        // handler's answer never reaches the client.
        server().injectFault("/api/auth.php", FakeChatServer::Fault{.drop = true});
        const Result<QString> offline = awaitTask(repository().registerUser("A", "B", "ana", "x", "x"));
        QCOMPARE(offline.error(), QStringLiteral("Falha de conexão."));
        QVERIFY(offline.cause().holds<NetworkException>());
    }

    void usernameAvailability_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("available");
        QTest::newRow("free") << "ana" << true;
        QTest::newRow("taken") << "bruno" << false;
        QTest::newRow("taken in another case") << "BRUNO" << false;
        // A name that is not allowed is reported as not available, and not as an error.
        QTest::newRow("not a valid name") << "a" << false;
    }
    void usernameAvailability()
    {
        QFETCH(QString, name);
        QFETCH(bool, available);
        const Result<UsernameAvailability> result = awaitTask(repository().checkUsername(name));
        // The second member must stay empty in all four rows, the invalid name included.
        QCOMPARE(result.value(), (UsernameAvailability{available, {}}));
    }

    // The string "true" and the number 1 are read as not available. A reply of the wrong type thus
    // never offers a name that may be taken, and it is not an error either.
    void usernameAvailabilityNeedsABoolean()
    {
        server().handle("/api/auth.php", replying({{"available", "true"}}));
        QCOMPARE(awaitTask(repository().checkUsername("ana")).value().available, false);
        server().handle("/api/auth.php", replying({{"available", 1}}));
        QCOMPARE(awaitTask(repository().checkUsername("ana")).value().available, false);

        server().injectFault("/api/auth.php", FakeChatServer::Fault{.drop = true});
        const Result<UsernameAvailability> offline = awaitTask(repository().checkUsername("ana"));
        // A lost connection is an error and must not look like a name that is taken.
        QCOMPARE(offline.error(), QStringLiteral("Falha de conexão."));
        QVERIFY(offline.cause().holds<NetworkException>());
    }

    void passwordResetInTwoSteps()
    {
        // The check uses "BRUNO" and the reset "bruno"; the server has to see both as the same
        // user, as it accepts a reset only after a check.
        const Result<ForgotCheckResult> check = awaitTask(repository().forgotCheck("BRUNO"));
        QCOMPARE(check.value().step, ForgotCheckStep::reset);
        QVERIFY(awaitTask(repository().forgotReset("bruno", "novasenha1")).isOk());
        QVERIFY(awaitTask(repository().login("bruno", "novasenha1")).isOk());
        // The reset replaces the password, so the old one must stop working.
        QCOMPARE(awaitTask(repository().login("bruno", "segredo2")).error(), QStringLiteral("Usuário ou senha incorretos."));
    }

    void passwordResetCheckFailures_data()
    {
        QTest::addColumn<QByteArray>("body"); // empty: the fake server's own answer
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("expected");
        QTest::addColumn<CauseKind>("causeKind");
        QTest::addColumn<AuthError>("authError");

        // The empty body leaves the server's own endpoint in place, which does not know the user
        // "zeca".
        QTest::newRow("unknown user") << QByteArray() << 200 << QStringLiteral("Usuário não cadastrado.") << CauseKind::None
                                      << AuthError::generic;
        // The reply reports success, yet its step is not the one the app can go on with, so it
        // counts as a failure.
        QTest::newRow("another step") << QByteArray(R"({"success":true,"step":"email"})") << 200
                                      << QStringLiteral("Não foi possível verificar.") << CauseKind::None << AuthError::generic;
        QTest::newRow("refused with a text") << QByteArray(R"({"success":false,"error":"Usuário bloqueado."})") << 200
                                             << QStringLiteral("Usuário bloqueado.") << CauseKind::None << AuthError::generic;
        // In a 5xx the text decides the AuthError, here unknownUser. The first row's refusal with
        // status 200 has almost the same text but no cause.
        QTest::newRow("5xx saying unknown") << QByteArray(R"({"error":"Usuário não cadastrado"})") << 500
                                            << QStringLiteral("Usuário não cadastrado") << CauseKind::Kind
                                            << AuthError::unknownUser;
        // A JSON string is a valid document but not an object, so the reply is invalid.
        QTest::newRow("not an object") << QByteArray("\"reset\"") << 200 << QStringLiteral("Resposta inválida do servidor.")
                                       << CauseKind::Kind << AuthError::generic;
    }
    void passwordResetCheckFailures()
    {
        QFETCH(QByteArray, body);
        QFETCH(int, status);
        QFETCH(QString, expected);
        QFETCH(CauseKind, causeKind);
        QFETCH(AuthError, authError);
        if (!body.isEmpty())
            server().handle("/api/auth.php", [body, status](const FakeRequest&, FakeServerState&) {
                return FakeResponse::text(body, status, "application/json");
            });
        const Result<ForgotCheckResult> result = awaitTask(repository().forgotCheck("zeca"));
        QCOMPARE(result.error(), expected);
        verifyCause(result.cause(), causeKind, authError);
    }

    void passwordResetStepTwoNeedsTheServersSuccess()
    {
        // Without the check first the fake server refuses: no success is reported.
        QCOMPARE(awaitTask(repository().forgotReset("bruno", "novasenha1")).error(),
                 QStringLiteral("Confirme o usuário antes de trocar a senha."));
        // The refused reset must have left the password as it was, so the new one does not open
        // the account.
        QCOMPARE(awaitTask(repository().login("bruno", "novasenha1")).error(), QStringLiteral("Usuário ou senha incorretos."));
        // A status of 200 is not enough: without "success" the repository must report a failure.
        server().handle("/api/auth.php", [](const FakeRequest&, FakeServerState&) {
            return FakeResponse::text(R"({"ok":true})", 200, "application/json");
        });
        QCOMPARE(awaitTask(repository().forgotReset("bruno", "novasenha1")).error(),
                 QStringLiteral("Não foi possível redefinir a senha."));
        // Puts the server's own endpoints back in place of the fixed reply above.
        installFakeEndpoints(server());

        server().injectFault("/api/auth.php", FakeChatServer::Fault{.drop = true});
        const Result<void> offline = awaitTask(repository().forgotReset("bruno", "novasenha1"));
        QCOMPARE(offline.error(), QStringLiteral("Falha de conexão."));
        QVERIFY(offline.cause().holds<NetworkException>());
        // Otherwise the next request would be dropped too and the reply that isn't JSON would
        // never be read.
        server().clearFaults();
        server().handle("/api/auth.php", replyingText("nope"));
        QCOMPARE(awaitTask(repository().forgotReset("bruno", "x")).error(), QStringLiteral("Resposta inválida do servidor."));
    }

    void restoreReadsTheStatus()
    {
        // Having no session is not an error: the call succeeds with an empty user.
        QVERIFY(!awaitTask(repository().restore()).value());
        QVERIFY(awaitTask(repository().login("Maria", "segredo1")).isOk());
        // Nothing is passed in, so the user is found through the cookie that the login left in the
        // jar.
        const std::optional<User> user = awaitTask(repository().restore()).value();
        QVERIFY(user);
        QCOMPARE(user->name, QStringLiteral("Maria"));
        QVERIFY(user->painelIntegracao);

        // Says that someone is signed in but gives a list for the user. This must end in an error
        // and not in an empty user, which would look like being signed out.
        server().handle("/api/auth.php", replying({{"loggedIn", true}, {"user", QJsonArray{}}}));
        const Result<std::optional<User>> odd = awaitTask(repository().restore());
        QCOMPARE(odd.error(), QStringLiteral("Falha ao verificar sessão."));
        QVERIFY(m_log.join('\n').contains(QStringLiteral("auth.restore unexpected")));

        server().injectFault("/api/auth.php", FakeChatServer::Fault{.drop = true});
        const Result<std::optional<User>> offline = awaitTask(repository().restore());
        QCOMPARE(offline.error(), QStringLiteral("Falha de conexão."));
        QVERIFY(offline.cause().holds<NetworkException>());
        // Connection failures are logged as "failed" and unreadable answers as "unexpected". The
        // log gathers over the whole test, so the two texts also keep the steps apart.
        QVERIFY(m_log.join('\n').contains(QStringLiteral("auth.restore failed")));
    }

    void logoutEndsTheServerSession()
    {
        QVERIFY(awaitTask(repository().login("Maria", "segredo1")).isOk());
        QVERIFY(awaitTask(repository().logout()).isOk());
        // The login above opened the one session, so an empty list shows that the logout reached
        // the server.
        QVERIFY(server().state().auth.sessions.isEmpty());
        QVERIFY(m_rig->jar().cookies().isEmpty()); // the server expired its cookie

        // A second logout without a connection must report its failure and log it, though the
        // client holds no session by now.
        server().injectFault("/api/auth.php", FakeChatServer::Fault{.drop = true});
        const Result<void> offline = awaitTask(repository().logout());
        QCOMPARE(offline.error(), QStringLiteral("Falha de conexão."));
        QVERIFY(m_log.join('\n').contains(QStringLiteral("auth.logout failed")));
    }

    void passwordsNeverReachTheLog()
    {
        // A number for the user sends the login down the path that logs an unexpected error, where
        // request details could slip into the text. The 500 below tries the path for server
        // errors.
        server().handle("/api/auth.php", replying({{"success", true}, {"user", 7}}));
        (void)awaitTask(repository().login("Maria", "pw-should-stay-secret"));
        server().handle("/api/auth.php", replyingText("x", 500));
        (void)awaitTask(repository().login("Maria", "pw-should-stay-secret"));
        // The whole captured log is searched, so a password written by any layer that logs through
        // Qt would be found.
        QVERIFY(!m_log.join('\n').contains(QStringLiteral("pw-should-stay-secret")));
    }
};

KOVA_TEST_GUILESS_MAIN(TestAuthRepository)
#include "tst_auth_repository.moc"
