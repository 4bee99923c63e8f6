// The whole program's start with a stored session, beside Qt's bare sign-in form.
//
// A data folder is prepared once: the real start-up signs "demo" in against the in-process
// fake chat server (so the session, the last user name and the user's cache are stored as
// the program stores them), then the user's cache gets 5,000 conversations and 100,000
// messages. Each run starts the real host program as a child process on that folder
// (HOME and the XDG folders inside it), its server a closed port on 127.0.0.1, so the session
// opens offline from the cache, and times it from exec to the first frame that shows a row
// of the conversation list (the "kova: first rows" line of KOVA_STARTUP_PROBE). The floor is
// the bare Qt Quick sign-in form of the start-up figures (startup/bare-sign-in.qml beside
// this file, run by Qt's qml tool) started the same way and timed to its first frame (Qt's
// render-loop timing line). Both run offscreen with software rendering; one warm-up run
// each, then the measured runs; the summary gives medians, their ratio and the load average.
//
//     stored_session_start_bench [--benchmark_filter=...]
//     KOVA_BARE_FORM=/path/form.qml   (default: bench/startup/bare-sign-in.qml of the sources)
//     KOVA_QML_TOOL=/usr/lib/qt6/bin/qml
//     KOVA_BENCH_HOME=/path/folder   (prepare the stored session there and keep it, to run the
//                                     program on it by hand: perf, strace; an empty folder)

#include "data/local/app_database.h"
#include "data/local/app_database_provider.h"
#include "data/local/stores/cache_write_maps.h"
#include "features/auth/data/auth_providers.h"
#include "support/fake_server/fake_auth_endpoints.h"
#include "support/fake_server/fake_chat_server.h"
#include "support/harness/await_task.h"
#include "support/harness/program_run.h"

#include "common/smoke.h"
#include "common/spin_until.h"

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QProcess>
#include <QQuickStyle>
#include <QTemporaryDir>

#include <cstdio>
#include <cstdlib>
#include <map>
#include <memory>

namespace {

const int kConversations = benchSize(5000, 50);
const int kMessages = benchSize(100000, 500);
constexpr qint64 kBaseTime = 1'700'000'000'000LL;
const int kRuns = benchSize(5, 1);

/// The prepared home of the stored session (made once, shared by every run).
QString g_home;
std::map<std::string, double> g_medians;

/// HOME and the XDG folders of a home folder, as environment entries.
QProcessEnvironment homeEnvironment(const QString& home)
{
    QProcessEnvironment env;
    env.insert(QStringLiteral("PATH"), qEnvironmentVariable("PATH", QStringLiteral("/usr/bin:/bin")));
    env.insert(QStringLiteral("HOME"), home);
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), home + QStringLiteral("/.config"));
    env.insert(QStringLiteral("XDG_DATA_HOME"), home + QStringLiteral("/.local/share"));
    env.insert(QStringLiteral("XDG_CACHE_HOME"), home + QStringLiteral("/.cache"));
    env.insert(QStringLiteral("XDG_RUNTIME_DIR"), home + QStringLiteral("/run"));
    env.insert(QStringLiteral("LANG"), QStringLiteral("C.UTF-8"));
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    env.insert(QStringLiteral("QT_QUICK_BACKEND"), QStringLiteral("software"));
    return env;
}

void makeHomeFolders(const QString& home)
{
    for (const char* folder : {"/.config", "/.local/share", "/.cache", "/run"})
        QDir().mkpath(home + QLatin1String(folder));
    QFile::setPermissions(home + QStringLiteral("/run"), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
}

/// Signs "demo" in with the program's own start-up (this process set to the prepared home,
/// under the host's identity) and fills the user's cache.
bool prepareStoredSession(QString* failure)
{
    const QString home = g_home;
    makeHomeFolders(home);
    const QProcessEnvironment env = homeEnvironment(home);
    for (const QString& key : {QStringLiteral("HOME"), QStringLiteral("XDG_CONFIG_HOME"), QStringLiteral("XDG_DATA_HOME"),
                               QStringLiteral("XDG_CACHE_HOME"), QStringLiteral("XDG_RUNTIME_DIR")})
        qputenv(key.toUtf8().constData(), env.value(key).toUtf8());

    auto server = std::make_unique<FakeChatServer>();
    if (!server->start()) {
        *failure = QStringLiteral("the fake server did not start");
        return false;
    }
    seedDemoAccounts(server->state());
    qputenv("KOVA_SERVER_URL", server->baseUrl().toString().toUtf8());

    ProgramRun run;
    if (!run.launch() || !spinUntil([&run] { return run.firstFrame->count() > 0; }, 60000)) {
        *failure = QStringLiteral("the program did not start");
        return false;
    }
    const auto session = run.container().read(sessionControllerProvider);
    if (!spinUntil([&session] { return session->status() == SessionController::Status::Anonymous; }, 60000)
        || !awaitTask(session->login("demo", "demo1234")).isOk()) {
        *failure = QStringLiteral("demo could not sign in");
        return false;
    }
    if (!spinUntil([&run] { return run.find(QStringLiteral("adaptiveShell")) != nullptr; }, 60000)) {
        *failure = QStringLiteral("the shell did not appear");
        return false;
    }
    // The server goes first, so no sync of its own rewrites the list being stored.
    server.reset();
    auto db = run.container().read(appDatabaseProvider);
    awaitTask(db->transaction([](CacheOperations& ops) {
        for (qint64 c = 1; c <= kConversations; ++c)
            ops.conversations().upsert(CacheWriteMaps::conversation(
                {{"id", c},
                 {"type", "group"},
                 {"title", QStringLiteral("Conversa %1").arg(c)},
                 {"last_msg_ts", kBaseTime + c * 1000},
                 {"last_msg_sender", "ana"},
                 {"last_preview", QStringLiteral("mensagem número %1").arg(c)},
                 {"unread_count", c % 5}}));
        for (qint64 m = 1; m <= kMessages; ++m)
            ops.messages().insert(CacheWriteMaps::message({{"id", m},
                                                           {"conversation_id", 1 + m % kConversations},
                                                           {"sender", "ana"},
                                                           {"msg_type", "text"},
                                                           {"timestamp", kBaseTime + m},
                                                           {"message", QStringLiteral("mensagem %1").arg(m)}}));
    }));
    return true;
}

/// Starts `program` on the prepared home and returns the seconds from exec to the first
/// output line containing `marker` (negative when it never came).
double secondsToLine(const QString& program, const QStringList& arguments, QProcessEnvironment env, const QByteArray& marker)
{
    QProcess process;
    process.setProcessEnvironment(env);
    process.setProcessChannelMode(QProcess::MergedChannels);
    QElapsedTimer timer;
    timer.start();
    process.start(program, arguments);
    QByteArray output;
    bool seen = false;
    while (!seen && process.waitForReadyRead(60000)) {
        output += process.readAll();
        seen = output.contains(marker);
    }
    const double seconds = double(timer.nsecsElapsed()) / 1e9;
    process.terminate();
    if (!process.waitForFinished(5000)) {
        process.kill();
        process.waitForFinished(5000);
    }
    if (!seen)
        std::fprintf(stderr, "%s\n", output.right(2000).constData());
    return seen ? seconds : -1;
}

void timeStarts(benchmark::State& state, const std::string& label, const QString& program, const QStringList& arguments,
                QProcessEnvironment env, const QByteArray& marker)
{
    if (secondsToLine(program, arguments, env, marker) < 0) { // warm-up: QML disk cache, fonts
        state.SkipWithError("no frame with the marker line");
        return;
    }
    QList<double> seconds;
    for (auto _ : state) {
        const double elapsed = secondsToLine(program, arguments, env, marker);
        if (elapsed < 0) {
            state.SkipWithError("no frame with the marker line");
            return;
        }
        state.SetIterationTime(elapsed);
        seconds.append(elapsed);
    }
    std::sort(seconds.begin(), seconds.end());
    g_medians[label] = seconds.at(seconds.size() / 2);
}

void StoredSessionToFirstRows(benchmark::State& state)
{
    const QString program = QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("../tembrix_chat_app"));
    QProcessEnvironment env = homeEnvironment(g_home);
    env.insert(QStringLiteral("KOVA_STARTUP_PROBE"), QStringLiteral("1"));
    // A closed port: the session opens offline, from the cache.
    env.insert(QStringLiteral("KOVA_SERVER_URL"), QStringLiteral("http://127.0.0.1:9"));
    timeStarts(state, "stored session, first rows", program, {}, env, "kova: first rows");
}

QString qmlTool()
{
    return qEnvironmentVariable("KOVA_QML_TOOL", QStringLiteral("/usr/lib/qt6/bin/qml"));
}

QString bareForm()
{
    return qEnvironmentVariable("KOVA_BARE_FORM", QStringLiteral(KOVA_BENCH_SOURCE_DIR "/startup/bare-sign-in.qml"));
}

bool bareFormAvailable()
{
    return QFileInfo::exists(qmlTool()) && QFileInfo::exists(bareForm());
}

void BareFormFirstFrame(benchmark::State& state)
{
    const QString tool = qmlTool();
    const QString form = bareForm();
    if (!bareFormAvailable()) {
        state.SkipWithError("no qml tool or bare form (apt-get install qml-qt6; KOVA_BARE_FORM)");
        return;
    }
    QTemporaryDir home;
    makeHomeFolders(home.path());
    QProcessEnvironment env = homeEnvironment(home.path());
    env.insert(QStringLiteral("QT_LOGGING_RULES"), QStringLiteral("qt.scenegraph.time.renderloop=true"));
    timeStarts(state, "bare form, first frame", tool, {form}, env, "Frame rendered");
}

} // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    qputenv("QT_QUICK_BACKEND", "software");
    QGuiApplication app(argc, argv);
    // The host program's identity: its folders are the ones prepared here.
    QCoreApplication::setOrganizationName(QStringLiteral("com.tembrix"));
    QCoreApplication::setApplicationName(QStringLiteral("Kova Messenger"));
    QQuickStyle::setStyle(QStringLiteral("Material"));
    QTemporaryDir home;
    g_home = home.path();
    if (qEnvironmentVariableIsSet("KOVA_BENCH_HOME")) {
        g_home = QDir(qEnvironmentVariable("KOVA_BENCH_HOME")).absolutePath();
        if (!QDir().mkpath(g_home) || !QDir(g_home).isEmpty()) {
            std::fprintf(stderr, "stored_session_start_bench: KOVA_BENCH_HOME must name an empty folder\n");
            return 1;
        }
    }
    QString failure;
    if (!prepareStoredSession(&failure)) {
        std::fprintf(stderr, "stored_session_start_bench: %s\n", qPrintable(failure));
        return 1;
    }
    benchmark::Initialize(&argc, argv);
    // The bare form is Qt's, the floor of the figure, not this program: a smoke run leaves it
    // out on a machine without it.
    if (!isSmokeRun() || bareFormAvailable())
        benchmark::RegisterBenchmark("BareFormFirstFrame", BareFormFirstFrame)
            ->UseManualTime()
            ->Unit(benchmark::kMillisecond)
            ->Iterations(kRuns);
    benchmark::RegisterBenchmark("StoredSessionToFirstRows", StoredSessionToFirstRows)
        ->UseManualTime()
        ->Unit(benchmark::kMillisecond)
        ->Iterations(kRuns);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();

    double load[3] = {0, 0, 0};
    getloadavg(load, 3);
    std::printf("\nmedians of %d runs (load average %.1f %.1f %.1f):\n", kRuns, load[0], load[1], load[2]);
    for (const auto& [label, seconds] : g_medians)
        std::printf("  %-28s %7.0f ms\n", label.c_str(), seconds * 1000);
    const auto bare = g_medians.find("bare form, first frame");
    const auto kova = g_medians.find("stored session, first rows");
    if (bare != g_medians.end() && kova != g_medians.end() && bare->second > 0)
        std::printf("  ratio to the bare form      %7.2fx\n", kova->second / bare->second);
    return 0;
}
