// The camera page of the attach menu, over a real window and the GStreamer plugin, with a
// live test source standing in for the camera (640×480 at 30 frames a second):
// - the first viewfinder frame drawn from the request the menu's row makes (the first open
//   of the process loads the plugin and starts GStreamer, so it is given apart);
// - a photo, from the shutter to the file answered;
// - the process's resident memory after the tenth open and close of the page, against the
//   first (which takes a photo, so that its one-time costs come before the first reading),
//   read once the closed page is deleted, the QML engine has collected its script objects and
//   the window has drawn its next frame, as the running program does.
// Each figure is printed beside its aim.
#include "core/time/clock.h"
#include "platform/camera/camera_capture.h"
#include "platform/camera/camera_capture_engine.h"
#include "platform/camera/camera_session.h"
#include "platform/camera/quick_camera_picker.h"
#include "platform/webrtc/rtc_picture_sink.h"
#include "support/harness/await_task.h"
#include "support/harness/qml_harness.h"
#include "support/platform/fake_known_folders.h"

#include "common/smoke.h"
#include "common/spin_until.h"

#include <QElapsedTimer>
#include <QFile>
#include <QGuiApplication>
#include <QLoggingCategory>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QThreadPool>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <map>

namespace {

const QString kTestCamera =
    QStringLiteral("videotestsrc is-live=true pattern=smpte ! video/x-raw,width=640,height=480,framerate=30/1");
constexpr int kWaitMs = 30000;

std::map<std::string, std::string> g_cameraResults;

/// The resident set in MiB.
double residentMiB()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray& line : status.readAll().split('\n'))
        if (line.startsWith("VmRSS:"))
            return line.mid(6).trimmed().split(' ').first().toDouble() / 1024.0;
    return 0;
}

double median(QList<double> values)
{
    if (values.isEmpty())
        return 0;
    std::sort(values.begin(), values.end());
    return values.at(values.size() / 2);
}

// The window the page opens over, and the picker the menu's rows ask.
struct CameraPageRig {
    QmlHarness harness;
    FakeKnownFolders folders;
    QuickCameraPicker picker{[] {
                                 return cameraCaptureEngine().openCamera(CameraSources{kTestCamera, QString()});
                             },
                             std::shared_ptr<KnownFolders>(&folders, [](KnownFolders*) {}), std::make_shared<SystemClock>()};

    bool ready() { return harness.load(QStringLiteral("shared/widgets/AppIcon.qml"), {}, {900, 700}) != nullptr; }

    CameraCapture* capture() const
    {
        QQuickItem* page = QmlHarness::findUnder(harness.view()->contentItem(), QStringLiteral("cameraCapturePage"));
        return page ? page->property("capture").value<CameraCapture*>() : nullptr;
    }
    bool viewfinderShows() const
    {
        CameraCapture* open = capture();
        auto* sink = open ? qobject_cast<RtcPictureSink*>(open->viewfinderSink()) : nullptr;
        return sink && !sink->picture().isNull();
    }
    /// Opens the page as the menu's row does; the milliseconds to its first viewfinder
    /// frame, or a negative value when none came.
    double open(CameraCaptureMode mode, std::optional<QCoro::Task<std::optional<PickedFile>>>& pick)
    {
        QElapsedTimer timer;
        timer.start();
        pick.emplace(picker.capture(mode, 85));
        if (!spinUntil([this] { return viewfinderShows(); }, kWaitMs, true))
            return -1;
        return double(timer.nsecsElapsed()) / 1e6;
    }
    /// Waits until the page is gone and its camera stopped, and the window has drawn itself
    /// without the page.
    bool closed(std::optional<QCoro::Task<std::optional<PickedFile>>>& pick)
    {
        const bool answered = spinUntil([&] { return pick->isReady() && !capture(); }, kWaitMs);
        QThreadPool::globalInstance()->waitForDone(kWaitMs); // the pipeline stops on a worker
        QCoreApplication::processEvents();
        // the page goes later, as the event loop of the program deletes it, and the QML
        // engine collects its script objects, as it does when the program runs on
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        harness.view()->engine()->collectGarbage();
        // the window's next frame lets go of what drew the page
        bool drawn = false;
        const QMetaObject::Connection frame =
            QObject::connect(harness.view(), &QQuickWindow::frameSwapped, [&drawn] { drawn = true; });
        harness.view()->update();
        const bool redrawn = spinUntil([&drawn] { return drawn; }, kWaitMs);
        QObject::disconnect(frame);
        return answered && redrawn;
    }
};

void BM_CameraPage(benchmark::State& state)
{
    CameraPageRig rig;
    if (!rig.ready()) {
        state.SkipWithError("the window did not load");
        return;
    }
    const int cycles = int(state.range(0));
    QList<double> warmFrames;
    QList<double> photos;
    double firstFrame = -1;
    double memoryFirst = 0;
    double memoryLast = 0;
    for (auto _ : state) {
        for (int cycle = 0; cycle < cycles; ++cycle) {
            std::optional<QCoro::Task<std::optional<PickedFile>>> pick;
            const double frame = rig.open(CameraCaptureMode::photo, pick);
            if (frame < 0) {
                state.SkipWithError(qPrintable(QStringLiteral("no viewfinder frame: %1").arg(rig.capture() ? rig.capture()->message() : QString())));
                return;
            }
            if (cycle == 0)
                firstFrame = frame;
            else
                warmFrames.append(frame);
            const bool takesPhoto = cycle % 2 == 0;
            if (takesPhoto) {
                // every other open, the first among them, takes a photo; the others are cancelled
                QElapsedTimer shutter;
                shutter.start();
                rig.capture()->shutter();
                if (!spinUntil([&] { return pick->isReady(); }, kWaitMs, true)) {
                    state.SkipWithError("the photo never came");
                    return;
                }
                photos.append(double(shutter.nsecsElapsed()) / 1e6);
            } else {
                rig.capture()->cancel();
            }
            if (!rig.closed(pick)) {
                state.SkipWithError("the page did not close");
                return;
            }
            if (takesPhoto) {
                const std::optional<PickedFile> photo = awaitTask(std::move(*pick));
                if (!photo) {
                    state.SkipWithError("no photo answered");
                    return;
                }
                QFile::remove(photo->path);
            }
            (cycle == 0 ? memoryFirst : memoryLast) = residentMiB();
        }
    }
    char line[200];
    std::snprintf(line, sizeof line, "%.0f ms (the first open of the process: %.0f ms)  aim: within 500 ms",
                  median(warmFrames), firstFrame);
    g_cameraResults["1 first viewfinder frame from the row, median"] = line;
    std::snprintf(line, sizeof line, "%.0f ms (%lld photos)  aim: within 300 ms", median(photos), qlonglong(photos.size()));
    g_cameraResults["2 photo from shutter to file, median"] = line;
    std::snprintf(line, sizeof line, "%+.1f MiB (%.1f MiB after the first, %.1f after the %d-th)  aim: within 5 MiB",
                  memoryLast - memoryFirst, memoryFirst, memoryLast, cycles);
    g_cameraResults["3 resident memory, last open against the first"] = line;
}

} // namespace

// The argument: the opens and closes of the page.
BENCHMARK(BM_CameraPage)->Arg(benchSize(10, 2))->Iterations(1)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", qgetenv("QT_QPA_PLATFORM").isEmpty() ? "offscreen" : qgetenv("QT_QPA_PLATFORM"));
    QGuiApplication app(argc, argv);
    QLoggingCategory::setFilterRules(QStringLiteral("kova=false"));
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    std::printf("\nsummary\n");
    for (const auto& [name, value] : g_cameraResults)
        std::printf("  %-50s %s\n", name.c_str() + 2, value.c_str());
    return 0;
}
