/*
 * Declares the implementation of AuthActions that hands each call to a shared service and keeps no
 * session state of its own.
 */
#pragma once

#include "features/auth/domain/auth_actions.h"

#include <memory>

class SecureStorageService;
class SessionController;

/// The sign-in screens' operations over the session controller and the settings store.
class SessionAuthActions final : public AuthActions {
public:
    SessionAuthActions(std::shared_ptr<SessionController> session, std::shared_ptr<SecureStorageService> storage);

    QCoro::Task<Result<void>> login(QString username, QString password) override;
    QCoro::Task<Result<QString>> registerAccount(QString firstName, QString lastName, QString username,
                                                 QString password, QString confirmation) override;
    // Test the Result before its value: a failed check carries no answer about the name.
    QCoro::Task<Result<bool>> checkUsername(QString username) override;
    QCoro::Task<Result<void>> forgotCheck(QString username) override;
    QCoro::Task<Result<void>> forgotReset(QString username, QString newPassword) override;
    QCoro::Task<std::optional<QString>> lastUsername() override;

private:
    // Shared ownership lets each running operation hold its own copy, so a call can finish after
    // this object is gone.
    std::shared_ptr<SessionController> m_session;
    std::shared_ptr<SecureStorageService> m_storage;
};
