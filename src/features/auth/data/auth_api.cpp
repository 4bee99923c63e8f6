/*
 * Exchanges JSON with the authentication endpoint. Each POST operation builds an ordered field
 * list and hands it to _post, while getStatus sends its own GET; both accept the reply through
 * _asMap and turn an HttpError into an application exception with _mapHttpError. Login,
 * registration and forgotCheck return the reply map without judging it, so their caller must read
 * "success" itself; checkUsername and forgotReset interpret theirs here.
 */
#include "features/auth/data/auth_api.h"

#include "features/auth/data/forgot_reset_reply.h"

#include "core/errors/app_exception.h"
#include "core/json/ordered_json.h"

#include <QStringList>

namespace {

using Fields = OrderedJsonMembers;

const QString kInvalidReply = QStringLiteral("Resposta inválida do servidor.");

// Gives an empty string when there is no reply, the reply is no object, or "error" is blank or not
// text, so _mapHttpError needs a single isEmpty() test to choose its default wording.
QString errorTextOf(const HttpError& error)
{
    if (!error.response() || !error.response()->json.isObject())
        return {};
    const QJsonValue text = error.response()->json.toObject().value(QStringLiteral("error"));
    if (!text.isString() || text.toString().trimmed().isEmpty())
        return {};
    return text.toString().trimmed();
}

} // namespace

AuthApi::AuthApi(std::shared_ptr<ApiClient> client)
    : m_client(std::move(client))
{
}

QJsonObject AuthApi::_asMap(const HttpResponse& response)
{
    // An empty object passes; a list, a plain value or no JSON throws, with the status code as the
    // detail.
    if (!response.json.isObject())
        throw ServerException(kInvalidReply, response.statusCode);
    return response.json.toObject();
}

// 1. The reply's "error" text (trimmed, not blank), when the error carries a JSON reply.
// 2. Status 401: UnauthorizedException, "Usuário ou senha incorretos." by default.
// 3. Time-outs, certificate and connection failures: NetworkException, "Falha de conexão.".
// 4. Anything else: ServerException, "Erro do servidor (<status or "sem status">)."; the
//    detail describes the HTTP error (which never holds the request body).
std::exception_ptr AuthApi::_mapHttpError(const HttpError& error)
{
    // The server's text only replaces the wording; the exception type depends on the status and
    // the error kind alone.
    const QString text = errorTextOf(error);
    // Tested before the switch, because a 401 that reached the last return would become a
    // ServerException and AuthRepository::login could not tell wrong credentials apart.
    if (error.hasResponse() && error.statusCode() == 401)
        return std::make_exception_ptr(
            UnauthorizedException(text.isEmpty() ? QStringLiteral("Usuário ou senha incorretos.") : text));
    switch (error.kind()) {
    case HttpErrorKind::ConnectionTimeout:
    case HttpErrorKind::SendTimeout:
    case HttpErrorKind::ReceiveTimeout:
    case HttpErrorKind::BadCertificate:
    case HttpErrorKind::ConnectionError:
        return std::make_exception_ptr(NetworkException(text.isEmpty() ? QStringLiteral("Falha de conexão.") : text));
    case HttpErrorKind::BadResponse:
    case HttpErrorKind::Cancelled:
    case HttpErrorKind::Other:
        break;
    }
    // With no server text, status 503 gives "Erro do servidor (503)." and an exchange without a
    // response gives "Erro do servidor (sem status).".
    const QString fallback = QStringLiteral("Erro do servidor (")
                             + (error.hasResponse() ? QString::number(error.statusCode()) : QStringLiteral("sem status"))
                             + QStringLiteral(").");
    return std::make_exception_ptr(ServerException(text.isEmpty() ? fallback : text, error.toString()));
}

QCoro::Task<QJsonObject> AuthApi::getStatus()
{
    // Set only by the handler; the successful path leaves through co_return, so the rethrow at the
    // end never meets a null pointer.
    std::exception_ptr mapped;
    try {
        auto pending = m_client->get(kPath);
        const HttpResponse reply = co_await pending;
        co_return _asMap(reply);
    } catch (const HttpError& error) {
        mapped = _mapHttpError(error);
    }
    std::rethrow_exception(mapped);
}

// Both parameters are taken by value, so the coroutine owns them while the request is pending and
// the caller's locals may go.
QCoro::Task<QJsonObject> AuthApi::_post(OrderedJsonMembers fields, RequestOptions options)
{
    std::exception_ptr mapped;
    try {
        auto pending = m_client->post(kPath, orderedJsonObject(fields), "application/json", std::move(options));
        const HttpResponse reply = co_await pending;
        co_return _asMap(reply);
    } catch (const HttpError& error) {
        mapped = _mapHttpError(error);
    }
    std::rethrow_exception(mapped);
}

QCoro::Task<QJsonObject> AuthApi::login(QString name, QString password)
{
    const Fields fields{{QStringLiteral("action"), QStringLiteral("login")},
                        {QStringLiteral("name"), name},
                        {QStringLiteral("password"), password}};
    auto pending = _post(fields);
    co_return co_await pending;
}

// All five parameters are QString, so swapped arguments would compile; the order sent also differs
// from the parameter order.
QCoro::Task<QJsonObject> AuthApi::registerUser(QString firstName, QString lastName, QString name, QString password,
                                               QString passwordConfirm)
{
    const Fields fields{{QStringLiteral("action"), QStringLiteral("register")},
                        {QStringLiteral("name"), name},
                        {QStringLiteral("password"), password},
                        {QStringLiteral("password_confirm"), passwordConfirm},
                        {QStringLiteral("first_name"), firstName},
                        {QStringLiteral("last_name"), lastName}};
    auto pending = _post(fields);
    co_return co_await pending;
}

QCoro::Task<bool> AuthApi::checkUsername(QString name)
{
    const Fields fields{{QStringLiteral("action"), QStringLiteral("check_username")}, {QStringLiteral("name"), name}};
    auto pending = _post(fields);
    const QJsonObject reply = co_await pending;
    const QJsonValue available = reply.value(QStringLiteral("available"));
    // A missing value, 1 or the text "true" counts as not available, so an unclear reply never
    // offers a name as free.
    co_return available.isBool() && available.toBool();
}

QCoro::Task<QJsonObject> AuthApi::forgotCheck(QString name)
{
    const Fields fields{{QStringLiteral("action"), QStringLiteral("forgot_check")}, {QStringLiteral("name"), name}};
    auto pending = _post(fields);
    co_return co_await pending;
}

QCoro::Task<void> AuthApi::forgotReset(QString name, QString newPassword)
{
    const Fields fields{{QStringLiteral("action"), QStringLiteral("forgot_reset")},
                        {QStringLiteral("name"), name},
                        {QStringLiteral("password"), newPassword}};
    auto pending = _post(fields);
    const QJsonObject reply = co_await pending;
    // A reply that does not report success changed no password.
    const Result<void> outcome = forgotResetOutcome(reply);
    // The outcome's text becomes the exception message, which AuthRepository::forgotReset passes
    // on as its error.
    if (outcome.isErr())
        throw ServerException(outcome.error());
}

// The reply's fields are ignored, but _post still requires a JSON object, so another kind of reply
// fails the sign-out.
QCoro::Task<void> AuthApi::logout()
{
    const Fields fields{{QStringLiteral("action"), QStringLiteral("logout")}};
    // The sign-out goes to the server whatever became of the session it ends.
    RequestOptions options;
    // Must be set before the options are moved into _post.
    options.outlivesSession = true;
    auto pending = _post(fields, std::move(options));
    co_await pending;
}
