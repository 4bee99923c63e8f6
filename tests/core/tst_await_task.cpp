/*
 * Checks that awaitTask hands back what a coroutine co_returns, and that an exception thrown
 * inside a value or void task reaches the caller.
 */
#include "support/harness/await_task.h"
#include "support/harness/test_main.h"

#include <QTest>
#include <stdexcept>

namespace {
QCoro::Task<int> answer() { co_return 42; }
QCoro::Task<int> failing()
{
    throw std::runtime_error("boom");
    // Never reached, yet needed: a co_return makes this a coroutine, so the throw is stored in the
    // task.
    co_return 0;
}
QCoro::Task<> failingVoid()
{
    throw std::runtime_error("boom");
    co_return;
}
} // namespace

class TestAwaitTask : public QObject {
    Q_OBJECT
private slots:
    void returnsTheValue() { QCOMPARE(awaitTask(answer()), 42); }
    void rethrowsInsteadOfHanging()
    {
        QVERIFY_THROWS_EXCEPTION(std::runtime_error, awaitTask(failing()));
        QVERIFY_THROWS_EXCEPTION(std::runtime_error, awaitTask(failingVoid()));
    }
};

KOVA_TEST_GUILESS_MAIN(TestAwaitTask)
#include "tst_await_task.moc"
