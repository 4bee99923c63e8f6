#include "features/auth/data/session_controller.h"

#include "core/async/detached.h"
#include "core/errors/app_exception.h"
#include "core/logger/app_logger.h"
#include "data/storage/secure_storage_service.h"
#include "features/auth/data/auth_repository.h"

#include <QPointer>

SessionController::SessionController(Housekeeping housekeeping, std::shared_ptr<AuthRepository> repository,
                                     std::shared_ptr<SecureStorageService> storage, QObject* parent)
    : QObject(parent)
    , m_housekeeping(std::move(housekeeping))
    , m_repository(std::move(repository))
    , m_storage(std::move(storage))
{
}

SessionController::~SessionController() = default;

SessionController::Status SessionController::status() const
{
    if (m_state.is<SessionAnonymous>())
        return Status::Anonymous;
    if (m_state.is<SessionAuthenticated>())
        return Status::Authenticated;
    if (m_state.is<SessionExpired>())
        return Status::Expired;
    return Status::Unknown;
}

QString SessionController::currentUsername() const
{
    const User* user = m_state.user();
    return user ? user->name : QString(QLatin1String(""));
}

void SessionController::setState(SessionState state)
{
    if (state == m_state)
        return;
    m_state = std::move(state);
    emit stateChanged();
}

QCoro::Task<> SessionController::_lembrar(std::shared_ptr<SecureStorageService> storage, std::optional<User> user)
{
    try {
        auto pending = storage->setSessionUser(std::move(user));
        co_await pending;
    } catch (...) {
        appLog().w(QStringLiteral("session: gravação local falhou"), std::current_exception());
    }
}

QCoro::Task<std::optional<User>> SessionController::_sessaoGuardada(std::shared_ptr<SecureStorageService> storage)
{
    try {
        auto pending = storage->getSessionUser();
        co_return co_await pending;
    } catch (...) {
        appLog().w(QStringLiteral("session: leitura local falhou"), std::current_exception());
    }
    co_return std::nullopt;
}

QCoro::Task<> SessionController::restore()
{
    const QPointer<SessionController> self(this);
    const std::shared_ptr<AuthRepository> repository = m_repository;
    const std::shared_ptr<SecureStorageService> storage = m_storage;

    auto asking = repository->restore();
    const Result<std::optional<User>> result = co_await asking;
    if (!self)
        co_return;
    if (result.isOk()) {
        const std::optional<User> user = result.value();
        if (user)
            setState(SessionAuthenticated{*user});
        else
            setState(SessionAnonymous{});
        auto remembering = _lembrar(storage, user);
        co_await remembering;
        co_return;
    }

    appLog().w(QStringLiteral("session.restore error: ") + result.error());
    if (result.cause().holds<UnauthorizedException>()) {
        setState(SessionAnonymous{});
        auto forgetting = _lembrar(storage, std::nullopt);
        co_await forgetting;
        co_return;
    }
    // No answer the client can trust (offline, a time-out, a server failure): the saved
    // user opens the session, and a later 401 ends it through markExpired.
    auto reading = _sessaoGuardada(storage);
    const std::optional<User> stored = co_await reading;
    if (!self)
        co_return;
    if (stored) {
        setState(SessionAuthenticated{*stored});
        appLog().i(QStringLiteral("[auth] sem confirmação do servidor — abrindo com a sessão local"));
    } else {
        setState(SessionAnonymous{});
    }
}

QCoro::Task<bool> SessionController::forgetOtherUsersData(std::function<QCoro::Task<>()> clearOfflineData,
                                                          std::shared_ptr<SecureStorageService> storage, QString name)
{
    // An expired session keeps the cache for the same user's return; anyone else must not
    // see it, nor have the outbox post its queued messages under their name.
    bool sameUser = false;
    try {
        auto reading = storage->getLastUsername();
        const std::optional<QString> last = co_await reading;
        sameUser = !last || last->compare(name, Qt::CaseInsensitive) == 0;
    } catch (...) {
        appLog().w(QStringLiteral("session: leitura local falhou"), std::current_exception());
    }
    if (sameUser)
        co_return true;
    try {
        auto clearing = clearOfflineData();
        co_await clearing;
        co_return true;
    } catch (...) {
        appLog().w(QStringLiteral("login: clearOfflineData failed"), std::current_exception());
    }
    co_return false;
}

QCoro::Task<Result<User>> SessionController::login(QString name, QString password)
{
    const QPointer<SessionController> self(this);
    const std::shared_ptr<AuthRepository> repository = m_repository;
    const std::shared_ptr<SecureStorageService> storage = m_storage;

    auto signingIn = repository->login(name, password);
    const Result<User> result = co_await signingIn;
    if (!self || result.isErr())
        co_return result;
    const User user = result.value();

    auto forgetting = forgetOtherUsersData(m_housekeeping.clearOfflineData, storage, user.name);
    const bool forgotten = co_await forgetting;
    if (!self)
        co_return result;
    if (!forgotten)
        co_return Err(QStringLiteral("Falha inesperada ao entrar."));

    try {
        auto writing = storage->setLastUsername(user.name);
        co_await writing;
    } catch (...) {
        // Only the pre-filled name of the next sign-in form is lost.
        appLog().w(QStringLiteral("session: gravação local falhou"), std::current_exception());
    }
    auto remembering = _lembrar(storage, user);
    co_await remembering;
    if (self)
        setState(SessionAuthenticated{user});
    co_return result;
}

QCoro::Task<Result<QString>> SessionController::registerUser(QString firstName, QString lastName, QString name,
                                                             QString password, QString passwordConfirm)
{
    const std::shared_ptr<AuthRepository> repository = m_repository;
    auto pending = repository->registerUser(firstName, lastName, name, password, passwordConfirm);
    co_return co_await pending;
}

QCoro::Task<Result<UsernameAvailability>> SessionController::checkUsername(QString name)
{
    const std::shared_ptr<AuthRepository> repository = m_repository;
    auto pending = repository->checkUsername(name);
    co_return co_await pending;
}

QCoro::Task<Result<ForgotCheckResult>> SessionController::forgotCheck(QString name)
{
    const std::shared_ptr<AuthRepository> repository = m_repository;
    auto pending = repository->forgotCheck(name);
    co_return co_await pending;
}

QCoro::Task<Result<void>> SessionController::forgotReset(QString name, QString newPassword)
{
    const std::shared_ptr<AuthRepository> repository = m_repository;
    auto pending = repository->forgotReset(name, newPassword);
    co_return co_await pending;
}

QCoro::Task<> SessionController::deleteServerCookies()
{
    // The logout request may never have reached the server (offline): the session cookie
    // must not survive on disk, or the next start would restore the session.
    try {
        auto deleting = m_housekeeping.deleteServerCookies();
        const bool deleted = co_await deleting;
        if (!deleted)
            appLog().w(QStringLiteral("logout: the session cookies could not be removed from disk"));
    } catch (...) {
        appLog().w(QStringLiteral("logout: the session cookies could not be removed"), std::current_exception());
    }
}

QCoro::Task<> SessionController::logout()
{
    const QPointer<SessionController> self(this);
    const std::shared_ptr<AuthRepository> repository = m_repository;
    const std::shared_ptr<SecureStorageService> storage = m_storage;

    try {
        auto stopping = m_housekeeping.stopPlayback();
        co_await stopping;
    } catch (...) {
        appLog().w(QStringLiteral("logout: parar áudio falhou"), std::current_exception());
    }
    if (!self)
        co_return;

    try {
        auto clearing = m_housekeeping.clearOfflineData();
        co_await clearing;
    } catch (...) {
        appLog().w(QStringLiteral("logout: clearOfflineData failed"), std::current_exception());
    }
    if (!self)
        co_return;

    auto forgetting = _lembrar(storage, std::nullopt);
    co_await forgetting;
    if (!self)
        co_return;

    auto signingOut = repository->logout(); // a failure is logged there and changes nothing here
    co_await signingOut;
    if (!self)
        co_return;

    auto deletingCookies = deleteServerCookies();
    co_await deletingCookies;
    if (!self)
        co_return;
    setState(SessionAnonymous{});
}

void SessionController::markExpired()
{
    setState(SessionExpired{});
    // Not awaited: the state must change now; the task finishes on its own.
    detached(_lembrar(m_storage, std::nullopt), QStringLiteral("session: esquecer o usuário"));
}
