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

QString SessionController::dataUsername() const { return m_ending ? QString(QLatin1String("")) : currentUsername(); }

void SessionController::setState(SessionState state)
{
    if (state == m_state)
        return;
    // Before anyone hears of the change, so whatever it sets off is sent in the new session.
    beginGeneration();
    m_state = std::move(state);
    emit stateChanged();
    announceDataUsername();
}

void SessionController::setEnding(bool ending)
{
    if (ending && !m_ending)
        beginGeneration(); // the replies of the ending session no longer act on the state
    m_ending = ending;
    announceDataUsername();
}

void SessionController::beginGeneration()
{
    try {
        if (m_housekeeping.beginGeneration)
            m_housekeeping.beginGeneration();
    } catch (...) {
        appLog().w(QStringLiteral("session: starting a new session generation failed"), std::current_exception());
    }
}

void SessionController::announceDataUsername()
{
    const QString name = dataUsername();
    if (name == m_announcedDataUsername)
        return;
    m_announcedDataUsername = name;
    emit dataUsernameChanged();
}

void SessionController::stopUserSources()
{
    // The per-user services follow the data name and are disposed with it; the ones that
    // outlive a session stop here.
    announceDataUsername();
    try {
        if (m_housekeeping.stopSources)
            m_housekeeping.stopSources();
    } catch (...) {
        appLog().w(QStringLiteral("session: stopping the data sources failed"), std::current_exception());
    }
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

QCoro::Task<std::optional<User>> SessionController::usableRestoredUser(std::shared_ptr<SecureStorageService> storage,
                                                                         User user)
{
    if (!user.name.trimmed().isEmpty())
        co_return user;
    // The server says someone is signed in without saying who: only the name this device
    // signed in with last can stand for it.
    std::optional<QString> last;
    try {
        auto reading = storage->getLastUsername();
        last = co_await reading;
    } catch (...) {
        appLog().w(QStringLiteral("session: leitura local falhou"), std::current_exception());
    }
    if (!last || last->trimmed().isEmpty())
        co_return std::nullopt;
    user.name = *last;
    co_return user;
}

QCoro::Task<> SessionController::restore()
{
    const QPointer<SessionController> self(this);
    const std::shared_ptr<AuthRepository> repository = m_repository;
    const std::shared_ptr<SecureStorageService> storage = m_storage;
    const Housekeeping housekeeping = m_housekeeping;
    const QString refusedLog = QStringLiteral("session.restore: the cache of another user could not be emptied");

    auto asking = repository->restore();
    const Result<std::optional<User>> result = co_await asking;
    if (!self)
        co_return;
    if (result.isOk()) {
        std::optional<User> user = result.value();
        if (user) {
            auto naming = usableRestoredUser(storage, *user);
            user = co_await naming;
            if (!self)
                co_return;
        }
        if (user) {
            auto adopting = adoptCache(self, housekeeping, storage, user->name, refusedLog);
            const bool adopted = co_await adopting;
            if (!self)
                co_return;
            if (!adopted) {
                setState(SessionAnonymous{});
                co_return;
            }
            setState(SessionAuthenticated{*user});
        } else {
            setState(SessionAnonymous{});
        }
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
    if (!stored) {
        setState(SessionAnonymous{});
        co_return;
    }
    auto adopting = adoptCache(self, housekeeping, storage, stored->name, refusedLog);
    const bool adopted = co_await adopting;
    if (!self)
        co_return;
    if (!adopted) {
        setState(SessionAnonymous{});
        co_return;
    }
    setState(SessionAuthenticated{*stored});
    appLog().i(QStringLiteral("[auth] sem confirmação do servidor — abrindo com a sessão local"));
}

QCoro::Task<bool> SessionController::adoptCache(QPointer<SessionController> self, Housekeeping housekeeping,
                                                std::shared_ptr<SecureStorageService> storage, QString name,
                                                QString failureLog)
{
    // Another user must not see the cache, nor have the outbox post its queued messages
    // under their name. The cache's own record of its owner decides; a cache without one
    // (filled before owners were recorded) belongs to the user signed in last.
    std::optional<QString> owner;
    try {
        auto reading = housekeeping.cacheOwner();
        owner = co_await reading;
    } catch (...) {
        appLog().w(QStringLiteral("session: the cache owner could not be read"), std::current_exception());
    }
    bool sameUser = false;
    if (owner) {
        sameUser = owner->compare(name, Qt::CaseInsensitive) == 0;
    } else {
        try {
            auto reading = storage->getLastUsername();
            const std::optional<QString> last = co_await reading;
            sameUser = !last || last->compare(name, Qt::CaseInsensitive) == 0;
        } catch (...) {
            appLog().w(QStringLiteral("session: leitura local falhou"), std::current_exception());
        }
    }
    // The reads above may end after the program has let the session go (it is closing):
    // the services the cache is opened through went with it.
    if (!self)
        co_return false;
    try {
        auto opening = housekeeping.openCache(name, !sameUser);
        co_await opening;
        co_return true;
    } catch (...) {
        if (!sameUser) {
            appLog().w(failureLog, std::current_exception());
            co_return false;
        }
        // The user's own data stays; the cache will not hold much of this session.
        appLog().w(QStringLiteral("session: the cache could not record its owner"), std::current_exception());
    }
    co_return true;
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

    auto adopting = adoptCache(self, m_housekeeping, storage, user.name, QStringLiteral("login: clearOfflineData failed"));
    const bool adopted = co_await adopting;
    if (!self)
        co_return result;
    if (!adopted)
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
    if (self) {
        m_ending = false;
        setState(SessionAuthenticated{user});
        announceDataUsername();
    }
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
    const Housekeeping housekeeping = m_housekeeping;

    // Nothing may write the user's data back once the cache is cleared: the sources stop
    // first, and the cache refuses writes from then until the next sign-in.
    setEnding(true);
    stopUserSources();

    try {
        auto stopping = housekeeping.stopPlayback();
        co_await stopping;
    } catch (...) {
        appLog().w(QStringLiteral("logout: parar áudio falhou"), std::current_exception());
    }
    if (!self)
        co_return;

    try {
        auto clearing = housekeeping.closeCache(false);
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
    setEnding(false);
}

void SessionController::markExpired()
{
    const bool wasSignedIn = m_state.is<SessionAuthenticated>();
    setState(SessionExpired{});
    if (wasSignedIn) {
        stopUserSources();
        // The unsent messages stay for the same user's return; a sign-in by anyone else
        // empties the cache before it opens.
        const std::function<QCoro::Task<>(bool)> closeCache = m_housekeeping.closeCache;
        detached([closeCache] { return closeCache(true); }, QStringLiteral("session: clearing the expired session's data"));
    }
    // Not awaited: the state must change now; the task finishes on its own.
    detached(_lembrar(m_storage, std::nullopt), QStringLiteral("session: esquecer o usuário"));
}
