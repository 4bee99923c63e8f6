#pragma once

#include "features/auth/domain/auth_actions.h"

/// The sign-in operations of a program that has no session to sign in to: every
/// operation fails with its "unexpected failure" text and nothing is stored.
class UnavailableAuthActions final : public AuthActions {
public:
    QCoro::Task<Result<void>> login(QString, QString) override
    {
        co_return Result<void>(Err(QStringLiteral("Falha inesperada ao entrar.")));
    }
    QCoro::Task<Result<QString>> registerAccount(QString, QString, QString, QString, QString) override
    {
        co_return Result<QString>(Err(QStringLiteral("Falha inesperada ao cadastrar.")));
    }
    QCoro::Task<Result<bool>> checkUsername(QString) override
    {
        co_return Result<bool>(Err(QStringLiteral("Falha ao verificar nome.")));
    }
    QCoro::Task<Result<void>> forgotCheck(QString) override
    {
        co_return Result<void>(Err(QStringLiteral("Falha inesperada.")));
    }
    QCoro::Task<Result<void>> forgotReset(QString, QString) override
    {
        co_return Result<void>(Err(QStringLiteral("Falha inesperada.")));
    }
    QCoro::Task<std::optional<QString>> lastUsername() override { co_return std::nullopt; }
};
