// The processor time an established one-to-one video call costs on this machine: two
// engines in one process on GStreamer's webrtcbin with test sources (320×240 at 15 frames a
// second, VP8 and Opus), ICE on 127.0.0.1 only, each showing the other's video and its own
// camera in video sinks as the call screen does. The figure is the process's CPU time over
// a stretch of the connected call, as a share of one core, for both ends together.
#include "support/harness/await_task.h"
#include "support/harness/loopback_call_party.h"

#include "common/smoke.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QJsonArray>
#include <QLoggingCategory>
#include <QTest>
#include <QVideoSink>

#include <benchmark/benchmark.h>

#include <sys/resource.h>

#include <algorithm>
#include <cstdio>
#include <map>

namespace {

// Measures how much of one core a connected two-way video call uses, with both ends and the fake
// server inside this process. Each iteration builds a fresh server and two parties, connects them,
// attaches four sinks, and reads the process's CPU time before and after a timed wait. The shares
// gather across iterations and become one text line in this map. The map is printed by main after
// the benchmark library has finished its own report.
std::map<std::string, std::string> g_videoCpuResults;

// User plus system time of the whole process, so GStreamer's streaming threads count as well as
// the main thread. The caller uses the difference between two readings.
double processCpuSeconds()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    // Seconds and microseconds are summed apart, so no carry is needed: 2 s + 1 s and 700,000 +
    // 600,000 µs give 3 + 1.3 = 4.3.
    return double(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) + double(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

void BM_VideoCallCpu(benchmark::State& state)
{
    const QStringList names{"ana", "bruno"};
    QList<double> shares;
    qint64 callId = 2000;
    for (auto _ : state) {
        FakeChatServer server;
        server.start();
        server.state().callSignals.iceReply = QJsonObject{{"iceServers", QJsonArray{QJsonObject{{"urls", QJsonArray()}}}}};
        LoopbackCallParty ana(server, "ana");
        LoopbackCallParty bruno(server, "bruno");
        const Call call = seedLoopbackCall(server, ++callId, names, true);
        awaitTask(ana.engine().startOutgoing(call, "ana", {"bruno"}));
        awaitTask(bruno.engine().acceptIncoming(call, "bruno", {"ana"}));
        // Over 15 buffers each way is about a second of video at 15 frames a second, which puts
        // connecting and decoder start-up before the first reading.
        if (!QTest::qWaitFor([&] { return ana.videoBuffersFrom("bruno") > 15 && bruno.videoBuffersFrom("ana") > 15; }, 60000)) {
            state.SkipWithError("the call did not connect within 60 s");
            break;
        }
        const std::shared_ptr<RtcMediaStream> anaSeesBruno = ana.engine().remoteStreams().value("bruno");
        const std::shared_ptr<RtcMediaStream> anaCamera = ana.engine().localStream();
        const std::shared_ptr<RtcMediaStream> brunoSeesAna = bruno.engine().remoteStreams().value("ana");
        const std::shared_ptr<RtcMediaStream> brunoCamera = bruno.engine().localStream();
        // A name absent from the map gives an empty pointer, which must be caught before the
        // attach calls below.
        if (!anaSeesBruno || !anaCamera || !brunoSeesAna || !brunoCamera) {
            state.SkipWithError("a stream of the connected call is missing");
            break;
        }
        QVideoSink anaRemote, anaSelf, brunoRemote, brunoSelf;
        anaSeesBruno->attachVideoSink(&anaRemote);
        anaCamera->attachVideoSink(&anaSelf);
        brunoSeesAna->attachVideoSink(&brunoRemote);
        brunoCamera->attachVideoSink(&brunoSelf);
        // Lets the cost of attaching the sinks pass before measuring.
        QTest::qWait(1000);

        QElapsedTimer wall;
        const double cpuBefore = processCpuSeconds();
        wall.start();
        // qWait keeps the event loop running, so the main thread's share of the call's work goes
        // on.
        QTest::qWait(int(state.range(0)) * 1000);
        const double cpu = processCpuSeconds() - cpuBefore;
        const double seconds = double(wall.nsecsElapsed()) / 1e9;
        state.SetIterationTime(seconds);
        // Divides by the measured time, as the wait may overrun. 2.5 s of CPU over 10 s gives 25
        // %; threads running in parallel can take it past 100 %.
        shares.append(100.0 * cpu / seconds);

        // The sinks are locals declared after the streams, so they die first and must be detached
        // before the scope ends.
        anaSeesBruno->detachVideoSink(&anaRemote);
        anaCamera->detachVideoSink(&anaSelf);
        brunoSeesAna->detachVideoSink(&brunoRemote);
        brunoCamera->detachVideoSink(&brunoSelf);
        awaitTask(ana.engine().hangup());
        awaitTask(bruno.engine().hangup());
    }
    if (!shares.isEmpty()) {
        // Sorted, the ends are the range and the middle is the median: index 1 of three, the upper
        // middle one of an even count.
        std::sort(shares.begin(), shares.end());
        char line[160];
        std::snprintf(line, sizeof line, "%.0f-%.0f %% of one core (median %.0f %%)", shares.first(), shares.last(),
                      shares.at(shares.size() / 2));
        g_videoCpuResults["1:1 video call, both ends"] = line;
    }
}

} // namespace

// The argument: the seconds of connected call measured.
BENCHMARK(BM_VideoCallCpu)->Arg(benchSize(10, 1))->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(benchSize(3, 1));

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QLoggingCategory::setFilterRules(QStringLiteral("kova=false\nqt.httpserver.warning=false"));
    const QStringList missing = LoopbackCallParty::missingElements();
    if (!missing.isEmpty()) {
        std::printf("GStreamer elements missing: %s\n", qPrintable(missing.join(QStringLiteral(", "))));
        return 1;
    }
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    std::printf("\nsummary\n");
    for (const auto& [name, value] : g_videoCpuResults)
        std::printf("  %-45s %s\n", name.c_str(), value.c_str());
    return 0;
}
