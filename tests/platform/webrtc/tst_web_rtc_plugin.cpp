#include "features/auth/data/auth_providers.h"
#include "features/calls/data/webrtc_call_service_provider.h"
#include "platform/camera/camera_sources.h"
#include "platform/webrtc/web_rtc_plugin.h"
#include "platform/webrtc/web_rtc_stack_provider.h"
#include "services/session/session_providers.h"
#include "support/fake_server/fake_auth_endpoints.h"
#include "support/fake_server/fake_chat_server.h"
#include "support/harness/await_task.h"
#include "support/harness/failure_of.h"
#include "support/harness/loopback_call_party.h"
#include "support/harness/program_run.h"
#include "support/harness/test_main.h"

#include <QFile>
#include <QFileInfo>
#include <QQuickStyle>
#include <QTemporaryDir>
#include <QTest>

namespace {

/// Whether a file whose name contains `name` is mapped into this process.
bool mapped(const QByteArray& name)
{
    QFile maps(QStringLiteral("/proc/self/maps"));
    if (!maps.open(QIODevice::ReadOnly))
        return false;
    return maps.readAll().contains(name);
}

} // namespace

// The calls plugin and GStreamer's WebRTC libraries stay out of the process until the first
// call: the program starts, shows the sign-in screen and signs in without them, and the
// first call's set-up loads them. The program's stack takes the camera the environment names.
class TestWebRtcPlugin : public QObject {
    Q_OBJECT

    QTemporaryDir home;
    std::unique_ptr<FakeChatServer> server;

private slots:
    void initTestCase()
    {
        QVERIFY(home.isValid());
        qputenv("HOME", home.path().toUtf8());
        qputenv("XDG_DATA_HOME", home.filePath(QStringLiteral("data")).toUtf8());
        qputenv("XDG_CONFIG_HOME", home.filePath(QStringLiteral("config")).toUtf8());
        qputenv("XDG_CACHE_HOME", home.filePath(QStringLiteral("cache")).toUtf8());
        server = std::make_unique<FakeChatServer>();
        QVERIFY(server->start());
        seedDemoAccounts(server->state());
        qputenv("KOVA_SERVER_URL", server->baseUrl().toString().toUtf8());
        QQuickStyle::setStyle(QStringLiteral("Material"));
    }

    void thePluginIsBesideTheModule()
    {
        QVERIFY2(QFileInfo::exists(WebRtcPlugin::path()), qPrintable(WebRtcPlugin::path()));
        QVERIFY(WebRtcPlugin::path().endsWith(QLatin1String("/plugins/kova_webrtc.so")));
    }

    void loadedByTheFirstCallOnly()
    {
        ProgramRun run;
        QVERIFY(run.launch());
        QTRY_VERIFY_WITH_TIMEOUT(run.find(QStringLiteral("loginScreen")), 10000);
        QVERIFY(!mapped("libgstwebrtc"));
        QVERIFY(!mapped("kova_webrtc.so"));

        QVERIFY(awaitTask(run.container().read(sessionControllerProvider)->login("demo", "demo1234")).isOk());
        QTRY_VERIFY_WITH_TIMEOUT(run.find(QStringLiteral("adaptiveShell")), 10000);
        QVERIFY(!WebRtcPlugin::isLoaded());
        QVERIFY(!mapped("libgstwebrtc"));
        QVERIFY(!mapped("kova_webrtc.so"));

        // The first call: its set-up reads the stack, which loads the plugin. Whether this
        // machine can capture does not matter here.
        const Call call = seedLoopbackCall(*server, 71, {QStringLiteral("demo"), QStringLiteral("ana")}, false);
        const std::shared_ptr<MeshWebrtcCallService> engine = run.container().read(meshCallEngineProvider);
        auto starting = engine->startOutgoing(call, QStringLiteral("demo"), {QStringLiteral("ana")});
        QTRY_VERIFY(WebRtcPlugin::isLoaded());
        QVERIFY(mapped("kova_webrtc.so"));
        QVERIFY(mapped("libgstwebrtc"));
        QTRY_VERIFY_WITH_TIMEOUT(engine->localStream() || !engine->failure().isEmpty(), 60000);
        awaitTask(engine->hangup());
        awaitTask(std::move(starting));
    }

    // The calls' camera is the camera page's: the one KOVA_CAMERA_SOURCE names when it is
    // set (here one that cannot be built, so this machine's own devices play no part).
    void theCallsTakeTheCameraTheEnvironmentNames()
    {
        const QStringList missing = WebRtcPlugin::missingElements();
        if (!missing.isEmpty())
            QSKIP(qPrintable(QStringLiteral("GStreamer elements missing: ") + missing.join(QStringLiteral(", "))));
        qputenv(CameraSources::kCameraVariable, "videotestsrc ! no_such_element");
        ProviderContainer container;
        const std::shared_ptr<WebRtcStack> stack = container.read(webRtcStackProvider);
        qunsetenv(CameraSources::kCameraVariable);
        QCOMPARE(failureOf([&] { awaitTask(stack->getUserMedia(RtcMediaConstraints{true, true})); }),
                 QStringLiteral("A câmera indicada em KOVA_CAMERA_SOURCE não pôde ser aberta."));
    }
};

KOVA_TEST_MAIN(TestWebRtcPlugin)
#include "tst_web_rtc_plugin.moc"
