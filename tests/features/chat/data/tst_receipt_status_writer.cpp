#include "data/local/stores/cache_write_maps.h"
#include "features/chat/data/receipt_status_writer.h"
#include "support/harness/await_task.h"
#include "support/harness/test_cache.h"
#include "support/harness/test_main.h"

#include <QTest>

using namespace std::chrono_literals;

namespace {

// The writer over a real cache file, on a hand-driven clock.
struct ReceiptFixture {
    TestCache cache;
    std::shared_ptr<AppDatabase> db = std::move(cache.db);
    ReceiptStatusWriter writer{db, SignedInUser(QStringLiteral("eu")), cache.clock};

    void receipt(qint64 id, const QString& status) { awaitTask(writer.apply(id, status, false)); }

    /// The user's message arrives (as a send reply or an event writes it), and whatever
    /// waited for it lands.
    QString arrive(qint64 id)
    {
        awaitTask(db->insertMessage(CacheWriteMaps::message({{"id", id},
                                                             {"conversation_id", 5},
                                                             {"sender", "eu"},
                                                             {"message", "oi"},
                                                             {"msg_type", "text"},
                                                             {"timestamp", 1'700'000'000'000LL},
                                                             {"status", "sent"}})));
        awaitTask(writer.applyPending(id));
        return awaitTask(db->messageById(id))->status;
    }
};

} // namespace

// Receipts for messages not cached yet wait for them, the strongest per message, but not
// without end: neither in number nor in time.
class TestReceiptStatusWriter : public QObject {
    Q_OBJECT
private slots:
    // A receipt whose row was still being read when the session ended writes nothing: by
    // the time the read answers the cache may be the next user's.
    void aReceiptReadWhenTheSessionEndsWritesNothing()
    {
        ReceiptFixture f;
        QCOMPARE(f.arrive(1), QStringLiteral("sent"));
        auto applying = f.writer.apply(1, "read", false);
        f.writer.dispose(); // the row is being read on the worker
        awaitTask(std::move(applying));
        QCOMPARE(awaitTask(f.db->messageById(1))->status, QStringLiteral("sent"));
        QCOMPARE(f.writer.pendingCount(), 0);
    }

    void theStrongestWaitingReceiptLands()
    {
        ReceiptFixture f;
        f.receipt(1, "read");
        f.receipt(1, "delivered");
        f.receipt(2, "delivered");
        f.cache.clock->advance(ReceiptStatusWriter::kMaxWait - 1s);
        f.receipt(2, "read"); // stronger, still within the first receipt's wait
        QCOMPARE(f.writer.pendingCount(), 2);
        QCOMPARE(f.arrive(1), QStringLiteral("read"));
        QCOMPARE(f.arrive(2), QStringLiteral("read"));
        QCOMPARE(f.writer.pendingCount(), 0);
        QCOMPARE(f.arrive(3), QStringLiteral("sent")); // nothing waited for it
    }

    void receiptsWaitAtMostTheirTime()
    {
        ReceiptFixture f;
        f.receipt(1, "read");
        f.cache.clock->advance(ReceiptStatusWriter::kMaxWait / 2);
        f.receipt(2, "delivered");
        f.cache.clock->advance(ReceiptStatusWriter::kMaxWait / 2);
        // The first has waited its time; the second has half of it left.
        QCOMPARE(f.arrive(1), QStringLiteral("sent"));
        QCOMPARE(f.arrive(2), QStringLiteral("delivered"));

        // Expired receipts go even when their messages never come.
        f.receipt(3, "read");
        f.receipt(4, "read");
        f.cache.clock->advance(ReceiptStatusWriter::kMaxWait);
        f.receipt(5, "delivered");
        QCOMPARE(f.writer.pendingCount(), 1);
    }

    void theLongestWaitingGiveWayBeyondTheCap()
    {
        ReceiptFixture f;
        for (qint64 id = 1; id <= ReceiptStatusWriter::kMaxPending + 10; ++id) {
            f.receipt(id, "delivered");
            if (id == 3)
                f.receipt(1, "read"); // a stronger receipt keeps the place of the first
        }
        QCOMPARE(f.writer.pendingCount(), ReceiptStatusWriter::kMaxPending);
        QCOMPARE(f.arrive(1), QStringLiteral("sent"));
        QCOMPARE(f.arrive(10), QStringLiteral("sent"));
        QCOMPARE(f.arrive(11), QStringLiteral("delivered"));
        QCOMPARE(f.arrive(ReceiptStatusWriter::kMaxPending + 10), QStringLiteral("delivered"));
    }

    void aDisposedWriterKeepsNothing()
    {
        ReceiptFixture f;
        f.receipt(1, "read");
        f.writer.dispose();
        f.receipt(2, "read");
        QCOMPARE(f.writer.pendingCount(), 0);
        QCOMPARE(f.arrive(1), QStringLiteral("sent"));
    }
};

KOVA_TEST_GUILESS_MAIN(TestReceiptStatusWriter)
#include "tst_receipt_status_writer.moc"
