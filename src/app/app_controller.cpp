/*
 * Reacts to the application's events by calling hooks handed in from outside and services read
 * from the provider container. The first frame starts session restore, push, the event router and
 * the update timers, in that order. Session changes are recorded first, then drive the real-time
 * connection, presence and signed-in work, which all depend on that recorded state. Incoming calls
 * and update checks each remember what they last showed, so that a repeat does not open it twice.
 * Failures in optional steps are mostly logged here so that the steps after them still run.
 */
#include "app/app_controller.h"

#include "app/router/router.h"
#include "app/router/router_provider.h"
#include "core/logger/app_logger.h"
#include "core/providers/provider_container.h"
#include "core/time/clock_provider.h"
#include "data/http/auth_events.h"
#include "data/updater/updater_providers.h"
#include "data/updater/windows_updater_provider.h"
#include "features/presence/data/presence_providers.h"
#include "platform/window/window_controller.h"

AppController::AppController(ProviderContainer& container, std::shared_ptr<WindowController> window, QObject* parent)
    : QObject(parent)
    , m_container(container)
    , m_window(std::move(window))
    , m_clock(container.read(clockProvider))
{
}

AppController::~AppController()
{
    // The slot reads m_session, which is destroyed before the QObject base would drop the
    // connection by itself. If the first frame never came, the handle is empty and this does
    // nothing.
    disconnect(m_sessionExpired);
}

void AppController::onFirstFrame()
{
    if (m_once)
        return;
    // Set before the work, so a call that arrives while a step below is running also returns at
    // once.
    m_once = true;

    if (m_session.restore)
        m_session.restore();
    // Restore changes the state only after its first wait: following it from here sees
    // the session become signed in.
    if (m_session.followSignIn) {
        try {
            m_session.followSignIn();
        } catch (const std::exception& error) {
            AppLogger::instance().w(QStringLiteral("offline full sync failed"), error);
        }
    }
    if (m_bootstrapPush)
        m_bootstrapPush();
    if (m_realtime.startEventRouter) {
        try {
            m_realtime.startEventRouter();
        } catch (const std::exception& error) {
            AppLogger::instance().w(QStringLiteral("startWsEventRouter failed"), error);
        }
    }
    scheduleUpdateChecks();
    auto events = m_container.read(authEventsProvider);
    // The hook is looked up when the signal arrives, so one set after this point is still used.
    m_sessionExpired = connect(events.get(), &AuthEvents::sessionExpired, this, [this] {
        if (m_session.markExpired)
            m_session.markExpired();
    });
}

void AppController::onSessionStateChanged(RouterSessionState state)
{
    if (state == m_sessionState)
        return;
    // Recorded before the switch because the presence helper and the queued signed-in work read
    // it. Unknown is recorded too: going Authenticated, Unknown, Authenticated connects a second
    // time.
    m_sessionState = state;
    try {
        switch (state) {
        case RouterSessionState::Authenticated:
            if (m_realtime.connect)
                m_realtime.connect();
            atualizarHeartbeatPresenca(true);
            startSignedInWork();
            break;
        case RouterSessionState::Anonymous:
        case RouterSessionState::Expired:
            if (m_realtime.disconnect)
                m_realtime.disconnect();
            atualizarHeartbeatPresenca(false);
            break;
        case RouterSessionState::Unknown:
            break;
        }
    } catch (const std::exception& error) {
        AppLogger::instance().w(QStringLiteral("ws session wiring failed"), error);
    }
}

void AppController::startSignedInWork()
{
    // The provider container learns the new user name in its own handler of the same
    // change, which may run after this one: the user's services are read once this turn of
    // the event loop has ended, and only if the user is still signed in then.
    QMetaObject::invokeMethod(
        this,
        [this] {
            if (m_sessionState != RouterSessionState::Authenticated || !m_session.signedIn)
                return;
            try {
                m_session.signedIn();
            } catch (const std::exception& error) {
                AppLogger::instance().w(QStringLiteral("[startup] signed-in work failed"), error);
            }
        },
        Qt::QueuedConnection);
}

void AppController::onApplicationStateChanged(Qt::ApplicationState state)
{
    atualizarHeartbeatPresenca(state == Qt::ApplicationActive || state == Qt::ApplicationInactive);
}

void AppController::atualizarHeartbeatPresenca(bool active)
{
    try {
        // Both conditions must hold: an active application with nobody signed in still passes
        // false.
        m_container.read(presenceHeartbeatProvider)
            ->definirAtivo(active && m_sessionState == RouterSessionState::Authenticated);
    } catch (...) {
        // Presence is best effort.
    }
}

void AppController::onIncomingCall(const IncomingCall& call)
{
    if (call.id == 0 || call.ended || m_ringingCallId == call.id)
        return;
    // Remembered before the window and the route are touched, so a repeated event for this call
    // stops at the check above. A call with another id replaces it.
    m_ringingCallId = call.id;

    // A window failure is only logged, and the call screen below still opens.
    try {
        if (m_window) {
            if (m_window->isMinimized())
                m_window->restore();
            m_window->show();
            m_window->focus();
        }
    } catch (const std::exception& error) {
        AppLogger::instance().w(QStringLiteral("windows incoming-call focus failed"), error);
    }

    const QVariantMap extra{
        {QStringLiteral("caller"), call.caller},
        {QStringLiteral("caller_name"), call.callerName},
        {QStringLiteral("mode"), call.video ? QStringLiteral("video") : QStringLiteral("audio")},
        {QStringLiteral("invited_by"), call.invitedBy},
    };
    m_container.read(routerProvider)->push(QStringLiteral("/call/incoming/%1").arg(call.id), extra);
}

void AppController::onCallEnded(qint64 callId)
{
    // Only the remembered call is cleared: if call 9 replaced call 7, the end of 7 leaves 9 in
    // place.
    if (m_ringingCallId == callId)
        m_ringingCallId.reset();
}

void AppController::scheduleUpdateChecks()
{
    m_firstCheck = m_clock->createTimer();
    m_firstCheck->setSingleShot(true);
    connect(m_firstCheck.get(), &ClockTimer::timeout, this, [this] { runAutoUpdateCheck(); });
    m_firstCheck->start(kFirstUpdateCheck);

    // Both timers start together, so the first repeat comes 1,796,000 ms after the check at 4,000
    // ms, well beyond the 900,000 ms spacing.
    m_updateTimer = m_clock->createTimer();
    m_updateTimer->setSingleShot(false);
    connect(m_updateTimer.get(), &ClockTimer::timeout, this, [this] { runAutoUpdateCheck(); });
    m_updateTimer->start(kUpdateCheckInterval);
}

QCoro::Task<> AppController::runAutoUpdateCheck()
{
    // The controller may be destroyed while the check is suspended; members are touched after the
    // wait only if this pointer is still set.
    QPointer<AppController> self(this);
    const qint64 now = m_clock->elapsedMs();
    // A check 600,000 ms after the last one is skipped; one at exactly 900,000 ms runs.
    if (m_lastAutomaticCheckMs && now - *m_lastAutomaticCheckMs < kUpdateCheckSpacing.count())
        co_return;
    // Taken before the check, so that a check that fails still counts for the spacing.
    m_lastAutomaticCheckMs = now;

    try {
        const UpdateDialog dialog = m_updateDialog; // whoever can show a dialog now
        auto updater = m_container.read(windowsUpdaterProvider);
        auto available = m_container.read(updateAvailableProvider);
        const UpdatePeek peek = co_await updater->peek();
        if (!self)
            co_return;
        available->setAvailable(peek.available);
        // An empty remembered version equals no manifest version, so the first update found
        // passes.
        if (!peek.available || m_lastPromptedVersion == peek.manifest.version)
            co_return;
        if (!dialog)
            co_return; // offered again at the next check
        // Stored before the dialog opens, so a dialog that fails or is dismissed is not offered
        // again for the same version by this controller.
        m_lastPromptedVersion = peek.manifest.version;
        co_await dialog(peek.manifest);
    } catch (...) {
        AppLogger::instance().w(QStringLiteral("update: verificação automática falhou"), std::current_exception());
    }
}
