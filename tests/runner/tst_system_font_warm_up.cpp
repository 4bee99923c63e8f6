// fontconfig's configuration loaded on a worker while the UI thread starts: the toolkit uses
// what the worker loaded, and nothing on the UI thread waits for the worker.

#include "platform/linux/system_font_warm_up.h"
#include "support/harness/test_main.h"

#include <QFontDatabase>
#include <QFontInfo>
#include <QTest>

#include <fontconfig/fontconfig.h>

#include <atomic>
#include <chrono>
#include <future>
#include <thread>

using namespace kova::host;
using namespace std::chrono_literals;

class SystemFontWarmUpTest : public QObject {
    Q_OBJECT

private slots:
    // First in the process, before anything has asked fontconfig for its configuration: the
    // configuration the worker loaded is the process's, and the toolkit's font database takes
    // it instead of loading its own.
    void theToolkitUsesTheConfigurationLoadedAhead()
    {
        FcConfig* loadedAhead = nullptr;
        SystemFontWarmUp warmUp([&loadedAhead] {
            SystemFontWarmUp::loadFontConfiguration();
            loadedAhead = FcConfigGetCurrent();
        });
        warmUp.start();
        warmUp.finish(); // what the worker wrote is visible from here on
        QVERIFY(loadedAhead);

        QVERIFY(QFontDatabase::families().contains(QStringLiteral("DejaVu Sans")));
        QCOMPARE(FcConfigGetCurrent(), loadedAhead);
    }

    // A worker that is slow (here: held until the fonts have been used) delays nothing: the
    // UI thread's fonts load without it. Were anything to wait for the worker, the worker
    // would give up holding after its limit and the test fail.
    void nothingWaitsForASlowWorker()
    {
        std::promise<void> release;
        const std::shared_future<void> released = release.get_future().share();
        std::atomic<bool> heldToTheLimit = false;
        SystemFontWarmUp warmUp([released, &heldToTheLimit] {
            if (released.wait_for(20s) == std::future_status::timeout)
                heldToTheLimit = true;
            SystemFontWarmUp::loadFontConfiguration();
        });
        warmUp.start();

        const QFont font(QStringLiteral("DejaVu Sans"), 11);
        const QString family = QFontInfo(font).family();
        release.set_value();
        warmUp.finish();

        QVERIFY(!heldToTheLimit);
        QCOMPARE(family, QStringLiteral("DejaVu Sans"));
    }

    void theWorkRunsOnceAndIsOverWhenFinished()
    {
        std::atomic<int> runs = 0;
        std::promise<void> release;
        const std::shared_future<void> released = release.get_future().share();
        SystemFontWarmUp warmUp([released, &runs] {
            released.wait();
            ++runs;
        });
        warmUp.finish(); // not started: nothing to wait for
        warmUp.start();
        warmUp.start();
        release.set_value();
        warmUp.finish();
        QCOMPARE(runs.load(), 1);
        warmUp.finish();
        QCOMPARE(runs.load(), 1);
    }

    void aWarmUpNeverFinishedIsJoinedWhenItGoes()
    {
        std::atomic<bool> ran = false;
        {
            SystemFontWarmUp warmUp([&ran] {
                std::this_thread::yield();
                ran = true;
            });
            warmUp.start();
        }
        QVERIFY(ran);
    }
};

KOVA_TEST_MAIN(SystemFontWarmUpTest)
#include "tst_system_font_warm_up.moc"
