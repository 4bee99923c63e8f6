// One program per user session: the guard, and the request that brings the first forward.

#include "platform/linux/single_instance_guard.h"
#include "support/harness/test_main.h"

#include <QDir>
#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <atomic>
#include <functional>
#include <cstring>
#include <sys/socket.h>
#include <sys/un.h>
#include <thread>
#include <unistd.h>

using namespace kova::host;
using namespace std::chrono_literals;

namespace {

// Runs `work` on another thread while this thread's event loop keeps turning: the first
// instance's guard lives here and must answer meanwhile.
bool runBesideEventLoop(const std::function<bool()>& work)
{
    // result is stored before done, so once the loop below sees done the answer is in place. The
    // worker holds both by reference, which is sound because join() runs before they go out of
    // scope.
    std::atomic<bool> done = false;
    std::atomic<bool> result = false;
    std::thread worker([&] {
        result = work();
        done = true;
    });
    // Going straight to join() would block the thread that has to serve the first guard's socket,
    // and a worker waiting for its answer would wait in vain. Each pass handles what is pending
    // and then looks at the flag again.
    while (!done)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    worker.join();
    return result;
}

// Sends raw bytes to the guard's socket, as any local program of the user could, and waits
// until the guard has dealt with them and closed the connection.
bool sendRaw(const QString& socketPath, const QByteArray& bytes)
{
    return runBesideEventLoop([&] {
        // Zeroed first, so that the path, copied in without its terminator, still ends in a null
        // byte.
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        const QByteArray path = QFile::encodeName(socketPath);
        std::memcpy(address.sun_path, path.constData(), static_cast<size_t>(path.size()));
        const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
        // An empty array counts as sent: write returns 0, which equals its size, and the guard
        // then sees a connection that ends without a single byte.
        bool ok = ::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof(address)) == 0
            && ::write(fd, bytes.constData(), static_cast<size_t>(bytes.size())) == bytes.size();
        ::shutdown(fd, SHUT_WR);
        char buffer[16];
        // Only the sending side is shut by now, so the guard sees the end of the input while this
        // side can still read. read returns 0 once the guard closes its end; whatever it sends
        // before that is dropped.
        while (ok && ::read(fd, buffer, sizeof(buffer)) > 0) {
        }
        ::close(fd);
        return ok;
    });
}

// The guard is used on the worker thread while the caller's thread only turns its event loop, so
// the caller leaves it alone until this returns.
bool requestInBackground(SingleInstanceGuard& guard, std::chrono::milliseconds timeout)
{
    return runBesideEventLoop([&] { return guard.requestActivation(timeout); });
}

} // namespace

// Each guard object stands for one program instance, though all of them live in this one process.
// They share one temporary runtime folder, where guards with the same session key compete for the
// same lock, so init() empties the folder before each case.
class SingleInstanceTest : public QObject {
    Q_OBJECT

private:
    QTemporaryDir m_runtime;

private slots:
    void init()
    {
        QVERIFY(m_runtime.isValid());
        // QDir::System brings sockets into the listing, as they are not regular files. Without it
        // a socket left by one case would still be there for the next.
        for (const QString& entry : QDir(m_runtime.path()).entryList(QDir::Files | QDir::System | QDir::Hidden))
            QFile::remove(QDir(m_runtime.path()).filePath(entry));
    }

    void firstHoldsTheGuardSecondSeesIt()
    {
        SingleInstanceGuard first(m_runtime.path(), QStringLiteral("s1"));
        // Both guards belong to one process, so a lock that the system counts per process would
        // not by itself make the second one fail.
        SingleInstanceGuard second(m_runtime.path(), QStringLiteral("s1"));
        QCOMPARE(first.acquire(), InstanceStatus::First);
        QCOMPARE(second.acquire(), InstanceStatus::AlreadyRunning);

        first.release();
        // A refused acquire leaves the guard usable: the same object tries again after the release
        // and wins.
        QCOMPARE(second.acquire(), InstanceStatus::First);
    }

    void lockLeftByAGoneInstanceIsTakenOver()
    {
        // What a killed instance leaves: the file, with whatever it held, but no lock.
        SingleInstanceGuard guard(m_runtime.path(), QStringLiteral("s1"));
        QFile left(guard.lockFilePath());
        QVERIFY(left.open(QIODevice::WriteOnly));
        left.write("12345\nkova\nhost\n");
        left.close();
        QCOMPARE(guard.acquire(), InstanceStatus::First);

        // Released, the file is gone; the next start makes it again.
        guard.release();
        QVERIFY(!QFile::exists(guard.lockFilePath()));
        SingleInstanceGuard next(m_runtime.path(), QStringLiteral("s1"));
        QCOMPARE(next.acquire(), InstanceStatus::First);
        // The guard that released may also try again, and it is now the one refused, which shows
        // that next really holds a lock on the file it made anew.
        QCOMPARE(guard.acquire(), InstanceStatus::AlreadyRunning);
    }

    void guardLeavingScopeReleasesTheLock()
    {
        {
            SingleInstanceGuard first(m_runtime.path(), QStringLiteral("s1"));
            QCOMPARE(first.acquire(), InstanceStatus::First);
        }
        // No release() was called on the first guard; its destructor alone has to give up the
        // lock.
        SingleInstanceGuard second(m_runtime.path(), QStringLiteral("s1"));
        QCOMPARE(second.acquire(), InstanceStatus::First);
    }

    void sessionsAreSeparate()
    {
        SingleInstanceGuard one(m_runtime.path(), QStringLiteral("s1"));
        SingleInstanceGuard other(m_runtime.path(), QStringLiteral("s2"));
        QCOMPARE(one.acquire(), InstanceStatus::First);
        QCOMPARE(other.acquire(), InstanceStatus::First);
    }

    void withoutARuntimeFolderTheProgramRunsUnguarded()
    {
        SingleInstanceGuard guard(QString(), QStringLiteral("s1"));
        // Unguarded is an answer of its own, so a missing folder is not mistaken for a running
        // instance. An empty path and a path that does not exist both lead to it.
        QCOMPARE(guard.acquire(), InstanceStatus::Unguarded);
        SingleInstanceGuard missing(m_runtime.filePath(QStringLiteral("missing")), QStringLiteral("s1"));
        QCOMPARE(missing.acquire(), InstanceStatus::Unguarded);
    }

    void activationRequestReachesTheFirst()
    {
        SingleInstanceGuard first(m_runtime.path(), QStringLiteral("s1"));
        QCOMPARE(first.acquire(), InstanceStatus::First);
        // Holding the lock does not open the socket: listen() is a separate call, made here after
        // the acquire has answered First.
        QVERIFY(first.listen());
        QSignalSpy requested(&first, &SingleInstanceGuard::activationRequested);

        SingleInstanceGuard second(m_runtime.path(), QStringLiteral("s1"));
        QCOMPARE(second.acquire(), InstanceStatus::AlreadyRunning);
        QVERIFY(requestInBackground(second, 2s));
        // The loop is kept turning until the count is 1, so it does not matter whether the signal
        // comes before or after the request returns.
        QTRY_COMPARE(requested.count(), 1);
    }

    void nothingButTheFixedRequestIsObeyed()
    {
        SingleInstanceGuard first(m_runtime.path(), QStringLiteral("s1"));
        QCOMPARE(first.acquire(), InstanceStatus::First);
        QVERIFY(first.listen());
        QSignalSpy requested(&first, &SingleInstanceGuard::activationRequested);

        // Each entry misses the accepted text in another way: a different command, a word cut
        // short, the word without its newline, the wrong case, nothing at all. "activate" alone
        // shows that the end of the input does not stand in for the newline.
        for (const QByteArray& junk : {QByteArray("open /etc/passwd\n"), QByteArray("activ"), QByteArray("activate"),
                                       QByteArray("ACTIVATE\n"), QByteArray()}) {
            QVERIFY(sendRaw(first.socketPath(), junk));
            // A plain compare without waiting relies on sendRaw returning only after the guard has
            // closed the connection.
            QCOMPARE(requested.count(), 0);
        }
        QVERIFY(sendRaw(first.socketPath(), "activate\n"));
        QCOMPARE(requested.count(), 1);
    }

    void socketIsPrivateToTheUser()
    {
        SingleInstanceGuard first(m_runtime.path(), QStringLiteral("s1"));
        QCOMPARE(first.acquire(), InstanceStatus::First);
        QVERIFY(first.listen());
        const QFile::Permissions permissions = QFileInfo(first.socketPath()).permissions();
        // Group and others may neither read nor write. Write permission is the one that matters
        // for a socket, since Linux asks for it on connect.
        QVERIFY(!(permissions & (QFile::ReadGroup | QFile::WriteGroup | QFile::ReadOther | QFile::WriteOther)));
        QVERIFY(first.socketPath().startsWith(m_runtime.path()));
        QVERIFY(first.lockFilePath().startsWith(m_runtime.path()));
        const QFile::Permissions lockPermissions = QFileInfo(first.lockFilePath()).permissions();
        QVERIFY(!(lockPermissions & (QFile::ReadGroup | QFile::WriteGroup | QFile::ReadOther | QFile::WriteOther)));
    }

    void requestWithNobodyListeningGivesUp()
    {
        SingleInstanceGuard first(m_runtime.path(), QStringLiteral("s1"));
        QCOMPARE(first.acquire(), InstanceStatus::First); // holds the lock, never listens
        SingleInstanceGuard second(m_runtime.path(), QStringLiteral("s1"));
        // No worker is needed here, as there is no listening guard for this thread to serve. The
        // second guard has not called acquire() either: a request does not depend on it.
        QVERIFY(!second.requestActivation(0ms));
    }

    void sessionKeyIsSafeInAFileName()
    {
        qputenv("XDG_SESSION_ID", "../../etc/x y");
        const QString key = SingleInstanceGuard::currentSessionKey();
        QVERIFY(!key.contains(QLatin1Char('/')));
        QVERIFY(!key.contains(QLatin1Char(' ')));
        SingleInstanceGuard guard(m_runtime.path(), key);
        // The whole path is compared because a key could lack slashes and spaces and still lead
        // elsewhere. The left side is the folder that holds the lock file, the right side the
        // runtime folder itself, both absolute.
        QCOMPARE(QFileInfo(guard.lockFilePath()).absolutePath(), QFileInfo(m_runtime.path()).absoluteFilePath());
        qunsetenv("XDG_SESSION_ID");
    }
};

KOVA_TEST_GUILESS_MAIN(SingleInstanceTest)
#include "tst_single_instance.moc"
