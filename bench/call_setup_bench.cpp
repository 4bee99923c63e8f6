// Call set-up on this machine: from the start of every engine to every pair of users
// receiving each other's audio, for 2 and 3 users in a full mesh. The engines run on
// GStreamer's webrtcbin with test sources, ICE on 127.0.0.1 only, signalling through the
// in-process fake chat server (polled once a second, as the engine does when no live
// channel delivers the signals), so the figure includes the poll cadence.
#include "support/harness/await_task.h"
#include "support/harness/loopback_call_party.h"

#include "common/smoke.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QJsonArray>
#include <QLoggingCategory>
#include <QTest>

#include <benchmark/benchmark.h>

#include <cstdio>
#include <map>
#include <memory>

namespace {

std::map<std::string, std::string> g_results;

void BM_CallSetUp(benchmark::State& state)
{
    const int users = int(state.range(0));
    const QStringList names = QStringList{"ana", "bruno", "carla"}.mid(0, users);
    qint64 callId = 1000;
    QList<double> seconds;
    for (auto _ : state) {
        FakeChatServer server;
        server.start();
        server.state().callSignals.iceReply = QJsonObject{{"iceServers", QJsonArray{QJsonObject{{"urls", QJsonArray()}}}}};
        std::vector<std::unique_ptr<LoopbackCallParty>> parties;
        for (const QString& name : names)
            parties.push_back(std::make_unique<LoopbackCallParty>(server, name));
        const Call call = seedLoopbackCall(server, ++callId, names, false);

        QElapsedTimer timer;
        timer.start();
        for (int i = 0; i < users; ++i) {
            QStringList others = names;
            others.removeAt(i);
            if (i == 0)
                awaitTask(parties[0]->engine().startOutgoing(call, names.at(0), others));
            else
                awaitTask(parties[size_t(i)]->engine().acceptIncoming(call, names.at(i), others));
        }
        const auto allHear = [&] {
            for (int i = 0; i < users; ++i)
                for (const QString& other : names)
                    if (other != names.at(i) && parties[size_t(i)]->audioBuffersFrom(other) == 0)
                        return false;
            return true;
        };
        const bool connected = QTest::qWaitFor(allHear, 60000);
        const double elapsed = double(timer.nsecsElapsed()) / 1e9;
        state.SetIterationTime(elapsed);
        if (!connected) {
            state.SkipWithError("the call did not connect within 60 s");
            break;
        }
        seconds.append(elapsed);
        for (auto& party : parties)
            awaitTask(party->engine().hangup());
    }
    if (!seconds.isEmpty()) {
        std::sort(seconds.begin(), seconds.end());
        char line[128];
        std::snprintf(line, sizeof line, "%.2f-%.2f s (median %.2f s)", seconds.first(), seconds.last(),
                      seconds.at(seconds.size() / 2));
        g_results["call set-up, " + std::to_string(users) + " users"] = line;
    }
}

} // namespace

BENCHMARK(BM_CallSetUp)->Apply(benchArgs<2, 3>)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(benchSize(5, 1));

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
    for (const auto& [name, value] : g_results)
        std::printf("  %-45s %s\n", name.c_str(), value.c_str());
    return 0;
}
