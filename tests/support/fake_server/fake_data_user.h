#pragma once

#include "support/fake_server/fake_auth_endpoints.h"
#include "support/fake_server/fake_request.h"
#include "support/fake_server/fake_response.h"
#include "support/fake_server/fake_server_state.h"

#include <QString>

// Who a request of the contacts, groups, calls, forward, frequent-targets and push
// endpoints acts for: the account of its session cookie; without a session,
// FakeServerState::actingUser (tests that do not sign in name the user there); nobody
// when that is empty.
inline QString actingUserOf(const FakeRequest& request, FakeServerState& state)
{
    if (const FakeAccount* account = fakeSignedInAccount(request, state))
        return account->name;
    return state.actingUser;
}

/// A user the server knows: one of `users`, or an account.
inline bool fakeUserExists(FakeServerState& state, const QString& name)
{
    return state.users.contains(name) || state.auth.find(name) != nullptr;
}

/// Every user the server knows by name, sorted.
inline QStringList fakeUserNames(const FakeServerState& state)
{
    QStringList names = state.users.keys();
    for (const FakeAccount& account : state.auth.accounts)
        if (!names.contains(account.name))
            names << account.name;
    names.sort();
    return names;
}

/// A user's public profile: {"display_name", "avatar", "about"} as far as known; an
/// account without a profile shows its first and last names.
inline QJsonObject fakeProfileOf(FakeServerState& state, const QString& name)
{
    if (state.users.contains(name))
        return state.users.value(name);
    if (const FakeAccount* account = state.auth.find(name))
        return QJsonObject{{QStringLiteral("display_name"), (account->firstName + u' ' + account->lastName).trimmed()}};
    return {};
}

/// The reply to a request without a signed-in user.
inline FakeResponse notSignedIn()
{
    return FakeResponse::json(QJsonObject{{QStringLiteral("error"), QStringLiteral("Não autenticado.")}}, 401);
}

/// A refusal with the server's text.
inline FakeResponse refusal(int status, const QString& error)
{
    return FakeResponse::json(QJsonObject{{QStringLiteral("error"), error}}, status);
}

inline FakeResponse success(QJsonObject extra = {})
{
    extra.insert(QStringLiteral("success"), true);
    return FakeResponse::json(extra);
}
