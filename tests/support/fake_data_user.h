#pragma once

#include "support/fake_request.h"
#include "support/fake_response.h"
#include "support/fake_server_state.h"

#include <QString>

#include <optional>

// The user a request of the contacts, groups, calls, forward, frequent-targets and push
// endpoints acts for. Until the fake's sessions decide it, every request acts for
// FakeServerState::actingUser.
inline QString actingUserOf(const FakeRequest&, const FakeServerState& state)
{
    return state.actingUser;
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
