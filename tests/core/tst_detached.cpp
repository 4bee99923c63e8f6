/*
 * Checks how detached runs work nobody awaits: a failure ends as one log line, a success logs
 * nothing, and the work goes on after its caller has returned. The work comes as a running task,
 * as a callable that returns a task, or as a lambda that is itself a coroutine. A WakeSignal holds
 * the coroutine at its co_await, so a test can look at the state before and after it resumes.
 * LogCapture or a logger observer collects the lines to count.
 */
#include "core/async/detached.h"
#include "core/async/wake_signal.h"
#include "support/harness/log_capture.h"
#include "support/harness/test_main.h"

#include <QCoro/QCoroSignal>

#include <QTest>

#include <algorithm>
#include <memory>
#include <stdexcept>

namespace {

// Throws before any suspension. QCoro tasks start eagerly, so the caller receives a task that is
// already finished and holds the exception.
QCoro::Task<int> failsAtOnce()
{
    throw std::runtime_error("disk full");
    co_return 0;
}

// Fails after `wake` fires; at once without one.
QCoro::Task<> failsAfterWaking(WakeSignal* wake)
{
    // With a null signal the coroutine skips the wait and fails during the call itself.
    if (wake)
        co_await qCoro(wake, &WakeSignal::fired);
    throw std::runtime_error("disk full");
}

// The counter is passed by value, so the coroutine frame owns a share of it and can still write to
// it after the caller is gone. The signal is a plain pointer and has to outlive the wait.
QCoro::Task<int> answersAfterWaking(WakeSignal* wake, std::shared_ptr<int> reached)
{
    co_await qCoro(wake, &WakeSignal::fired);
    *reached += 1;
    co_return 42;
}

// How a test starts its work: an already started task, or a callable that starts one.
enum class Start { Task, Callable, CoroutineLambda };

// Matches only the start of a line, so text that a logger adds after the tag does not affect the
// count.
int countStartingWith(const LogCapture& log, const QString& prefix)
{
    int count = 0;
    for (const QString& line : log.lines()) {
        if (line.startsWith(prefix))
            ++count;
    }
    return count;
}

} // namespace

class TestDetached : public QObject {
    Q_OBJECT
private slots:
    void aFailureIsLoggedOnceWithItsTag_data()
    {
        QTest::addColumn<Start>("start");
        QTest::addColumn<bool>("waits");
        QTest::newRow("task failing at once") << Start::Task << false;
        QTest::newRow("task failing after a wait") << Start::Task << true;
        QTest::newRow("callable's task failing at once") << Start::Callable << false;
        QTest::newRow("callable's task failing after a wait") << Start::Callable << true;
        QTest::newRow("coroutine lambda failing after a wait") << Start::CoroutineLambda << true;
    }
    void aFailureIsLoggedOnceWithItsTag()
    {
        QFETCH(Start, start);
        QFETCH(bool, waits);
        LogCapture log;
        WakeSignal wake;
        const QString tag = QStringLiteral("[test] cleanup");

        switch (start) {
        case Start::Task:
            if (waits)
                detached(failsAfterWaking(&wake), tag);
            else
                detached(failsAtOnce(), tag);
            break;
        case Start::Callable:
            // A null signal makes the callable's task fail before the callable returns; with the
            // signal the failure comes after the wake.
            detached([&wake, waits] { return failsAfterWaking(waits ? &wake : nullptr); }, tag);
            break;
        case Start::CoroutineLambda:
            // The captures of a coroutine lambda live in the lambda object, not in the coroutine
            // frame. The object passed here is a temporary, so detached has to keep it for as long
            // as the coroutine may use it.
            detached([wake = &wake]() -> QCoro::Task<> {
                co_await qCoro(wake, &WakeSignal::fired);
                throw std::runtime_error("disk full");
            }, tag);
            break;
        }
        if (waits) {
            // Nothing may be logged before the signal fires, which shows that the task is really
            // suspended and has not failed early.
            QCOMPARE(countStartingWith(log, tag), 0);
            wake.fire();
        }

        // Runs the event loop until the line appears, since the coroutine may resume only after
        // fire() has returned.
        QTRY_COMPARE(countStartingWith(log, tag), 1);
        const QStringList lines = log.lines();
        // The search result can be dereferenced because the check above leaves the function unless
        // a matching line exists.
        const QString line = *std::find_if(lines.begin(), lines.end(), [&](const QString& l) { return l.startsWith(tag); });
        QVERIFY2(line.startsWith(QStringLiteral("[test] cleanup failed")), qPrintable(line));
        QVERIFY2(line.contains(QStringLiteral("disk full")), qPrintable(line));
        // One more turn of the event loop gives a second, unwanted line the chance to appear
        // before the count is taken again.
        QCoreApplication::processEvents();
        QCOMPARE(countStartingWith(log, tag), 1);
    }

    void whatTheCallableThrowsBeforeItsTaskIsLogged()
    {
        LogCapture log;
        // Not a coroutine: it throws to its caller instead of handing over a task.
        const auto start = []() -> QCoro::Task<> { throw std::runtime_error("no repository"); };
        detached(start, QStringLiteral("[test] refresh"));

        // Compared without running the event loop: the exception leaves the callable directly, so
        // it must be logged before detached returns.
        QCOMPARE(countStartingWith(log, QStringLiteral("[test] refresh failed")), 1);
        QVERIFY(log.lines().join(QLatin1Char('\n')).contains(QStringLiteral("no repository")));
    }

    // Lines whose words are fixed are logged as given, at the level given, with the error.
    void aFailureLineIsLoggedAsWritten_data()
    {
        QTest::addColumn<bool>("debugLevel");
        QTest::addColumn<QtMsgType>("expectedType");
        QTest::newRow("debug") << true << QtDebugMsg;
        QTest::newRow("warning") << false << QtWarningMsg;
    }
    void aFailureLineIsLoggedAsWritten()
    {
        QFETCH(bool, debugLevel);
        QFETCH(QtMsgType, expectedType);
        QList<QPair<QtMsgType, QString>> seen;
        // The observer also receives the message type, which the plain lines of the other tests do
        // not show. It refers to the local list, so it must not stay installed after this
        // function.
        const AppLogger::Observer previous = AppLogger::instance().setObserver(
            [&seen](QtMsgType type, const QString& line) { seen.append({type, line}); });
        const QString text = QStringLiteral("[test] markDelivered falhou");

        // The task has already failed when it is handed over, so its line is logged while the
        // observer is still in place.
        detached(failsAtOnce(), debugLevel ? FailureLine::debug(text) : FailureLine::warning(text));
        // Put back before the first comparison, because a failing QCOMPARE returns at once and
        // would leave an observer that refers to a destroyed list.
        AppLogger::instance().setObserver(previous);

        QCOMPARE(seen.size(), 1);
        QCOMPARE(seen.front().first, expectedType);
        QVERIFY2(seen.front().second.startsWith(text), qPrintable(seen.front().second));
        // A tag gets " failed" added, as the tests above expect; a finished failure line must not,
        // or it would read "falhou failed".
        QVERIFY2(!seen.front().second.contains(QStringLiteral("falhou failed")), qPrintable(seen.front().second));
        QVERIFY2(seen.front().second.contains(QStringLiteral("disk full")), qPrintable(seen.front().second));
    }

    void aTaskThatFinishesLogsNothingAndKeepsRunningAfterTheCaller_data()
    {
        QTest::addColumn<Start>("start");
        QTest::newRow("task") << Start::Task;
        QTest::newRow("callable") << Start::Callable;
        QTest::newRow("coroutine lambda") << Start::CoroutineLambda;
    }
    void aTaskThatFinishesLogsNothingAndKeepsRunningAfterTheCaller()
    {
        QFETCH(Start, start);
        LogCapture log;
        WakeSignal wake;
        const auto reached = std::make_shared<int>(0);
        const QString tag = QStringLiteral("[test] background");

        // The caller's frame (and the callable's temporaries) are gone when the task resumes.
        const auto startFromAFunctionThatReturns = [&] {
            switch (start) {
            case Start::Task:
                detached(answersAfterWaking(&wake, reached), tag);
                break;
            case Start::Callable:
                detached([&wake, reached] { return answersAfterWaking(&wake, reached); }, tag);
                break;
            case Start::CoroutineLambda:
                // Only the lambda object holds `extra`, and it is read after the wake. The counter
                // can go from 0 to 1 only if detached has kept the lambda alive beyond this
                // function.
                detached([wake = &wake, reached, extra = std::make_shared<int>(1)]() -> QCoro::Task<> {
                    co_await qCoro(wake, &WakeSignal::fired);
                    *reached += *extra;
                }, tag);
                break;
            }
        };
        startFromAFunctionThatReturns();
        // Still 0, so the work is waiting for the signal and the later 1 comes from the resumed
        // part.
        QCOMPARE(*reached, 0);

        wake.fire();
        QTRY_COMPARE(*reached, 1);
        // Lets a late log line arrive before the check that there is none.
        QCoreApplication::processEvents();
        QCOMPARE(countStartingWith(log, tag), 0);
    }
};

KOVA_TEST_GUILESS_MAIN(TestDetached)
#include "tst_detached.moc"
