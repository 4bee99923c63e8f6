#pragma once

#include "data/session/session_phase.h"

#include <QObject>
#include <QString>

#include <memory>
#include <optional>

class PushRegisterService;
class PushTokenSource;
class SessionWatch;

/// Keeps the push registration in step with the session: a known token is registered
/// whenever the user is signed in (and at once when a new token arrives while signed in),
/// and revoked whenever the session ends or expires.
class PushRegisterController : public QObject {
    Q_OBJECT
public:
    PushRegisterController(std::shared_ptr<PushRegisterService> service, std::shared_ptr<SessionWatch> session,
                           std::shared_ptr<PushTokenSource> tokens, QObject* parent = nullptr);

    /// Starts following the session and the token, each read at once. Only the first call
    /// does anything.
    void start();

private:
    void onSession();
    void onToken();

    std::shared_ptr<PushRegisterService> m_service;
    std::shared_ptr<SessionWatch> m_session;
    std::shared_ptr<PushTokenSource> m_tokens;
    SessionPhase m_lastPhase = SessionPhase::Unknown;
    std::optional<QString> m_lastToken;
    bool m_started = false;
};
