#pragma once

#include "core/result/result.h"
#include "core/user/user.h"
#include "features/auth/data/auth_api.h"
#include "features/auth/domain/forgot_check_result.h"
#include "features/auth/domain/username_availability.h"

#include <QJsonObject>
#include <QString>

#include <QCoro/QCoroTask>

#include <memory>
#include <optional>

// The sign-in side of the server as results: every operation answers a Result with a
// Portuguese text for the user and never throws.
//
// - A refusal in the reply ("success" not true) gives Err with the server's own "error"
//   text, shown as it comes, and no cause.
// - A failure of the server or the network (an AppException from AuthApi) gives Err with
//   that exception's message; for sign-in and the reset check the cause is the AuthError
//   read from the message, elsewhere the exception itself.
// - Anything else is a fault of this client or of the reply's shape: it is logged as an
//   error and gives Err with a fixed text and the exception as cause.
class AuthRepository {
public:
    explicit AuthRepository(std::shared_ptr<AuthApi> api);

    /// The user the server's session belongs to, or none when nobody is signed in.
    QCoro::Task<Result<std::optional<User>>> restore();
    /// The signed-in user. When the server confirms but names no user, the user is the
    /// name that was submitted.
    QCoro::Task<Result<User>> login(QString name, QString password);
    /// The registered user name.
    QCoro::Task<Result<QString>> registerUser(QString firstName, QString lastName, QString name, QString password,
                                              QString passwordConfirm);
    QCoro::Task<Result<UsernameAvailability>> checkUsername(QString name);
    QCoro::Task<Result<ForgotCheckResult>> forgotCheck(QString name);
    /// Ok whenever the server answered with a JSON object, whatever it said.
    QCoro::Task<Result<void>> forgotReset(QString name, QString newPassword);
    /// Ok whenever the server answered with a JSON object, whatever it said.
    QCoro::Task<Result<void>> logout();

    /// The user of a status or sign-in reply: "user" (absent or null: empty),
    /// "painelIntegracao" (only JSON true), "painelIntegracaoUrl". A "user" or
    /// "painelIntegracaoUrl" of another JSON type throws UserDecodeError.
    static User userFromPayload(const QJsonObject& payload);

private:
    std::shared_ptr<AuthApi> m_api;
};
