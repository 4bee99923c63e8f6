#include "gst_call_fixture.h"
#include "core/async/run_on_worker.h"
#include "plugins/webrtc/gst_capture_session.h"
#include "plugins/webrtc/gst_take_down.h"
#include "plugins/webrtc/gst_web_rtc_stack.h"
#include "support/harness/loopback_call_party.h"
#include "support/harness/test_main.h"
#include "support/platform/glib_critical_log.h"
#include "support/platform/gst_gate_element.h"
#include "support/platform/gst_inspection.h"

#include <gst/gst.h>

#include <QScopeGuard>
#include <QTest>
#include <QThreadPool>

#include <atomic>
#include <memory>

namespace {

using namespace GstInspection;

/// An element added to the running `pipeline`, and whether GStreamer has freed it since.
struct PlayingElement {
    GstElement* element = nullptr;
    std::shared_ptr<std::atomic<bool>> freed = std::make_shared<std::atomic<bool>>(false);

    PlayingElement(GstElement* pipeline, GstElement* made)
        : element(made)
    {
        g_object_weak_ref(
            G_OBJECT(element), [](gpointer data, GObject*) { static_cast<std::atomic<bool>*>(data)->store(true); },
            freed.get());
        gst_bin_add(GST_BIN(pipeline), element);
        gst_element_sync_state_with_parent(element);
    }
};

} // namespace

// An element whose stop gives up (it refuses it, or blocks in it) stays stopped whatever its
// pipeline does after, holds no take-down that comes later, and is stopped and freed with the
// pipeline, never freed running.
class TestGstTakeDown : public QObject {
    Q_OBJECT
private slots:
    void initTestCase()
    {
        if (const QString missing = gstCallElementsMissing(); !missing.isEmpty())
            QSKIP(qPrintable(missing));
        QVERIFY(GstGateElement::registerOnce());
    }

    void anElementWhoseStopGaveUpStaysStoppedUntilThePipelineStops_data()
    {
        QTest::addColumn<bool>("refuse");
        QTest::addColumn<int>("stateAfter");
        // Its state once the pipeline has changed and the element would stop: the refused
        // stop is not tried again until the pipeline stops; the blocked one goes on.
        QTest::newRow("refuses its stop") << true << int(GST_STATE_PAUSED);
        QTest::newRow("blocks in its stop") << false << int(GST_STATE_NULL);
    }
    void anElementWhoseStopGaveUpStaysStoppedUntilThePipelineStops()
    {
        QFETCH(bool, refuse);
        QFETCH(int, stateAfter);
        GLibCriticalLog log;
        // One take-down thread: a stop that held it would hold every take-down after it.
        QThreadPool* threads = GstTakeDown::threads();
        const int threadCount = threads->maxThreadCount();
        threads->setMaxThreadCount(1);
        const auto restoreThreads = qScopeGuard([threads, threadCount] { threads->setMaxThreadCount(threadCount); });

        auto session = GstCaptureSession::adopt(GstCaptureSession::launch(LoopbackCallParty::stackOptions(), false), false);
        GstElement* pipeline = session->pipeline;
        GstElement* made = gst_element_factory_make(GstGateElement::kStubbornName, nullptr);
        g_object_set(made, "refuse", gboolean(refuse), nullptr);
        const PlayingElement stubborn(pipeline, made);
        const PlayingElement other(pipeline, gst_element_factory_make("queue", nullptr));
        QTRY_COMPARE(stateOf(stubborn.element), GST_STATE_PLAYING);

        GstGateElement::shut();
        const auto openAtTheEnd = qScopeGuard([] { GstGateElement::open(); });
        auto givingUp = runOnWorker(threads, [pipeline, element = GST_ELEMENT(gst_object_ref(stubborn.element))] {
            GstTakeDown::remove(pipeline, element);
        });
        auto removingOther = runOnWorker(threads, [pipeline, element = GST_ELEMENT(gst_object_ref(other.element))] {
            GstTakeDown::remove(pipeline, element);
        });
        // The take-down after it ends while the stubborn element still refuses (or blocks).
        QTRY_VERIFY(other.freed->load());
        QTRY_VERIFY(givingUp.isFinished());
        QVERIFY(holds(pipeline, stubborn.element));
        QCOMPARE(GstGateElement::holding(), !refuse);

        // The pipeline changes state on GStreamer's threads, as a bin does after an element
        // of it has started (a change that waits for an element blocked in its stop): the
        // element given up is not started again.
        std::atomic<bool> changed = false;
        gst_element_call_async(
            pipeline,
            [](GstElement* changing, gpointer done) {
                gst_element_set_state(changing, GST_STATE_PLAYING);
                static_cast<std::atomic<bool>*>(done)->store(true);
            },
            &changed, nullptr);
        GstGateElement::open();
        QTRY_VERIFY(changed.load());
        QCOMPARE(int(stateOf(stubborn.element)), stateAfter);

        // It stops with the pipeline and is freed.
        session.reset();
        QTRY_VERIFY(stubborn.freed->load());
        QTRY_COMPARE(GstCaptureSession::livePipelines(), 0);
        QCOMPARE(log.criticals(), QStringList());
    }
};

KOVA_TEST_GUILESS_MAIN(TestGstTakeDown)
#include "tst_gst_take_down.moc"
