/*
 * Answers sign-in requests on one path: GET reports whose session the cookie names, and POST
 * carries a JSON body whose "action" picks the operation. The handlers work on state.auth, which
 * holds the accounts, the map from session id to account name and the set of accounts cleared for
 * a reset. login fills the session map, and fakeSignedInAccount resolves a cookie through it. A
 * password reset takes two calls in order: forgot_check admits the account, then forgot_reset
 * changes the password and uses up the admission.
 */
#include "support/fake_server/fake_auth_endpoints.h"

#include "support/fake_server/fake_chat_server.h"

#include <QRandomGenerator>
#include <QRegularExpression>

namespace {

const QString kPath = QStringLiteral("/api/auth.php");
// kShortPassword spells this number out, so the two have to change together.
constexpr int kMinPasswordLength = 6;

const QString kUnknownUser = QStringLiteral("Usuário não cadastrado.");
const QString kWrongPassword = QStringLiteral("Usuário ou senha incorretos.");
const QString kBlocked = QStringLiteral("Usuário bloqueado. Procure o administrador.");
const QString kAwaiting = QStringLiteral("Cadastro aguardando liberação do administrador.");
const QString kMustReset = QStringLiteral("É necessária a mudança de senha antes de entrar.");
const QString kShortPassword = QStringLiteral("A senha deve ter pelo menos 6 caracteres.");

// Callers trim the name first. "ana" passes, "jo" is too short, and "joão" has a letter outside
// the ASCII set.
bool isValidUsername(const QString& name)
{
    static const QRegularExpression pattern(QStringLiteral("^[A-Za-z0-9._-]{3,32}$"));
    return pattern.match(name).hasMatch();
}

// The fields shared by the status and login replies. The address is left out when unset rather
// than sent as null.
QJsonObject describe(const FakeAccount& account)
{
    QJsonObject json{{QStringLiteral("user"), account.name}, {QStringLiteral("painelIntegracao"), account.painelIntegracao}};
    if (account.painelIntegracaoUrl)
        json.insert(QStringLiteral("painelIntegracaoUrl"), *account.painelIntegracaoUrl);
    return json;
}

// The counter keeps ids distinct within one state even if the random part repeats; the first id of
// a new state starts with "1-", followed by hex digits.
QByteArray newSessionId(FakeAuthState& auth)
{
    const quint64 random = QRandomGenerator::global()->generate64();
    return QByteArray::number(auth.nextSession++) + '-' + QByteArray::number(random, 16);
}

FakeResponse status(const FakeRequest& request, FakeServerState& state)
{
    const FakeAccount* account = fakeSignedInAccount(request, state);
    // Being signed out is a normal answer here, not a failure.
    if (!account)
        return FakeResponse::json(QJsonObject{{QStringLiteral("loggedIn"), false}});
    QJsonObject reply = describe(*account);
    reply.insert(QStringLiteral("loggedIn"), true);
    return FakeResponse::json(reply);
}

FakeResponse login(const FakeRequest& request, const QJsonObject& body, FakeServerState& state)
{
    const QString name = body.value(QStringLiteral("name")).toString().trimmed();
    const QString password = body.value(QStringLiteral("password")).toString();
    if (name.isEmpty() || password.isEmpty())
        return FakeResponse::failure(QStringLiteral("Informe usuário e senha."));
    const FakeAccount* account = state.auth.find(name);
    if (!account)
        return FakeResponse::failure(kUnknownUser);
    // The password is compared before the standing, so a blocked account with a wrong password
    // gets the wrong-password text, and its standing shows only once the password is right.
    if (account->password != password)
        return FakeResponse::failure(kWrongPassword);
    switch (account->standing) {
    case FakeAccount::Standing::Blocked: return FakeResponse::failure(kBlocked);
    case FakeAccount::Standing::AwaitingApproval: return FakeResponse::failure(kAwaiting);
    case FakeAccount::Standing::MustResetPassword: return FakeResponse::failure(kMustReset);
    case FakeAccount::Standing::Active: break;
    }
    // Signing in replaces the session the request came with; sessions of the same account under
    // other cookies stay.
    state.auth.sessions.remove(request.cookie(FakeAuthState::kSessionCookie));
    const QByteArray session = newSessionId(state.auth);
    // The account's own spelling is stored, not the typed one: signing in as "DEMO" records
    // "demo". forgotReset relies on this when it ends sessions.
    state.auth.sessions.insert(session, account->name);
    QJsonObject reply = describe(*account);
    reply.insert(QStringLiteral("success"), true);
    FakeResponse response = FakeResponse::json(reply);
    response.setCookie(FakeAuthState::kSessionCookie + '=' + session + "; Path=/; HttpOnly; SameSite=Lax");
    return response;
}

// The first check that fails decides the text, and nothing is stored before they have all passed.
// Registering opens no session, so the client still has to log in.
FakeResponse registerAccount(const QJsonObject& body, FakeServerState& state)
{
    const QString name = body.value(QStringLiteral("name")).toString().trimmed();
    const QString password = body.value(QStringLiteral("password")).toString();
    if (name.isEmpty())
        return FakeResponse::failure(QStringLiteral("Informe o nome de usuário."));
    if (!isValidUsername(name))
        return FakeResponse::failure(QStringLiteral("Nome de usuário inválido."));
    if (password.size() < kMinPasswordLength)
        return FakeResponse::failure(kShortPassword);
    // A missing confirmation reads as an empty string and is refused here, because the password is
    // known to be long enough by now.
    if (password != body.value(QStringLiteral("password_confirm")).toString())
        return FakeResponse::failure(QStringLiteral("As senhas não conferem."));
    // The lookup ignores case, so "Ana" is refused while "ana" exists.
    if (state.auth.find(name))
        return FakeResponse::failure(QStringLiteral("Nome de usuário já está em uso."));
    FakeAccount account;
    account.name = name;
    account.password = password;
    account.firstName = body.value(QStringLiteral("first_name")).toString().trimmed();
    account.lastName = body.value(QStringLiteral("last_name")).toString().trimmed();
    account.standing = state.auth.newAccountStanding;
    state.auth.addAccount(account);
    return FakeResponse::json(QJsonObject{{QStringLiteral("success"), true}, {QStringLiteral("user"), name}});
}

FakeResponse checkUsername(const QJsonObject& body, FakeServerState& state)
{
    const QString name = body.value(QStringLiteral("name")).toString().trimmed();
    // A malformed name is reported as unavailable, in line with registerAccount, which would
    // refuse it too.
    return FakeResponse::json(QJsonObject{{QStringLiteral("available"), isValidUsername(name) && !state.auth.find(name)}});
}

FakeResponse forgotCheck(const QJsonObject& body, FakeServerState& state)
{
    const FakeAccount* account = state.auth.find(body.value(QStringLiteral("name")).toString().trimmed());
    if (!account)
        return FakeResponse::failure(kUnknownUser);
    if (account->standing == FakeAccount::Standing::Blocked)
        return FakeResponse::failure(kBlocked);
    // The key is lower case so that both reset steps agree however the name was typed. Repeating
    // the check changes nothing, since this is a set.
    state.auth.resetAllowed.insert(account->name.toLower());
    return FakeResponse::json(QJsonObject{{QStringLiteral("success"), true}, {QStringLiteral("step"), QStringLiteral("reset")}});
}

FakeResponse forgotReset(const QJsonObject& body, FakeServerState& state)
{
    FakeAccount* account = state.auth.find(body.value(QStringLiteral("name")).toString().trimmed());
    if (!account || !state.auth.resetAllowed.contains(account->name.toLower()))
        return FakeResponse::failure(QStringLiteral("Confirme o usuário antes de trocar a senha."));
    const QString password = body.value(QStringLiteral("password")).toString();
    // A password that is too short leaves the admission in place, so the client can try again
    // without another forgot_check.
    if (password.size() < kMinPasswordLength)
        return FakeResponse::failure(kShortPassword);
    account->password = password;
    // Only a forced reset is lifted. An account awaiting approval keeps that standing, so a new
    // password does not replace the administrator's release.
    if (account->standing == FakeAccount::Standing::MustResetPassword)
        account->standing = FakeAccount::Standing::Active;
    state.auth.resetAllowed.remove(account->name.toLower());
    // The old password's sessions end with it.
    const QString owner = account->name;
    // The comparison is case-sensitive and works because login stores the account's own spelling.
    state.auth.sessions.removeIf([&owner](const auto& session) { return session.value() == owner; });
    return FakeResponse::json(QJsonObject{{QStringLiteral("success"), true}});
}

// Also succeeds without a live session, since removing an absent key does nothing.
FakeResponse logout(const FakeRequest& request, FakeServerState& state)
{
    state.auth.sessions.remove(request.cookie(FakeAuthState::kSessionCookie));
    FakeResponse response = FakeResponse::json(QJsonObject{{QStringLiteral("success"), true}});
    // The expiry in the past makes the client drop the cookie. The path must equal the one login
    // sets, or the client would keep the original.
    response.setCookie(FakeAuthState::kSessionCookie + "=deleted; Path=/; Expires=Thu, 01 Jan 1970 00:00:00 GMT");
    return response;
}

FakeResponse authEndpoint(const FakeRequest& request, FakeServerState& state)
{
    if (request.method == "GET")
        return status(request, state);
    if (request.method != "POST")
        return FakeResponse::failure(QStringLiteral("Método não permitido."), 405);
    // A body without an "action" gives an empty string, matches no branch and ends at the 400
    // below.
    const QJsonObject body = request.json();
    const QString action = body.value(QStringLiteral("action")).toString();
    if (action == QLatin1String("login"))
        return login(request, body, state);
    if (action == QLatin1String("register"))
        return registerAccount(body, state);
    if (action == QLatin1String("check_username"))
        return checkUsername(body, state);
    if (action == QLatin1String("forgot_check"))
        return forgotCheck(body, state);
    if (action == QLatin1String("forgot_reset"))
        return forgotReset(body, state);
    if (action == QLatin1String("logout"))
        return logout(request, state);
    return FakeResponse::failure(QStringLiteral("Ação desconhecida."), 400);
}

} // namespace

// The returned pointer leads into the accounts list, so don't keep it across addAccount, which may
// move the elements.
FakeAccount* fakeSignedInAccount(const FakeRequest& request, FakeServerState& state)
{
    const QByteArray session = request.cookie(FakeAuthState::kSessionCookie);
    if (session.isEmpty() || !state.auth.sessions.contains(session))
        return nullptr;
    FakeAccount* account = state.auth.find(state.auth.sessions.value(session));
    // The standing is checked on each lookup, so an account blocked after signing in counts as
    // signed out although its session entry remains.
    if (!account || account->standing != FakeAccount::Standing::Active)
        return nullptr;
    return account;
}

void installFakeAuthEndpoints(FakeChatServer& server)
{
    server.handle(kPath, authEndpoint);
}

// Adds the accounts directly, without registerAccount's checks. addAccount does not look for
// duplicates, so call this once per state.
void seedDemoAccounts(FakeServerState& state)
{
    FakeAccount demo;
    demo.name = QStringLiteral("demo");
    demo.password = QStringLiteral("demo1234");
    demo.firstName = QStringLiteral("Demo");
    demo.lastName = QStringLiteral("Kova");
    state.auth.addAccount(demo);

    FakeAccount ana;
    ana.name = QStringLiteral("ana");
    ana.password = QStringLiteral("ana12345");
    ana.firstName = QStringLiteral("Ana");
    ana.lastName = QStringLiteral("Souza");
    state.auth.addAccount(ana);
}
