#pragma once

#include "app/incoming_call.h"
#include "app/router/router_session_state.h"
#include "core/time/clock.h"
#include "data/updater/update_manifest.h"

#include <QObject>
#include <QPointer>

#include <QCoro/QCoroTask>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>

class ProviderContainer;
class WindowController;

/// The root of the running application: what happens once after the first frame, how the
/// real-time connection and presence follow the session and the application's lifecycle,
/// how a ringing call reaches its screen, and the automatic update checks.
class AppController : public QObject {
    Q_OBJECT
public:
    static constexpr std::chrono::milliseconds kFirstUpdateCheck{4'000};
    static constexpr std::chrono::milliseconds kUpdateCheckInterval{1'800'000};
    static constexpr std::chrono::milliseconds kUpdateCheckSpacing{900'000};

    /// The session operations start-up reaches through this controller. Each may be left
    /// empty while the service behind it does not exist.
    struct SessionHooks {
        std::function<void()> restore;     // starts restoring the saved session (not awaited)
        std::function<void()> markExpired; // the server refused the session
        /// A user is signed in (restored or signed in): builds that user's session scope,
        /// whose messages engine resumes the sends an earlier run left half-done.
        std::function<void()> signedIn;
        std::function<void()> followSignIn; // starts filling the cache after each sign-in
    };
    /// The real-time channel.
    struct RealtimeHooks {
        std::function<void()> startEventRouter;
        std::function<void()> connect;
        std::function<void()> disconnect;
    };
    /// Opens the update dialog for a manifest; none while no view can show one.
    using UpdateDialog = std::function<QCoro::Task<>(UpdateManifest)>;

    AppController(ProviderContainer& container, std::shared_ptr<WindowController> window, QObject* parent = nullptr);
    ~AppController() override;

    void setSessionHooks(SessionHooks hooks) { m_session = std::move(hooks); }
    void setRealtimeHooks(RealtimeHooks hooks) { m_realtime = std::move(hooks); }
    /// Starts the push handling and its registration (not awaited).
    void setPushBootstrap(std::function<void()> bootstrap) { m_bootstrapPush = std::move(bootstrap); }
    void setUpdateDialog(UpdateDialog dialog) { m_updateDialog = std::move(dialog); }

    /// The work of the first frame: runs once; later calls return at once.
    void onFirstFrame();

    /// Every new session state: signed in connects, switches presence on and, once the
    /// current turn of the event loop has ended, starts the user's messaging (`signedIn`);
    /// signed out or expired disconnects and switches it off; unknown changes nothing.
    void onSessionStateChanged(RouterSessionState state);
    RouterSessionState sessionState() const { return m_sessionState; }

    /// Presence is on while the application is active or inactive and a user is signed in.
    void onApplicationStateChanged(Qt::ApplicationState state);

    /// A ringing call: brings the window forward and opens "/call/incoming/<id>", once per call.
    void onIncomingCall(const IncomingCall& call);
    /// The call ended, or was answered or declined on another device.
    void onCallEnded(qint64 callId);
    std::optional<qint64> ringingCallId() const { return m_ringingCallId; }

    /// One automatic update check (normally run by the timers).
    QCoro::Task<> runAutoUpdateCheck();
    std::optional<QString> lastPromptedVersion() const { return m_lastPromptedVersion; }

private:
    void atualizarHeartbeatPresenca(bool active);
    void startSignedInWork();
    void scheduleUpdateChecks();

    ProviderContainer& m_container;
    std::shared_ptr<WindowController> m_window;
    std::shared_ptr<Clock> m_clock;
    SessionHooks m_session;
    RealtimeHooks m_realtime;
    std::function<void()> m_bootstrapPush;
    UpdateDialog m_updateDialog;

    bool m_once = false;
    RouterSessionState m_sessionState = RouterSessionState::Unknown;
    std::optional<qint64> m_ringingCallId;
    std::unique_ptr<ClockTimer> m_firstCheck;
    std::unique_ptr<ClockTimer> m_updateTimer;
    std::optional<qint64> m_lastAutomaticCheckMs; // monotonic
    std::optional<QString> m_lastPromptedVersion;
    QMetaObject::Connection m_sessionExpired;
};
