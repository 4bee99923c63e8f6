#pragma once

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QSet>
#include <QString>

#include <optional>

// The accounts and sessions of the fake chat server's "/api/auth.php".
struct FakeAccount {
    enum class Standing {
        Active,
        Blocked,          // an administrator blocked the account
        AwaitingApproval, // registered, not yet let in by an administrator
        MustResetPassword // must choose a new password before signing in
    };

    QString name; // as registered; looked up case-insensitively
    QString password;
    QString firstName;
    QString lastName;
    Standing standing = Standing::Active;
    bool painelIntegracao = false;
    std::optional<QString> painelIntegracaoUrl;
};

struct FakeAuthState {
    /// The session cookie's name.
    static inline const QByteArray kSessionCookie = "kova_sid";

    QList<FakeAccount> accounts;
    /// Session id (the cookie's value) -> account name.
    QHash<QByteArray, QString> sessions;
    /// Accounts that passed the reset check and may now choose a new password (lower case).
    QSet<QString> resetAllowed;
    /// Accounts registered through the endpoint start in this standing.
    FakeAccount::Standing newAccountStanding = FakeAccount::Standing::Active;
    quint64 nextSession = 1;

    FakeAccount* find(const QString& name)
    {
        for (FakeAccount& account : accounts)
            if (account.name.compare(name, Qt::CaseInsensitive) == 0)
                return &account;
        return nullptr;
    }
    FakeAccount& addAccount(FakeAccount account)
    {
        accounts << std::move(account);
        return accounts.last();
    }
};
