#include "data/http/reply_file_writer.h"
#include "support/harness/await_task.h"
#include "support/harness/test_main.h"

#include <QFile>
#include <QFileInfo>
#include <QSemaphore>
#include <QTemporaryDir>
#include <QTest>
#include <QThreadPool>

namespace {

QByteArray contentOf(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

} // namespace

// The disk side of a download: chunks go to the file on a worker thread, in order.
class TestReplyFileWriter : public QObject {
    Q_OBJECT

private slots:
    void chunksAreWrittenOnTheWorkerInOrder()
    {
        QThreadPool disk;
        disk.setMaxThreadCount(1);
        QTemporaryDir dir;
        const QString path = dir.filePath("a.bin");
        QFile old(path);
        QVERIFY(old.open(QIODevice::WriteOnly));
        old.write("an older, longer file");
        old.close();

        ReplyFileWriter writer(path, &disk);
        QVERIFY(awaitTask(writer.open()));
        QCOMPARE(QFileInfo(path).size(), 0); // emptied

        // The disk is busy: the caller still goes on, and the chunks wait in order.
        QSemaphore diskFree;
        disk.start([&diskFree] { diskFree.acquire(); });
        writer.write("first,");
        writer.write(QByteArray());
        writer.write("second,");
        writer.write("third");
        QCOMPARE(writer.pendingBytes(), qint64(18));
        QVERIFY(!writer.written().isFinished());
        QCOMPARE(QFileInfo(path).size(), 0);

        diskFree.release();
        QVERIFY(awaitTask(writer.close()));
        QCOMPARE(writer.pendingBytes(), qint64(0));
        QVERIFY(!writer.failed());
        QCOMPARE(contentOf(path), QByteArray("first,second,third"));
    }

    void aFailedWriteStopsTheRest()
    {
        if (!QFile::exists("/dev/full"))
            QSKIP("no device that is always full");
        ReplyFileWriter writer("/dev/full");
        QVERIFY(awaitTask(writer.open()));
        writer.write(QByteArray(1024 * 1024, 'x'));
        QVERIFY(!awaitTask(writer.close()));
        QVERIFY(writer.failed());
        writer.write("more"); // ignored after the failure
        QCOMPARE(writer.pendingBytes(), qint64(0));
    }

    void aFileThatCannotBeOpenedFails()
    {
        QTemporaryDir dir;
        ReplyFileWriter writer(dir.filePath("no/such/folder/a.bin"));
        QVERIFY(!awaitTask(writer.open()));
        QVERIFY(writer.failed());
        QVERIFY(!awaitTask(writer.close()));
    }

    // A failed download's file is removed on the worker, after its queued chunks: the
    // caller's thread never touches the disk for it.
    void discardRemovesTheFileOnTheWorker()
    {
        QThreadPool disk;
        disk.setMaxThreadCount(1);
        QTemporaryDir dir;
        const QString path = dir.filePath("a.bin.part");
        ReplyFileWriter writer(path, &disk);
        QVERIFY(awaitTask(writer.open()));
        QSemaphore diskFree;
        disk.start([&diskFree] { diskFree.acquire(); });
        writer.write("partial");
        QCoro::Task<> discarding = writer.discard();
        QVERIFY(QFileInfo::exists(path)); // still there: the disk is busy, nothing ran here
        diskFree.release();
        awaitTask(std::move(discarding));
        QVERIFY(!QFileInfo::exists(path));
        QCOMPARE(writer.pendingBytes(), qint64(0));
    }

    // Only a file of its own is removed: written through a link, the link and its target stay.
    void discardLeavesWhatALinkPointsAt()
    {
        QTemporaryDir dir;
        const QString target = dir.filePath("kept.bin");
        const QString link = dir.filePath("link.bin");
        QFile made(target);
        QVERIFY(made.open(QIODevice::WriteOnly));
        made.close();
        QVERIFY(QFile::link(target, link));
        ReplyFileWriter writer(link);
        QVERIFY(awaitTask(writer.open()));
        writer.write("x");
        awaitTask(writer.discard());
        QVERIFY(QFileInfo::exists(target));
        QVERIFY(QFileInfo(link).isSymLink());
    }

    // A writer that goes with chunks still queued leaves them to the worker.
    void queuedChunksOutliveTheWriter()
    {
        QThreadPool disk;
        disk.setMaxThreadCount(1);
        QTemporaryDir dir;
        const QString path = dir.filePath("a.bin");
        QSemaphore diskFree;
        {
            ReplyFileWriter writer(path, &disk);
            QVERIFY(awaitTask(writer.open()));
            disk.start([&diskFree] { diskFree.acquire(); });
            writer.write("kept");
        }
        diskFree.release();
        disk.waitForDone();
        QCOMPARE(contentOf(path), QByteArray("kept"));
    }
};

KOVA_TEST_GUILESS_MAIN(TestReplyFileWriter)
#include "tst_reply_file_writer.moc"
