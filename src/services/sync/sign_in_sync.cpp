/*
 * Turns changes of the watched session into background syncs: onSession() remembers the username
 * it has handled and queues a call to run(), which launches the sync detached.
 */
#include "services/sync/sign_in_sync.h"

#include "core/async/detached.h"
#include "data/session/session_watch.h"

#include <QPointer>

SignInSync::SignInSync(std::shared_ptr<SessionWatch> session, RunSync runSync, QObject* parent)
    : QObject(parent)
    , m_session(std::move(session))
    , m_runSync(std::move(runSync))
{
}

void SignInSync::start()
{
    if (m_following)
        return;
    m_following = true;
    connect(m_session.get(), &SessionWatch::changed, this, &SignInSync::onSession);
    // A session that was signed in before start() may emit no further change, so the current state
    // is evaluated once by hand.
    onSession();
}

void SignInSync::onSession()
{
    const QString username = m_session->username();
    if (m_session->phase() != SessionPhase::Authenticated || username.isEmpty()) {
        m_signedInAs.reset();
        return;
    }
    if (m_signedInAs && *m_signedInAs == username)
        return;
    m_signedInAs = username;
    QPointer<SignInSync> self(this);
    // A sign-out or a change of user before the next event loop turn leaves m_signedInAs different
    // from the captured name, and the queued call then starts nothing.
    QMetaObject::invokeMethod(
        this,
        [self, username] {
            if (self && self->m_signedInAs == username)
                self->run(username);
        },
        Qt::QueuedConnection);
}

void SignInSync::run(const QString& username)
{
    ++m_started;
    // Failures are logged as the shell's "offline full sync failed".
    detached([run = m_runSync, username] { return run(username); }, QStringLiteral("offline full sync"));
}
