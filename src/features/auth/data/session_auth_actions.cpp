/*
 * Adapts the session controller's coroutines to the narrower results the sign-in screens expect.
 * Calls go to the controller, except the last user name, which is read straight from the store.
 * Where the result types differ, the value is reduced and the error text and cause are carried
 * over unchanged.
 */
#include "features/auth/data/session_auth_actions.h"

#include "data/storage/secure_storage_service.h"
#include "features/auth/data/session_controller.h"

SessionAuthActions::SessionAuthActions(std::shared_ptr<SessionController> session,
                                       std::shared_ptr<SecureStorageService> storage)
    : m_session(std::move(session))
    , m_storage(std::move(storage))
{
}

QCoro::Task<Result<void>> SessionAuthActions::login(QString username, QString password)
{
    // This copy lives in the coroutine frame, so the controller survives the await even if this
    // object is destroyed meanwhile; nothing after the await may touch a member.
    auto session = m_session;
    auto pending = session->login(std::move(username), std::move(password));
    const Result<User> result = co_await pending;
    if (result.isErr())
        co_return Err(result.error(), result.cause());
    // The user is dropped here because the controller publishes it through its own state.
    co_return Ok();
}

QCoro::Task<Result<QString>> SessionAuthActions::registerAccount(QString firstName, QString lastName, QString username,
                                                                 QString password, QString confirmation)
{
    auto session = m_session;
    auto pending = session->registerUser(std::move(firstName), std::move(lastName), std::move(username),
                                         std::move(password), std::move(confirmation));
    co_return co_await pending;
}

QCoro::Task<Result<bool>> SessionAuthActions::checkUsername(QString username)
{
    auto session = m_session;
    auto pending = session->checkUsername(std::move(username));
    const Result<UsernameAvailability> result = co_await pending;
    if (result.isErr())
        co_return Err(result.error(), result.cause());
    // Ok(false) means the check worked and the name is not available; a check that failed is an
    // Err.
    co_return Ok(result.value().available);
}

QCoro::Task<Result<void>> SessionAuthActions::forgotCheck(QString username)
{
    auto session = m_session;
    auto pending = session->forgotCheck(std::move(username));
    const Result<ForgotCheckResult> result = co_await pending;
    if (result.isErr())
        co_return Err(result.error(), result.cause());
    // The details of the check are discarded, so callers learn only that it succeeded.
    co_return Ok();
}

QCoro::Task<Result<void>> SessionAuthActions::forgotReset(QString username, QString newPassword)
{
    auto session = m_session;
    auto pending = session->forgotReset(std::move(username), std::move(newPassword));
    co_return co_await pending;
}

QCoro::Task<std::optional<QString>> SessionAuthActions::lastUsername()
{
    auto storage = m_storage;
    auto pending = storage->getLastUsername();
    co_return co_await pending;
}
