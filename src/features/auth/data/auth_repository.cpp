/*
 * Turns the exceptions and reply maps of AuthApi into Result values, so that callers handle a
 * failed sign-in operation without catching anything. Each operation awaits its API call, judges
 * the reply where there is one to judge, and maps failures in handlers ordered from the specific
 * to the catch-all. Error texts come from the server or the exception when available and from a
 * fixed Portuguese default otherwise. The only state is the shared AuthApi, so the operations
 * depend on no call order here.
 */
#include "features/auth/data/auth_repository.h"

#include "core/errors/app_exception.h"
#include "core/logger/app_logger.h"
#include "features/auth/domain/auth_error_mapping.h"

namespace {

// Absent and null both give no value, while any other kind that is not text throws: "user": 5 is a
// decoding error, not an empty name.
std::optional<QString> optionalText(const QJsonObject& payload, const QString& key)
{
    const QJsonValue value = payload.value(key);
    if (value.isUndefined() || value.isNull())
        return std::nullopt;
    if (!value.isString())
        throw UserDecodeError("\"" + key.toStdString() + "\" is not a text");
    return value.toString();
}

// Only the JSON boolean true counts; 1, "true" and a missing key are all false.
bool isTrue(const QJsonObject& payload, const QString& key)
{
    return payload.value(key) == QJsonValue(true);
}

} // namespace

AuthRepository::AuthRepository(std::shared_ptr<AuthApi> api)
    : m_api(std::move(api))
{
}

// Shared by restore and login, whose replies carry the user under the same keys. A missing "user"
// gives an empty name, which login then replaces.
User AuthRepository::userFromPayload(const QJsonObject& payload)
{
    User user;
    user.name = optionalText(payload, QStringLiteral("user")).value_or(QString(QLatin1String("")));
    user.displayName = QLatin1String("");
    user.painelIntegracao = isTrue(payload, QStringLiteral("painelIntegracao"));
    user.painelIntegracaoUrl = optionalText(payload, QStringLiteral("painelIntegracaoUrl"));
    return user;
}

// Keeps three outcomes apart: Ok with a user, Ok without one when the server says nobody is signed
// in, and Err when the check itself failed. Merging the last two would make a connection failure
// look like a sign-out.
QCoro::Task<Result<std::optional<User>>> AuthRepository::restore()
{
    try {
        auto pending = m_api->getStatus();
        const QJsonObject status = co_await pending;
        if (!isTrue(status, QStringLiteral("loggedIn")))
            co_return Ok(std::optional<User>());
        co_return Ok(std::optional<User>(userFromPayload(status)));
    } catch (const AppException& e) {
        appLog().w(QStringLiteral("auth.restore failed"), e);
        // The cause is captured inside the handler, since there is no current exception once it
        // has ended.
        co_return Err(e.message(), ErrorCause::fromCurrentException());
    } catch (...) {
        appLog().e(QStringLiteral("auth.restore unexpected"), std::current_exception());
        co_return Err(QStringLiteral("Falha ao verificar sessão."), ErrorCause::fromCurrentException());
    }
}

QCoro::Task<Result<User>> AuthRepository::login(QString name, QString password)
{
    try {
        auto pending = m_api->login(name, password);
        const QJsonObject reply = co_await pending;
        // A refusal can also arrive as an ordinary reply; it becomes an Err that carries text but
        // no AuthError cause.
        if (!isTrue(reply, QStringLiteral("success"))) {
            const QJsonValue error = reply.value(QStringLiteral("error"));
            co_return Err(error.isString() ? error.toString() : QStringLiteral("Falha ao entrar."));
        }
        User user = userFromPayload(reply);
        // A confirmation that names nobody still signed in the name that was sent; an
        // empty name would blank the saved session and every message's sender.
        if (user.name.trimmed().isEmpty())
            user.name = name;
        co_return Ok(user);
    } catch (const UnauthorizedException& e) {
        // The cause is fixed here rather than derived from the text, so a 401 means invalid
        // credentials however the server words it.
        co_return Err(e.message(), ErrorCause::ofValue(AuthError::invalidCredentials));
    } catch (const AppException& e) {
        // For other failures the message text decides the AuthError, so changing a wording in
        // AuthApi can change the cause that callers see.
        co_return Err(e.message(), ErrorCause::ofValue(AuthErrorMapping::fromBackend(e.message())));
    } catch (...) {
        appLog().e(QStringLiteral("auth.login unexpected"), std::current_exception());
        co_return Err(QStringLiteral("Falha inesperada ao entrar."), ErrorCause::fromCurrentException());
    }
}

QCoro::Task<Result<QString>> AuthRepository::registerUser(QString firstName, QString lastName, QString name,
                                                          QString password, QString passwordConfirm)
{
    try {
        auto pending = m_api->registerUser(firstName, lastName, name, password, passwordConfirm);
        const QJsonObject reply = co_await pending;
        if (!isTrue(reply, QStringLiteral("success"))) {
            const QJsonValue error = reply.value(QStringLiteral("error"));
            co_return Err(error.isString() ? error.toString() : QStringLiteral("Falha ao cadastrar."));
        }
        // The name the server reports wins over the one sent, which is used only when "user" is
        // missing or not text.
        const QJsonValue registered = reply.value(QStringLiteral("user"));
        co_return Ok(registered.isString() ? registered.toString() : name);
    } catch (const AppException& e) {
        co_return Err(e.message(), ErrorCause::fromCurrentException());
    } catch (...) {
        appLog().e(QStringLiteral("auth.register unexpected"), std::current_exception());
        co_return Err(QStringLiteral("Falha inesperada ao cadastrar."), ErrorCause::fromCurrentException());
    }
}

QCoro::Task<Result<UsernameAvailability>> AuthRepository::checkUsername(QString name)
{
    try {
        auto pending = m_api->checkUsername(name);
        const bool available = co_await pending;
        // A taken name is a successful check with a false flag; Err is left for checks that could
        // not be made.
        co_return Ok(UsernameAvailability{available, {}});
    } catch (const AppException& e) {
        co_return Err(e.message(), ErrorCause::fromCurrentException());
    } catch (...) {
        appLog().e(QStringLiteral("auth.checkUsername unexpected"), std::current_exception());
        co_return Err(QStringLiteral("Falha ao verificar nome."), ErrorCause::fromCurrentException());
    }
}

QCoro::Task<Result<ForgotCheckResult>> AuthRepository::forgotCheck(QString name)
{
    try {
        auto pending = m_api->forgotCheck(name);
        const QJsonObject reply = co_await pending;
        // Both conditions are needed: "success" without the step "reset" ends in the Err below, so
        // the second step is offered only when the server asks for it.
        if (isTrue(reply, QStringLiteral("success")) && reply.value(QStringLiteral("step")) == QJsonValue(QStringLiteral("reset")))
            co_return Ok(ForgotCheckResult{ForgotCheckStep::reset});
        const QJsonValue error = reply.value(QStringLiteral("error"));
        co_return Err(error.isString() ? error.toString() : QStringLiteral("Não foi possível verificar."));
    } catch (const AppException& e) {
        // As in login, the cause is derived from the message text; the catch-all below keeps the
        // exception itself instead.
        co_return Err(e.message(), ErrorCause::ofValue(AuthErrorMapping::fromBackend(e.message())));
    } catch (...) {
        appLog().e(QStringLiteral("auth.forgotCheck unexpected"), std::current_exception());
        co_return Err(QStringLiteral("Falha inesperada."), ErrorCause::fromCurrentException());
    }
}

QCoro::Task<Result<void>> AuthRepository::forgotReset(QString name, QString newPassword)
{
    try {
        auto pending = m_api->forgotReset(name, newPassword);
        // There is nothing to judge here: AuthApi::forgotReset throws when the reply reports no
        // success, so passing this line means the change was confirmed.
        co_await pending;
        co_return Ok();
    } catch (const AppException& e) {
        co_return Err(e.message(), ErrorCause::fromCurrentException());
    } catch (...) {
        appLog().e(QStringLiteral("auth.forgotReset unexpected"), std::current_exception());
        co_return Err(QStringLiteral("Falha inesperada."), ErrorCause::fromCurrentException());
    }
}

// Clears nothing locally. Ok means only that the server answered with a JSON object, whatever its
// fields say, and a failure comes back as Err for the caller to weigh.
QCoro::Task<Result<void>> AuthRepository::logout()
{
    try {
        auto pending = m_api->logout();
        co_await pending;
        co_return Ok();
    } catch (const AppException& e) {
        // Failures of the application's own kinds are logged as warnings, while whatever reaches
        // the catch-all is logged as an error.
        appLog().w(QStringLiteral("auth.logout failed"), e);
        co_return Err(e.message(), ErrorCause::fromCurrentException());
    } catch (...) {
        appLog().e(QStringLiteral("auth.logout unexpected"), std::current_exception());
        co_return Err(QStringLiteral("Falha ao sair."), ErrorCause::fromCurrentException());
    }
}
