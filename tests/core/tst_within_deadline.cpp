#include "core/async/within_deadline.h"
#include "support/harness/test_main.h"
#include "support/platform/fake_clock.h"

#include <QCoro/QCoroSignal>
#include <QTest>

#include <chrono>
#include <memory>
#include <optional>

using namespace std::chrono_literals;

namespace {

QCoro::Task<int> answersAfter(std::shared_ptr<Clock> clock, std::chrono::milliseconds delay)
{
    co_await clock->sleep(delay);
    co_return 7;
}

QCoro::Task<int> answersWhenWoken(WakeSignal* answer)
{
    co_await qCoro(answer, &WakeSignal::fired);
    co_return 7;
}

struct Outcome {
    int finishedTimes = 0;
    std::optional<int> value;
};

QCoro::Task<> race(std::shared_ptr<Clock> clock, std::chrono::milliseconds answerAfter, std::shared_ptr<Outcome> outcome)
{
    outcome->value = co_await withinDeadline(answersAfter(clock, answerAfter), clock, 500ms);
    outcome->finishedTimes += 1;
}

} // namespace

class TestWithinDeadline : public QObject {
    Q_OBJECT

private slots:
    void answerOrNothingByTheLimit_data()
    {
        QTest::addColumn<int>("answerAfterMs");
        QTest::addColumn<bool>("answered");
        QTest::newRow("well before the limit") << 100 << true;
        QTest::newRow("after the limit") << 900 << false;
        // The answer and the limit fall in one turn of the event loop: the waiter resumes
        // once, with the answer that settled first.
        QTest::newRow("at the limit") << 500 << true;
    }
    void answerOrNothingByTheLimit()
    {
        QFETCH(int, answerAfterMs);
        QFETCH(bool, answered);
        auto clock = std::make_shared<FakeClock>();
        auto outcome = std::make_shared<Outcome>();
        QCoro::Task<> running = race(clock, std::chrono::milliseconds(answerAfterMs), outcome);

        clock->advance(1000ms);
        QCoreApplication::processEvents();
        QCOMPARE(outcome->finishedTimes, 1);
        QCOMPARE(outcome->value.has_value(), answered);
        if (answered)
            QCOMPARE(*outcome->value, 7);
    }

    // The answer's resumption is already queued when the limit passes: the limit wakes the
    // waiter, the answer settles before the waiter runs and is taken, and the waiter is not
    // woken a second time (a second resumption would run on a finished coroutine: the
    // sanitised build reports it).
    void answerQueuedAsTheLimitPassesWakesOnce()
    {
        auto clock = std::make_shared<FakeClock>();
        auto outcome = std::make_shared<Outcome>();
        WakeSignal answer;
        QCoro::Task<> running = [](std::shared_ptr<Clock> clock, WakeSignal* answer,
                                   std::shared_ptr<Outcome> outcome) -> QCoro::Task<> {
            outcome->value = co_await withinDeadline(answersWhenWoken(answer), clock, 500ms);
            outcome->finishedTimes += 1;
        }(clock, &answer, outcome);

        answer.fire();
        clock->advance(500ms);
        QCoreApplication::processEvents();
        QCoreApplication::processEvents();
        QCOMPARE(outcome->finishedTimes, 1);
        QCOMPARE(outcome->value, std::optional<int>(7));
    }
};

KOVA_TEST_GUILESS_MAIN(TestWithinDeadline)
#include "tst_within_deadline.moc"
