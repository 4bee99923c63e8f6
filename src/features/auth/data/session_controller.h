#pragma once

#include "core/result/result.h"
#include "core/user/user.h"
#include "features/auth/domain/forgot_check_result.h"
#include "features/auth/domain/session_state.h"
#include "features/auth/domain/username_availability.h"

#include <QObject>
#include <QPointer>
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
        std::function<QCoro::Task<>()> stopPlayback; // stops audio playback
        /// Stops what writes the signed-in user's data into the cache (the live
        /// connection, the full sync); synchronous.
        std::function<void()> stopSources;
        /// The user the cache was filled for; none when the cache does not know.
        std::function<QCoro::Task<std::optional<QString>>()> cacheOwner;
        /// Hands the cache to a user: empties it (and the offline media) first when asked,
        /// then records the owner and allows writes again.
        std::function<QCoro::Task<>(QString owner, bool clearFirst)> openCache;
        /// Ends the session's data: empties the cache (keeping the messages never sent
        /// when asked; otherwise the offline media go too) and refuses writes until the
        /// next sign-in.
        std::function<QCoro::Task<>(bool keepUnsent)> closeCache;
        /// Deletes the server's cookies from the jar and its file; false when the file
        /// could not be rewritten.
        std::function<QCoro::Task<bool>()> deleteServerCookies;
        /// A session begins or ends: what is sent from now on belongs to the next session
        /// generation, and a 401 answering an earlier one ends nothing. Synchronous.
        std::function<void()> beginGeneration;
    };

    SessionController(Housekeeping housekeeping, std::shared_ptr<AuthRepository> repository,
                      std::shared_ptr<SecureStorageService> storage, QObject* parent = nullptr);
    ~SessionController() override;

    const SessionState& state() const { return m_state; }
    Status status() const;
    /// The signed-in user's name; "" unless the state is SessionAuthenticated.
    QString currentUsername() const;
    /// The user whose data may be written now: the signed-in user's name, and "" as soon
    /// as a sign-out begins (the state changes only at its end) or in any other state.
    QString dataUsername() const;
    /// A sign-out has begun and not finished.
    bool isEnding() const { return m_ending; }

    /// Asks the server whose session this is. Confirmed: authenticated and the user is
    /// saved (a confirmation without a usable name takes "last_username", or is read as
    /// nobody signed in when there is none). Nobody signed in, or refused (401): anonymous
    /// and the saved user deleted. Any other failure: the saved user, when there is one,
    /// opens the session. Before a user is signed in the cache is handed to them (see login).
    QCoro::Task<> restore();

    /// Signs in. On success: the cache is emptied first when it belongs to another user
    /// (its recorded owner; without one, the last user signed in on this device), then
    /// "last_username" and the saved user are written and the state becomes authenticated.
    /// A failure leaves the state as it was.
    QCoro::Task<Result<User>> login(QString name, QString password);

    QCoro::Task<Result<QString>> registerUser(QString firstName, QString lastName, QString name, QString password,
                                              QString passwordConfirm);
    QCoro::Task<Result<UsernameAvailability>> checkUsername(QString name);
    QCoro::Task<Result<ForgotCheckResult>> forgotCheck(QString name);
    QCoro::Task<Result<void>> forgotReset(QString name, QString newPassword);

    /// Signs out, in this order: stops what writes the user's data (the user's data name
    /// becomes "", the live connection closes, the full sync stops), stops audio playback,
    /// empties the cache, deletes the saved user, tells the server, deletes the server's
    /// cookies from the jar and its file, and only then becomes anonymous. No failure
    /// along the way stops it.
    QCoro::Task<> logout();

    /// The server refused the session: expired at once, what writes the user's data stops,
    /// and in the background the cache is emptied of everything but the messages never
    /// sent (they wait for the same user's return) and the saved user is deleted.
    void markExpired();

signals:
    void stateChanged();
    /// `dataUsername` changed.
    void dataUsernameChanged();

private:
    void setState(SessionState state);
    /// Writes (or deletes) the saved user; a failure of the store is logged.
    static QCoro::Task<> _lembrar(std::shared_ptr<SecureStorageService> storage, std::optional<User> user);
    /// The saved user; a failure of the store is logged and reads as none.
    static QCoro::Task<std::optional<User>> _sessaoGuardada(std::shared_ptr<SecureStorageService> storage);
    /// Hands the cache to `name`, emptied first when it holds another user's data; false
    /// when it had to be emptied and could not be, or when `self` is gone before the cache
    /// is opened (the housekeeping's services go with the controller).
    static QCoro::Task<bool> adoptCache(QPointer<SessionController> self, Housekeeping housekeeping,
                                        std::shared_ptr<SecureStorageService> storage, QString name,
                                        QString failureLog);
    /// The user to sign in for a confirmed restore: the reply's, or "last_username" when the
    /// reply carried no usable name; none when neither has one.
    static QCoro::Task<std::optional<User>> usableRestoredUser(std::shared_ptr<SecureStorageService> storage, User user);
    /// Stops the sources of the user's data (the data name first, then the services).
    void stopUserSources();
    void setEnding(bool ending);
    void beginGeneration();
    void announceDataUsername();
    QCoro::Task<> deleteServerCookies();

    Housekeeping m_housekeeping;
    std::shared_ptr<AuthRepository> m_repository;
    std::shared_ptr<SecureStorageService> m_storage;
    SessionState m_state;
    bool m_ending = false;
    QString m_announcedDataUsername;
};
