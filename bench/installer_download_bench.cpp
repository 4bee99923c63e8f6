// The window thread while a large installer downloads and is checked: its chunks are written
// and its digest taken on workers, so this thread should never go long without turning its
// event loop. A beat every 5 ms measures what this thread itself spent between two beats
// (its own CPU time, so that a busy machine that leaves it waiting for a core does not count).
// Aim: the longest stall under 50 ms for a 64 MiB installer.
#include "data/updater/update_downloader.h"
#include "support/fake_server/fake_chat_server.h"
#include "support/fake_server/fake_server_thread.h"
#include "support/fake_server/plain_transport_for_https.h"
#include "support/harness/await_task.h"

#include "common/smoke.h"

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QTemporaryDir>
#include <QThread>
#include <QTimer>

#include <ctime>

namespace {

qint64 threadCpuNs()
{
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return qint64(now.tv_sec) * 1'000'000'000 + now.tv_nsec;
}

void BM_InstallerDownloadLongestStall(benchmark::State& state)
{
    const qsizetype size = state.range(0) * 1024 * 1024;
    QByteArray body(size, '\0');
    for (qsizetype i = 0; i < size; ++i)
        body[i] = char(i * 7 % 251);
    // The server sends from a thread of its own: only the client's work is on this one.
    const FakeServerThread remote([&body](FakeServerState& state) { state.updateFiles.insert(QStringLiteral("big.exe"), body); });
    const quint16 port = remote.port();
    const QString base = QStringLiteral("https://127.0.0.1:%1").arg(port);
    UpdateManifest manifest;
    manifest.version = QStringLiteral("2.0.0");
    manifest.url = base + QStringLiteral("/public/update/big.exe");
    manifest.sha256 = QString::fromLatin1(QCryptographicHash::hash(body, QCryptographicHash::Sha256).toHex());
    auto network = std::make_shared<PlainTransportForHttps>();

    std::vector<double> stallsMs;
    for (auto _ : state) {
        QTemporaryDir folder;
        UpdateDownloader downloader(network, base);
        qint64 lastBeat = threadCpuNs();
        qint64 longest = 0;
        QTimer beat;
        beat.setTimerType(Qt::PreciseTimer);
        beat.setInterval(5);
        QObject::connect(&beat, &QTimer::timeout, [&] {
            const qint64 now = threadCpuNs();
            longest = std::max(longest, now - lastBeat);
            lastBeat = now;
        });
        beat.start();
        lastBeat = threadCpuNs();
        awaitTask(downloader.download(manifest, std::make_shared<CancelToken>(), {}, folder.filePath(QStringLiteral("kova.exe"))));
        beat.stop();
        longest = std::max(longest, threadCpuNs() - lastBeat);
        stallsMs.push_back(double(longest) / 1e6);
    }
    std::sort(stallsMs.begin(), stallsMs.end());
    state.counters["longest_stall_ms_median"] = stallsMs[stallsMs.size() / 2];
    state.counters["longest_stall_ms_max"] = stallsMs.back();
}
// The argument: the installer's size in MiB.
BENCHMARK(BM_InstallerDownloadLongestStall)
    ->Arg(benchSize(64, 1))
    ->Iterations(benchSize(5, 1))
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
