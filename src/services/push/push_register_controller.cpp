/*
 * Joins two independent inputs, the session phase and the push token, and registers the token once
 * both allow it. Each handler stores its input in m_lastPhase or m_lastToken and checks the
 * other's stored value, so the order of arrival does not matter.
 */
#include "services/push/push_register_controller.h"

#include "data/push/push_register_service.h"
#include "data/session/session_watch.h"
#include "platform/notifications/push_token_source.h"

PushRegisterController::PushRegisterController(std::shared_ptr<PushRegisterService> service,
                                               std::shared_ptr<SessionWatch> session, std::shared_ptr<PushTokenSource> tokens,
                                               QObject* parent)
    : QObject(parent)
    , m_service(std::move(service))
    , m_session(std::move(session))
    , m_tokens(std::move(tokens))
{
}

void PushRegisterController::start()
{
    if (m_started)
        return;
    m_started = true;
    connect(m_session.get(), &SessionWatch::changed, this, &PushRegisterController::onSession);
    // Read before the token, because onToken() relies on m_lastPhase. When already signed in with
    // a token present, this call finds no stored token and the onToken() below registers it.
    onSession();
    connect(m_tokens.get(), &PushTokenSource::tokenChanged, this, &PushRegisterController::onToken);
    onToken();
}

void PushRegisterController::onSession()
{
    m_lastPhase = m_session->phase();
    switch (m_lastPhase) {
    case SessionPhase::Expired:
    case SessionPhase::Anonymous:
        m_service->revoke(); // runs on by itself
        break;
    case SessionPhase::Authenticated:
        if (m_lastToken && !m_lastToken->isEmpty())
            m_service->register_(m_lastToken);
        break;
    case SessionPhase::Unknown:
        break;
    }
}

void PushRegisterController::onToken()
{
    const std::optional<QString> token = m_tokens->token();
    // An empty answer does not erase the stored token, which the next sign-in can still use.
    if (!token || token->isEmpty())
        return;
    m_lastToken = token;
    if (m_lastPhase == SessionPhase::Authenticated)
        m_service->register_(token);
}
