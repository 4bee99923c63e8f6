#pragma once

#include <QObject>
#include <QString>

#include <QCoro/QCoroTask>

#include <functional>
#include <memory>
#include <optional>

class SessionWatch;

/// Fills the cache after a sign-in: when the session becomes signed in (restored at start
/// or by the sign-in form), one full sync runs in the background; nothing waits for it.
/// It runs once per signed-in session: again only after the session has ended (sign-out or
/// expiry) and a user has signed in anew. The live connection's later catch-up keeps its
/// own rules.
///
/// The run starts on the next turn of the event loop, once every service that follows the
/// session has been rebuilt for the new user.
class SignInSync : public QObject {
    Q_OBJECT
public:
    /// Runs one full sync for the signed-in user named; its failure reaches the caller.
    using RunSync = std::function<QCoro::Task<>(QString username)>;

    SignInSync(std::shared_ptr<SessionWatch> session, RunSync runSync, QObject* parent = nullptr);

    /// Follows the session from now on (the current state included). Later calls do nothing.
    void start();

    /// How many syncs were started.
    int started() const { return m_started; }

private:
    void onSession();
    void run(const QString& username);

    std::shared_ptr<SessionWatch> m_session;
    RunSync m_runSync;
    bool m_following = false;
    std::optional<QString> m_signedInAs; // the signed-in session a sync was started for
    int m_started = 0;
};
