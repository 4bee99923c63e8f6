#include "app/update/update_flow_provider.h"
#include "app/app_startup.h"

#include "app/app_controller.h"
#include "app/app_theme.h"
#include "app/load_app_fonts.h"
#include "app/notification_click_navigation.h"
#include "app/router/follow_session.h"
#include "app/router/router.h"
#include "app/router/router_provider.h"
#include "app/shell/screen_registry.h"
#include "app/shell/stored_session_hint.h"
#include "app/startup_probe.h"
#include "app/theme_mode_provider.h"
#include "app/type_loader_requests.h"
#include "core/async/detached.h"
#include "core/logger/app_logger.h"
#include "core/providers/provider_container.h"
#include "core/providers/qml_services.h"
#include "data/http/cookie_jar_provider.h"
#include "data/local/app_database.h"
#include "data/local/app_database_provider.h"
#include "data/media/avatar_pictures.h"
#include "data/settings/font_scale_provider.h"
#include "data/storage/secure_storage_service.h"
#include "data/tray/tray_service.h"
#include "data/ws/ws_client_provider.h"
#include "features/auth/data/auth_image_loader_provider.h"
#include "features/auth/data/auth_providers.h"
#include "features/conversations/data/conversations_providers.h"
#include "l10n/app_localizations.h"
#include "platform/notifications/desktop_notifier.h"
#include "platform/connectivity/connectivity_source_provider.h"
#include "platform/connectivity/qt_connectivity_source.h"
#include "platform/notifications/desktop_notifier_provider.h"
#include "platform/tray/status_notifier_tray.h"
#include "platform/window/quick_window_controller.h"
#include "platform/window/system_color_scheme.h"
#include "platform/window/window_controller_provider.h"
#include "services/push/push_register_controller_provider.h"
#include "services/session/session_scope_provider.h"
#include "services/sync/offline_sync_providers.h"
#include "services/ws/ws_event_router_provider.h"
#include "shared/images/asset_image_provider.h"

#include <QCoreApplication>
#include <QDir>
#include <QGuiApplication>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QScreen>
#include <QSslSocket>
#include <QThreadPool>
#include <QTimer>

#include <QCoro/QCoroSignal>

#include <cstdio>
#include <utility>

AppStartup::AppStartup(QQuickWindow* window, QQmlEngine* engine, QString assetsDir, QObject* parent)
    : QObject(parent)
    , m_window(window)
    , m_engine(engine)
    , m_assetsDir(std::move(assetsDir))
    , m_container(std::make_unique<ProviderContainer>())
    , m_theme(std::make_unique<AppTheme>(nullptr))
    , m_texts(AppLocalizations::forLocale(QLocale::system()))
{
}

AppStartup::~AppStartup()
{
    m_preloads.clear();
    m_controller.reset();
    m_tray.reset();
    if (m_container)
        m_container->disposeAll();
}

void AppStartup::attachToEngine()
{
    // Every start draws the root view and the shell first. Their types (and the modules
    // they import) load on the engine's loader thread from here on, while this thread
    // registers the fonts, builds the window's services and waits for the cookie jar;
    // the root view then finds them ready instead of loading them itself. Between its steps
    // this thread runs what the loader waits for (see serveTypeLoaderRequests).
    preloadView(QUrl(QStringLiteral("qrc:/qt/qml/Kova/app/qml/AppRoot.qml")));
    preloadView(ScreenRegistry::viewFor(QStringLiteral("AdaptiveShell")));
    loadAppFonts();
    serveTypeLoaderRequests();
    QmlServices::attach(m_engine, m_container.get());
    AppTheme::attachTo(m_engine, m_theme.get());
    AppLocalizations::attachTo(m_engine, m_texts.get());
    installAuthImageProvider(m_engine, m_container.get());
    installAvatarPictureProvider(m_engine, m_container.get());
    AssetImages::install(m_engine);
    serveTypeLoaderRequests();
}

void AppStartup::preloadView(const QUrl& view)
{
    m_preloads.push_back(std::make_unique<QQmlComponent>(m_engine, view, QQmlComponent::Asynchronous));
}

void AppStartup::prepare()
{
    if (m_prepared || !m_window)
        return;
    m_prepared = true;
    // The session's services that a saved session builds for its first frame listen to the
    // network; the platform's network backend (plugins, the system bus) loads a moment after
    // that frame is drawn. Until then the network counts as up, as before the backend answers.
    m_heldConnectivity = std::dynamic_pointer_cast<QtConnectivitySource>(m_container->read(connectivitySourceProvider));
    if (m_heldConnectivity)
        m_heldConnectivity->hold();
    prepareWindow();
    serveTypeLoaderRequests();
    startTray();
    serveTypeLoaderRequests();
    setUpNotifications();
    serveTypeLoaderRequests();
    detached(startInterface(), QStringLiteral("[startup] interface start"));
    serveTypeLoaderRequests();
}

bool AppStartup::start(QQuickItem* rootView)
{
    if (!m_window || !rootView)
        return false;
    prepare();
    m_rootView = rootView;
    emit rootViewGiven();
    return true;
}

void AppStartup::warmUpTls()
{
#if QT_CONFIG(ssl)
    // The first WebSocket or HTTPS client made loads the TLS backend (a plugin and the
    // library under it); a signed-in start makes one once the session is restored, after
    // the first frame. It is loaded here on a worker once that frame is drawn: loading
    // libraries holds the dynamic loader's lock, and before the frame the engine's loader
    // thread needs it for the interface's modules, which the first frame waits for.
    QThreadPool::globalInstance()->start([] { QSslSocket::supportsSsl(); });
#endif
}

void AppStartup::prepareWindow()
{
    QQuickWindow* window = m_window;
    window->setWindowStates(Qt::WindowNoState); // out of full screen, maximised or minimised
    window->resize(kWidth, kHeight);
    if (QScreen* screen = window->screen()) {
        const QRect area = screen->availableGeometry();
        window->setPosition(area.x() + (area.width() - kWidth) / 2, area.y() + (area.height() - kHeight) / 2);
    }
    window->setMinimumSize(QSize(kMinimumWidth, kMinimumHeight));
    window->setTitle(QStringLiteral("Kova Messenger"));
}

void AppStartup::startTray()
{
    m_windowController = std::make_shared<QuickWindowController>(m_window, [] { QCoreApplication::quit(); });
    m_container->overrideWithValue<WindowController>(windowControllerProvider, m_windowController);
    const QString icon = QDir(m_assetsDir).filePath(QStringLiteral("assets/images/kova_tray.ico"));
    m_tray = std::make_unique<TrayService>(std::make_shared<StatusNotifierTray>(), m_windowController, icon);
    m_tray->init();
}

void AppStartup::setUpNotifications()
{
    try {
        // The one notifier of the application: what is set up here is what later
        // notifications go through.
        m_notifier = m_container->read(desktopNotifierProvider);
        m_notifier->setUp(QStringLiteral("Kova Messenger"), QStringLiteral("requireCreate"));
    } catch (const std::exception& error) {
        std::fprintf(stderr, "localNotifier.setup falhou: %s\n", error.what());
    }
}

namespace {

// Whether a saved session is on this device. A store that cannot be read counts as one:
// the shell then builds the conversation list at once, and restore decides as always.
QCoro::Task<bool> sessionStored(std::shared_ptr<SecureStorageService> storage)
{
    try {
        auto reading = storage->getSessionUser();
        const std::optional<User> user = co_await reading;
        co_return user.has_value();
    } catch (...) {
        co_return true;
    }
}

} // namespace

QCoro::Task<> AppStartup::startInterface()
{
    QPointer<AppStartup> self(this);
    // Both read their files on workers, side by side.
    QCoro::Task<bool> storedReading = sessionStored(m_container->read(secureStorageServiceProvider));
    auto jarBuilding = buildCookieJar(*m_container);
    const bool stored = co_await storedReading;
    // A saved session's first frame shows the conversation list: its types load while the
    // cookie jar is still being read.
    if (stored && self) {
        preloadView(ScreenRegistry::viewFor(QStringLiteral("ConversationsList")));
        // Its first rows are read now, on the cache's worker (which opens the file first):
        // the list, built much later, takes them and draws them in its first frame.
        m_container->read(sidebarFirstPageProvider)->start();
    }
    std::shared_ptr<PersistentCookieJar> jar;
    try {
        jar = co_await jarBuilding;
    } catch (const std::exception& error) {
        AppLogger::instance().e(QStringLiteral("[startup] cookie jar failed"), error);
    }
    if (self && !m_rootView)
        co_await qCoro(this, &AppStartup::rootViewGiven);
    if (!jar || !self || !m_rootView)
        co_return;
    const QPointer<QQuickItem> rootView = m_rootView;
    m_container->overrideWithValue(cookieJarProvider, jar);
    m_container->overrideWithValue(storedSessionHintProvider, std::make_shared<StoredSessionHint>(StoredSessionHint{stored}));

    m_theme->follow(m_container->read(themeModeProvider).get(), m_container->read(fontScaleProvider).get());
    m_colorScheme = std::make_unique<SystemColorScheme>();
    connect(m_colorScheme.get(), &SystemColorScheme::prefersDarkChanged, m_theme.get(), &AppTheme::setSystemDark);
    m_colorScheme->start();

    m_controller = std::make_unique<AppController>(*m_container, m_windowController);
    connect(qGuiApp, &QGuiApplication::applicationStateChanged, m_controller.get(),
            &AppController::onApplicationStateChanged);
    wireSession();
    wireUpdateDialogs();

    // The controller's once-only work waits for the interface's first frame.
    connect(
        m_window, &QQuickWindow::frameSwapped, this,
        [this] {
            if (m_window)
                m_window->requestActivate();
            m_preloads.clear(); // what they loaded is in use or cached by the engine
            warmUpTls(); // see there: not before this frame
            // A saved session's rows come in the frames right after this one.
            if (m_heldConnectivity)
                QTimer::singleShot(kConnectivityDelayMs, this,
                                   [this] { std::exchange(m_heldConnectivity, nullptr)->release(); });
            m_controller->onFirstFrame();
            // Start-up measurements watch for this line.
            if (qEnvironmentVariableIsSet("KOVA_STARTUP_PROBE"))
                std::fprintf(stderr, "kova: first frame\n");
            emit firstFrame();
        },
        static_cast<Qt::ConnectionType>(Qt::QueuedConnection | Qt::SingleShotConnection));
    StartupProbe::watchRows(m_window);
    rootView->setProperty("started", true);
    m_window->update();
}

void AppStartup::wireUpdateDialogs()
{
    // The automatic check offers an update only while a view shows the update dialogs.
    const std::shared_ptr<UpdateFlow> updates = m_container->read(updateFlowProvider);
    AppController* controller = m_controller.get();
    const auto offer = [updates, controller] {
        if (updates->hasHost())
            controller->setUpdateDialog([updates](UpdateManifest manifest) { return updates->showAvailable(manifest); });
        else
            controller->setUpdateDialog({});
    };
    connect(updates.get(), &UpdateFlow::hostChanged, controller, offer);
    offer();
}

void AppStartup::wireSession()
{
    const std::shared_ptr<SessionController> session = m_container->read(sessionControllerProvider);
    followSession(*m_container->read(routerProvider), *session);
    SessionController* source = session.get();
    AppController* controller = m_controller.get();
    connect(source, &SessionController::stateChanged, controller,
            [source, controller] { controller->onSessionStateChanged(routerSessionStateOf(source->state())); });
    // The session provider itself marks the session expired on every 401 reply.
    ProviderContainer* container = m_container.get();
    controller->setSessionHooks({
        [session] { detached(session->restore(), QStringLiteral("session.restore")); },
        {},
        // The user's session scope: the engine's own event subscription, and the one
        // recovery of this run's interrupted sends (see sessionScopeProvider).
        [container] { container->read(sessionScopeProvider)->open(); },
        [container] { container->read(signInSyncProvider)->start(); },
    });
    controller->setPushBootstrap([container] { detached(bootstrapPush(*container), QStringLiteral("bootstrapPush")); });
    wireRealtime();
}

void AppStartup::wireRealtime()
{
    ProviderContainer* container = m_container.get();
    AppController* controller = m_controller.get();
    m_controller->setRealtimeHooks({
        [container] { startWsEventRouter(*container); },
        [container] { container->read(wsClientProvider)->connect(); },
        [container] { container->read(wsClientProvider)->disconnect(); },
    });
    // A ringing call opens its screen; an ended, answered or declined one closes it.
    const std::shared_ptr<WsEventRouter> router = m_container->read(wsEventRouterProvider);
    connect(router.get(), &WsEventRouter::incomingCall, controller, [controller](const Call& call) {
        controller->onIncomingCall(IncomingCall{
            .id = call.id,
            .ended = call.state == CallState::Ended,
            .video = call.kind == CallKind::Video,
            .caller = call.initiatedBy.value_or(QString()),
            .callerName = call.displayNameOrCaller().value_or(QString()),
            .invitedBy = call.invitedBy.value_or(QString()),
        });
    });
    connect(router.get(), &WsEventRouter::callEnded, controller, &AppController::onCallEnded);
    connect(router.get(), &WsEventRouter::ringDismissed, controller, &AppController::onCallEnded);
    followNotificationClicks(*m_container, *router);
}
