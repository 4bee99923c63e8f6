/*
 * Checks that ringback start and stop requests take effect in the order they were made, and that a
 * screen wake lock is taken and released along with its service. The ringback service builds tones
 * through the factory passed in init(), and each tone writes to one shared ToneRecord, where the
 * tests read the counts. A failing or waiting load is scripted by setting failLoad or loadGate on
 * that record before start(). The wake lock tests need no tone: they pass a callback over a
 * FakeScreenWakeLock and read the switches it recorded.
 */
#include "features/calls/data/call_ringback_service.h"
#include "features/calls/data/call_screen_awake_service.h"
#include "support/harness/await_task.h"
#include "support/harness/log_capture.h"
#include "support/harness/test_main.h"
#include "support/platform/fake_screen_wake_lock.h"
#include "support/platform/fake_web_rtc_stack.h"

#include <QTest>

#include <stdexcept>

namespace {

/// What the scripted tones did, shared by every tone one service makes.
struct ToneRecord {
    int made = 0;
    // Counts real loads only: loading a tone that is already loaded leaves it unchanged.
    int loads = 0;
    int plays = 0;
    int stops = 0;
    int discards = 0;
    bool playing = false;
    bool failLoad = false;
    // Null means that loading does not wait. When set, it must be released, or a pending start and
    // the requests queued behind it never finish.
    std::shared_ptr<FakeRtcGate> loadGate;
};

// Makes no sound and only counts. Its tasks finish at once, except carregar() while a gate holds
// it.
class ScriptedTone final : public RingbackTone {
public:
    explicit ScriptedTone(std::shared_ptr<ToneRecord> record)
        : m_record(std::move(record))
    {
    }
    QCoro::Task<> carregar() override
    {
        // The copy lives in the coroutine's frame and keeps the record alive while the load is
        // suspended at the gate.
        const auto record = m_record;
        if (record->loadGate) {
            auto waiting = record->loadGate->wait();
            co_await waiting;
        }
        // Thrown before m_loaded is set, so a failed tone stays unloaded and the next attempt
        // fails again.
        if (record->failLoad)
            throw std::runtime_error("asset missing");
        if (!m_loaded)
            ++record->loads;
        m_loaded = true;
    }
    QCoro::Task<> tocar() override
    {
        ++m_record->plays;
        m_record->playing = true;
        co_return;
    }
    QCoro::Task<> parar() override
    {
        ++m_record->stops;
        m_record->playing = false;
        co_return;
    }
    QCoro::Task<> descartar() override
    {
        ++m_record->discards;
        // Loading again after a discard would count as a new load.
        m_loaded = false;
        co_return;
    }

private:
    std::shared_ptr<ToneRecord> m_record;
    bool m_loaded = false;
};

} // namespace

// The ringback tone's serial chain of start and stop requests, and the in-call screen's
// display wake lock.
class TestCallRingback : public QObject {
    Q_OBJECT

    std::shared_ptr<ToneRecord> m_record;
    std::unique_ptr<CallRingbackService> m_service;

private slots:
    void init()
    {
        m_record = std::make_shared<ToneRecord>();
        auto record = m_record;
        // The lambda holds its own reference to the record, so the tones and the test see the same
        // counters, and made grows by one for each tone the service asks for.
        m_service = std::make_unique<CallRingbackService>([record] {
            ++record->made;
            return std::make_unique<ScriptedTone>(record);
        });
    }
    void cleanup()
    {
        // Lets a load that is still waiting finish before the service is destroyed.
        if (m_record->loadGate)
            m_record->loadGate->release();
        m_service.reset();
    }

    void startStopStartPlaysLoadedOnce()
    {
        auto a = m_service->start();
        auto b = m_service->stop();
        auto c = m_service->start();
        // The requests run one after another, so awaiting the last one is enough for all three.
        // The second start reuses the loaded tone, hence one load and one tone made.
        awaitTask(std::move(c));
        QVERIFY(m_record->playing);
        QCOMPARE(m_record->loads, 1);
        QCOMPARE(m_record->made, 1);
        QVERIFY(m_service->tocando());
    }

    void stopWhileLoadingNeverPlays()
    {
        m_record->loadGate = std::make_shared<FakeRtcGate>();
        auto starting = m_service->start();
        auto stopping = m_service->stop();
        // Opened only after both requests are queued, so the stop is already known when the load
        // ends. start() has to notice it then and skip playing, which plays at 0 confirms.
        m_record->loadGate->release();
        awaitTask(std::move(stopping));
        QCOMPARE(m_record->plays, 0);
        QVERIFY(!m_service->tocando());
    }

    void requestsApplyInOrder()
    {
        awaitTask(m_service->start());
        auto stopping = m_service->stop();
        auto starting = m_service->start();
        auto stoppingAgain = m_service->stop();
        // After start, stop, start, stop the last request decides, and the tone is silent. It was
        // loaded by the first start and is not loaded again.
        awaitTask(std::move(stoppingAgain));
        QVERIFY(!m_record->playing);
        QCOMPARE(m_record->loads, 1);
    }

    void startAfterDisposeDoesNothing()
    {
        awaitTask(m_service->start());
        awaitTask(m_service->dispose());
        // Disposing while the tone plays both stops and discards it. The counts after the later
        // start are still 1, so that start neither plays nor makes a tone.
        QCOMPARE(m_record->stops, 1);
        QCOMPARE(m_record->discards, 1);
        awaitTask(m_service->start());
        QCOMPARE(m_record->plays, 1);
        QCOMPARE(m_record->made, 1);
    }

    void failingAssetLogsEachStart()
    {
        LogCapture log;
        m_record->failLoad = true;
        awaitTask(m_service->start());
        awaitTask(m_service->stop());
        awaitTask(m_service->start());
        // One line for each start and none for the stop between them: a failed load is tried
        // again, and its exception does not reach the caller.
        QCOMPARE(log.lines().filter("[call] ringback falhou").size(), 2);
        QVERIFY(!m_service->tocando());
        QCOMPARE(m_record->plays, 0);
    }

    void stopWithoutStartDoesNothing()
    {
        LogCapture log;
        awaitTask(m_service->stop());
        // The tone is made on demand, so a stop with nothing started creates none.
        QCOMPARE(m_record->made, 0);
        QVERIFY(log.lines().filter("[call]").isEmpty());
    }

    void sincronizar_data()
    {
        QTest::addColumn<bool>("isCaller");
        // The enums travel as int, which needs no metatype registration, and are cast back in the
        // test.
        QTest::addColumn<int>("phase");
        QTest::addColumn<int>("state");
        QTest::addColumn<bool>("plays");
        // The only row that plays: the user is the caller, the phase is Ringing and the call is
        // still Connecting. Each row below changes one of the three.
        QTest::newRow("caller, ringing") << true << int(RtcPhase::Ringing) << int(RtcCallState::Connecting) << true;
        QTest::newRow("caller, preparing") << true << int(RtcPhase::Preparing) << int(RtcCallState::Connecting) << false;
        QTest::newRow("caller, answered") << true << int(RtcPhase::Connecting) << int(RtcCallState::Connecting) << false;
        QTest::newRow("caller, connected") << true << int(RtcPhase::Ringing) << int(RtcCallState::Connected) << false;
        QTest::newRow("caller, ended") << true << int(RtcPhase::Ringing) << int(RtcCallState::Ended) << false;
        QTest::newRow("callee, ringing") << false << int(RtcPhase::Ringing) << int(RtcCallState::Connecting) << false;
    }
    void sincronizar()
    {
        QFETCH(bool, isCaller);
        QFETCH(int, phase);
        QFETCH(int, state);
        QFETCH(bool, plays);
        // Starts the tone first, so the rows that expect silence prove that a playing tone is
        // stopped, not merely that none was started.
        awaitTask(m_service->sincronizar(true, RtcPhase::Ringing, RtcCallState::Connecting));
        awaitTask(m_service->sincronizar(isCaller, RtcPhase(phase), RtcCallState(state)));
        QCOMPARE(m_record->playing, plays);
    }

    // --- Wake lock ------------------------------------------------------------------------------

    void wakeLockHeldWhileOpen_data()
    {
        QTest::addColumn<bool>("failOn");
        // The values passed to the lock, in order. A refused lock shows a single true, because
        // nothing was held that could be released.
        QTest::addColumn<QList<bool>>("switches");
        QTest::addColumn<QString>("logged");
        QTest::newRow("held, then released") << false << QList<bool>{true, false} << QString();
        QTest::newRow("refused: logged, never released") << true << QList<bool>{true} << QString("[call] wakelock on falhou");
    }
    void wakeLockHeldWhileOpen()
    {
        QFETCH(bool, failOn);
        QFETCH(QList<bool>, switches);
        QFETCH(QString, logged);
        LogCapture log;
        FakeScreenWakeLock lock;
        lock.failOn = failOn;
        // The callback refers to the local lock, which is declared first and therefore outlives
        // the service.
        CallScreenAwakeService awake([&lock](bool on) { return lock.setHeld(on, "Chamada em curso"); });
        awaitTask(awake.start(true));
        QCOMPARE(awake.wakelockAtivo(), !failOn);
        awaitTask(awake.stop());
        // The second stop must add no switch: the list stays true, false.
        awaitTask(awake.stop());
        QCOMPARE(lock.switches, switches);
        QVERIFY(!lock.held);
        if (!logged.isEmpty())
            QVERIFY(log.has(logged));
    }

    void wakeLockReleaseFailureIsOnlyLogged()
    {
        LogCapture log;
        FakeScreenWakeLock lock;
        lock.failOff = true;
        CallScreenAwakeService awake([&lock](bool on) { return lock.setHeld(on, "Chamada em curso"); });
        awaitTask(awake.start(false));
        awaitTask(awake.stop());
        QVERIFY(log.has("[call] wakelock off falhou"));
        // The service counts the lock as given up even though the release failed, and stop()
        // completes without throwing.
        QVERIFY(!awake.wakelockAtivo());
    }
};

KOVA_TEST_GUILESS_MAIN(TestCallRingback)
#include "tst_call_ringback.moc"
