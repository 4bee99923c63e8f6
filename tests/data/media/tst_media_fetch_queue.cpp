/*
 * Checks how a fetch queue merges requests for one key, using fetches that wait at a gate until
 * the test opens it. The tests start their runOnce tasks first and open a gate afterwards, so the
 * order of request and answer is set by the test and not by timing. Gate and counter sit behind
 * shared pointers, which lets the test and the fetch it handed over work on the same state. Both
 * tests end with one more request for the same key, to show that a finished fetch no longer holds
 * it.
 */
#include "data/media/media_fetch_queue.h"
#include "support/harness/await_task.h"
#include "support/harness/failure_of.h"
#include "support/harness/test_main.h"

#include <QFuture>
#include <QPromise>
#include <QTest>

#include <QCoro/QCoroFuture>

#include <memory>
#include <stdexcept>

namespace {

using QueueResult = MediaFetchQueue::Result;

/// A fetch that answers what the test puts into its gate, counting how often it started.
struct GatedFetch {
    std::shared_ptr<QPromise<QueueResult>> gate = std::make_shared<QPromise<QueueResult>>();
    std::shared_ptr<int> starts = std::make_shared<int>(0);

    // QFuture relies on the promise being started to count as running; whoever awaits the gate
    // then waits for answer() or fail().
    GatedFetch() { gate->start(); }

    MediaFetchQueue::Fetch fetch() const
    {
        // Copies of both shared pointers go into the lambda, so a fetch may outlive the GatedFetch
        // that made it, as the temporary in the failure test does.
        return [gate = gate, starts = starts]() -> QCoro::Task<QueueResult> {
            ++*starts;
            // The future is a local of the coroutine; the captures belong to the lambda and are
            // not touched after the suspension below.
            QFuture<QueueResult> answer = gate->future();
            co_return co_await answer;
        };
    }
    void answer(const QueueResult& result) const
    {
        gate->addResult(result);
        gate->finish();
    }
    void fail(const char* why) const
    {
        // The stored exception is thrown again where the fetch awaits the future, so the fetch
        // itself fails with this text.
        gate->setException(std::make_exception_ptr(std::runtime_error(why)));
        gate->finish();
    }
};

} // namespace

// One fetch per key at a time: who asks meanwhile shares its answer or its failure.
class TestMediaFetchQueue : public QObject {
    Q_OBJECT

private slots:
    void callersOfOneKeyShareOneFetch()
    {
        MediaFetchQueue queue;
        const GatedFetch first;
        const GatedFetch second;
        const GatedFetch otherKey;
        QCoro::Task<QueueResult> a = queue.runOnce(QStringLiteral("audio:1"), first.fetch());
        QCoro::Task<QueueResult> b = queue.runOnce(QStringLiteral("audio:1"), second.fetch());
        QCoro::Task<QueueResult> f = queue.runOnce(QStringLiteral("file:1"), otherKey.fetch());
        // QCoro tasks run at once up to their first suspension, so the counters can be read before
        // anything is awaited.
        QCOMPARE(*first.starts, 1);
        QCOMPARE(*second.starts, 0);
        QCOMPARE(*otherKey.starts, 1); // another item does not wait

        otherKey.answer(std::nullopt);
        QCOMPARE(awaitTask(std::move(f)), QueueResult());
        first.answer(QStringLiteral("/media/voice/aud_1.m4a"));
        QCOMPARE(awaitTask(std::move(a)), QueueResult(QStringLiteral("/media/voice/aud_1.m4a")));
        QCOMPARE(awaitTask(std::move(b)), QueueResult(QStringLiteral("/media/voice/aud_1.m4a")));
        QCOMPARE(*second.starts, 0);

        // Once answered, the key is free: the next request fetches again.
        const GatedFetch third;
        QCoro::Task<QueueResult> c = queue.runOnce(QStringLiteral("audio:1"), third.fetch());
        QCOMPARE(*third.starts, 1);
        third.answer(std::nullopt);
        QCOMPARE(awaitTask(std::move(c)), QueueResult());
    }

    void aFailureReachesEveryCallerAndFreesTheKey()
    {
        MediaFetchQueue queue;
        const GatedFetch failing;
        QCoro::Task<QueueResult> a = queue.runOnce(QStringLiteral("file:3"), failing.fetch());
        // Nobody answers this temporary's gate, so the text that b fails with can come only from
        // the first fetch.
        QCoro::Task<QueueResult> b = queue.runOnce(QStringLiteral("file:3"), GatedFetch().fetch());
        failing.fail("folders unknown");
        QCOMPARE(failureOf([&] { awaitTask(std::move(a)); }), QStringLiteral("folders unknown"));
        QCOMPARE(failureOf([&] { awaitTask(std::move(b)); }), QStringLiteral("folders unknown"));

        const GatedFetch again;
        QCoro::Task<QueueResult> c = queue.runOnce(QStringLiteral("file:3"), again.fetch());
        QCOMPARE(*again.starts, 1);
        again.answer(QStringLiteral("/media/files/file_3"));
        QCOMPARE(awaitTask(std::move(c)), QueueResult(QStringLiteral("/media/files/file_3")));
    }
};

KOVA_TEST_GUILESS_MAIN(TestMediaFetchQueue)
#include "tst_media_fetch_queue.moc"
