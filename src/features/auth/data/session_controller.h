#pragma once

#include "core/result/result.h"
#include "core/user/user.h"
#include "features/auth/domain/forgot_check_result.h"
#include "features/auth/domain/session_state.h"
#include "features/auth/domain/username_availability.h"

#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

#include <QCoro/QCoroTask>

#include <functional>
#include <memory>
#include <optional>

class AuthRepository;
class SecureStorageService;

/// The client's session: who is signed in, and the operations that change it.
///
/// The state starts at SessionUnknown. `restore` settles it once at start (offline too:
/// a saved user opens the session when the server cannot confirm it), `login` and
/// `logout` change it, `markExpired` follows the server's 401 replies. The other four
/// operations only forward to the repository. Every change is published at once through
/// `stateChanged`; operations are not serialised, so the reply that arrives last decides.
///
/// QML sees `state` (Unknown, Anonymous, Authenticated, Expired) and `username`.
class SessionController : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("The session controller comes from the application's provider container.")
    Q_PROPERTY(Status state READ status NOTIFY stateChanged)
    Q_PROPERTY(QString username READ currentUsername NOTIFY stateChanged)

public:
    /// The variant of the state, for QML and the router.
    enum class Status { Unknown, Anonymous, Authenticated, Expired };
    Q_ENUM(Status)

    /// The work sign-in and sign-out hand to other services. Each step reaches its service
    /// when it runs (they are built on first use, the cookie jar only once start-up has
    /// installed it) and may throw; the controller logs a failure and goes on.
    struct Housekeeping {
        std::function<QCoro::Task<>()> stopPlayback;     // stops audio playback
        std::function<QCoro::Task<>()> clearOfflineData; // empties the cache
        /// Deletes the server's cookies from the jar and its file; false when the file
        /// could not be rewritten.
        std::function<QCoro::Task<bool>()> deleteServerCookies;
    };

    SessionController(Housekeeping housekeeping, std::shared_ptr<AuthRepository> repository,
                      std::shared_ptr<SecureStorageService> storage, QObject* parent = nullptr);
    ~SessionController() override;

    const SessionState& state() const { return m_state; }
    Status status() const;
    /// The signed-in user's name; "" unless the state is SessionAuthenticated.
    QString currentUsername() const;

    /// Asks the server whose session this is. Confirmed: authenticated and the user is
    /// saved. Nobody signed in, or refused (401): anonymous and the saved user deleted.
    /// Any other failure: the saved user, when there is one, opens the session.
    QCoro::Task<> restore();

    /// Signs in. On success: the cache is emptied first when the user differs from the
    /// last one signed in on this device, then "last_username" and the saved user are
    /// written and the state becomes authenticated. A failure leaves the state as it was.
    QCoro::Task<Result<User>> login(QString name, QString password);

    QCoro::Task<Result<QString>> registerUser(QString firstName, QString lastName, QString name, QString password,
                                              QString passwordConfirm);
    QCoro::Task<Result<UsernameAvailability>> checkUsername(QString name);
    QCoro::Task<Result<ForgotCheckResult>> forgotCheck(QString name);
    QCoro::Task<Result<void>> forgotReset(QString name, QString newPassword);

    /// Signs out, in this order: stops audio playback, empties the cache, deletes the saved
    /// user, tells the server, deletes the server's cookies from the jar and its file, and
    /// only then becomes anonymous. No failure along the way stops it.
    QCoro::Task<> logout();

    /// The server refused the session: expired at once, and the saved user is deleted in
    /// the background. The cache stays (the same user may sign in again).
    void markExpired();

signals:
    void stateChanged();

private:
    void setState(SessionState state);
    /// Writes (or deletes) the saved user; a failure of the store is logged.
    static QCoro::Task<> _lembrar(std::shared_ptr<SecureStorageService> storage, std::optional<User> user);
    /// The saved user; a failure of the store is logged and reads as none.
    static QCoro::Task<std::optional<User>> _sessaoGuardada(std::shared_ptr<SecureStorageService> storage);
    /// Empties the cache when `name` is not the user signed in last on this device.
    static QCoro::Task<bool> forgetOtherUsersData(std::function<QCoro::Task<>()> clearOfflineData,
                                                  std::shared_ptr<SecureStorageService> storage, QString name);
    QCoro::Task<> deleteServerCookies();

    Housekeeping m_housekeeping;
    std::shared_ptr<AuthRepository> m_repository;
    std::shared_ptr<SecureStorageService> m_storage;
    SessionState m_state;
};
