#include "host_program.h"

#include "engine_project.h"
#include "platform/host_identity.h"
#include "platform/host_platform.h"
#include "quick_engine_view.h"

#include <QGuiApplication>
#include <QQuickWindow>
#include <QSGRendererInterface>
#include <QScopeGuard>

namespace kova::host {

const char* hostVersionDisplay()
{
    return KOVA_VERSION_DISPLAY;
}

const char* hostVersionNumeric()
{
    return KOVA_VERSION_NUMERIC;
}

void prepareApplicationIdentity()
{
    QGuiApplication::setHighDpiScaleFactorRoundingPolicy(Qt::HighDpiScaleFactorRoundingPolicy::PassThrough);
    QCoreApplication::setOrganizationName(QStringLiteral("com.tembrix"));
    QCoreApplication::setApplicationName(QStringLiteral(KOVA_HOST_WINDOW_TITLE));
    QCoreApplication::setApplicationVersion(QString::fromLatin1(hostVersionDisplay()));
}

void prepareWebEngineStart()
{
    // What the engine's own start-up call sets, without linking the engine: the window's GL
    // contexts shared (with this attribute the application object makes the shared context
    // the engine draws into), and Qt Quick on a graphics API the engine can draw with.
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    const QSGRendererInterface::GraphicsApi api = QQuickWindow::graphicsApi();
    if (api != QSGRendererInterface::OpenGL && api != QSGRendererInterface::Vulkan && api != QSGRendererInterface::Metal
        && api != QSGRendererInterface::Direct3D11)
        QQuickWindow::setGraphicsApi(QSGRendererInterface::OpenGL);
}

int runHostProgram(HostPlatform& platform, int& argc, char** argv)
{
    if (platform.acquireSingleInstance() == InstanceStatus::AlreadyRunning) {
        platform.activateRunningInstance();
        return 1;
    }
    platform.attachConsole();
    platform.initializeUiThread();
    // The first text drawn needs the system's font configuration: it loads on a worker while
    // this thread makes the application object, loads the module and makes its engine.
    platform.startFontWarmUp();

    prepareApplicationIdentity();
    prepareWebEngineStart();
    QGuiApplication app(argc, argv);
    // The worker ends before the application object, and the font database with it, goes.
    const auto fontWarmUpFinished = qScopeGuard([&platform] { platform.finishFontWarmUp(); });

    EngineProject project = buildEngineProject(QCoreApplication::applicationDirPath().toStdString(), platform);
    project.arguments = platform.commandLineArguments();
    QuickEngineView view(std::move(project));

    if (!platform.createHostWindow(KOVA_HOST_WINDOW_TITLE, {kWindowOriginX, kWindowOriginY}, {kWindowWidth, kWindowHeight},
                                   view)) {
        platform.destroyHostWindow();
        return 1;
    }

    QGuiApplication::exec();

    // The engine and its window go first: they may still use what the UI thread set up.
    platform.destroyHostWindow();
    platform.releaseUiThread();
    platform.releaseSingleInstance();
    return 0;
}

} // namespace kova::host
