#pragma once

#include "core/result/result.h"

#include <QCoro/QCoroTask>
#include <QString>

#include <optional>

/// What the sign-in screens ask of the session. Every call answers a Result and never
/// throws: the error text of an Err is shown to the user unchanged.
class AuthActions {
public:
    virtual ~AuthActions() = default;

    /// Signs in. On success the session becomes signed in (the route table then leaves
    /// the sign-in screens); on failure nothing changes.
    virtual QCoro::Task<Result<void>> login(QString username, QString password) = 0;

    /// Asks for a new account; answers the accepted user name. Does not sign in.
    virtual QCoro::Task<Result<QString>> registerAccount(QString firstName, QString lastName, QString username,
                                                         QString password, QString confirmation) = 0;

    /// Whether the user name is still free.
    virtual QCoro::Task<Result<bool>> checkUsername(QString username) = 0;

    /// Whether a password reset is allowed for the account.
    virtual QCoro::Task<Result<void>> forgotCheck(QString username) = 0;

    /// Sets a new password for the account that `forgotCheck` accepted.
    virtual QCoro::Task<Result<void>> forgotReset(QString username, QString newPassword) = 0;

    /// The user name of the last successful sign-in, if one was stored. May throw when
    /// the store cannot be read; the login screen then leaves its field empty.
    virtual QCoro::Task<std::optional<QString>> lastUsername() = 0;
};
