// The built program, run as separate processes on a stand-in application module.

#include "support/harness/test_main.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include <algorithm>
#include <csignal>

namespace {

// One installation of the program: the executable with data/app.so beside it, and a
// private runtime folder that stands for the user's session.
class Installation {
public:
    // Lays out the folder that start() runs from. An empty module name leaves data without app.so,
    // which is how the "no module" case is made. The folder is deleted with the object, so an
    // Installation must outlive the processes started from it; the tests declare it first for that
    // reason.
    explicit Installation(const QString& module = QStringLiteral(KOVA_FAKE_MODULE))
    {
        QDir root(m_dir.path());
        root.mkpath(QStringLiteral("data"));
        root.mkpath(QStringLiteral("run"));
        // The XDG rules want the runtime folder open to its owner alone, mode 0700.
        QFile::setPermissions(runtimeDir(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        // A copy gives the executable a real path inside this folder. A symbolic link would
        // resolve to the place KOVA_HOST_PROGRAM names, away from this installation's data folder.
        QFile::copy(QStringLiteral(KOVA_HOST_PROGRAM), program());
        if (!module.isEmpty())
            QFile::link(module, root.filePath(QStringLiteral("data/app.so")));
    }

    QString program() const { return QDir(m_dir.path()).filePath(QStringLiteral("tembrix_chat_app")); }
    QString runtimeDir() const { return QDir(m_dir.path()).filePath(QStringLiteral("run")); }

    // Starts from the test's own environment and overrides what would tie the program to the real
    // session. The runtime folder is private to each Installation, so instances meet only when
    // they are started from the same one. An empty `fail` sets no failure.
    QProcessEnvironment environment(const QByteArray& fail = {}) const
    {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtimeDir());
        env.insert(QStringLiteral("XDG_SESSION_ID"), QStringLiteral("test"));
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        env.insert(QStringLiteral("KOVA_FAKE_MODULE_COMMANDS"), QStringLiteral("1"));
        // No desktop session: nothing may reach the developer's real bus or display.
        env.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), QStringLiteral("unix:path=/nonexistent"));
        env.remove(QStringLiteral("DISPLAY"));
        env.remove(QStringLiteral("WAYLAND_DISPLAY"));
        if (!fail.isEmpty())
            env.insert(QStringLiteral("KOVA_FAKE_MODULE_FAIL"), QString::fromLatin1(fail));
        return env;
    }

    // Returns without waiting for the process to come up; callers synchronise through
    // waitForLine() or finish(). The caller owns the process, and destroying a QProcess that still
    // runs kills it, so a test that stops early leaves none behind.
    std::unique_ptr<QProcess> start(const QStringList& arguments = {}, const QByteArray& fail = {}) const
    {
        auto process = std::make_unique<QProcess>();
        process->setProcessEnvironment(environment(fail));
        process->setProgram(program());
        process->setArguments(arguments);
        process->start();
        return process;
    }

private:
    // Short names: the runtime folder holds a local socket, whose path may not exceed 107 bytes.
    QTemporaryDir m_dir{QDir::tempPath() + QStringLiteral("/i-XXXXXX")};
};

// Reads the process's report lines until `line` arrives. Lines read on the way are kept.
bool waitForLine(QProcess& process, QByteArrayList& seen, const QByteArray& line, int timeoutMs = 20000)
{
    // A line already in `seen` counts at once, without reading anything new. A caller who expects
    // a line to come again must therefore clear `seen` first.
    QDeadlineTimer deadline(timeoutMs);
    while (!seen.contains(line)) {
        while (process.canReadLine())
            seen << process.readLine().trimmed();
        // Tested before the deadline and the process state, because the awaited line may be the
        // last one written by a process that has already ended.
        if (seen.contains(line))
            break;
        if (deadline.hasExpired() || process.state() == QProcess::NotRunning)
            return false;
        // Short waits let the loop look at the deadline and the process state about every 100 ms.
        // The wait also moves the output into QProcess's buffer, since no event loop runs inside a
        // test function.
        process.waitForReadyRead(100);
    }
    return true;
}

// Waits for the process to end and returns `seen` followed by the rest of its output. It does not
// ask the process to stop, so a healthy instance needs quit() first. A timeout is not reported
// here, which is why callers check state() afterwards.
QByteArrayList finish(QProcess& process, QByteArrayList seen = {})
{
    process.waitForFinished(20000);
    while (process.canReadLine())
        seen << process.readLine().trimmed();
    // Picks up a last line without a newline. With nothing left, this adds one empty entry, so the
    // list's length is no count of report lines.
    seen += process.readAll().split('\n');
    return seen;
}

// Sends the command only; finish() does the waiting. The explicit wait for the write is needed
// because the data would otherwise stay buffered until events are processed.
void quit(QProcess& process)
{
    process.write("quit\n");
    process.waitForBytesWritten();
}

} // namespace

// Drives the real executable from outside, through its standard input, its report lines and its
// exit code. The tests that need a running instance take "opacity 1", the reveal of the window, as
// the sign that it is up, and only then send commands or start another instance.
class HostProgramTest : public QObject {
    Q_OBJECT

private slots:
    void normalRunExitsWithZero()
    {
        Installation installation;
        auto first = installation.start();
        QByteArrayList seen;
        QVERIFY(waitForLine(*first, seen, "opacity 1"));
        quit(*first);
        // Passing `seen` on keeps the lines read before the quit, so the list covers the whole
        // run.
        seen = finish(*first, seen);
        QCOMPARE(first->exitStatus(), QProcess::NormalExit);
        // Exit code 0 alone would not tell a finished process from one that outlived the wait in
        // finish().
        QCOMPARE(first->state(), QProcess::NotRunning);
        QCOMPARE(first->exitCode(), 0);
        QVERIFY(seen.contains("destroy"));
        // Nothing is left behind for the next start to trip over.
        QCOMPARE(QDir(installation.runtimeDir()).entryList(QDir::NoDotAndDotDot | QDir::AllEntries), QStringList());
    }

    // Each row holds the command that puts the first window away and the report line that proves
    // it came back.
    void secondInstanceBringsTheFirstForward_data()
    {
        QTest::addColumn<QByteArray>("command");
        QTest::addColumn<QByteArray>("broughtBack");
        QTest::newRow("minimised") << QByteArray("minimize") << QByteArray("state normal");
        QTest::newRow("hidden in the tray") << QByteArray("hide") << QByteArray("visible 1");
    }

    void secondInstanceBringsTheFirstForward()
    {
        QFETCH(QByteArray, command);
        QFETCH(QByteArray, broughtBack);
        Installation installation;
        auto first = installation.start();
        QByteArrayList seen;
        QVERIFY(waitForLine(*first, seen, "opacity 1"));
        // The blur makes the window inactive first, so that "active 1" later has to come from the
        // second start.
        first->write("blur\n" + command + '\n');
        QVERIFY(waitForLine(*first, seen, "active 0"));
        // Both changes must have taken effect before the second instance starts; otherwise it
        // could reach a window that is still in front.
        QVERIFY(waitForLine(*first, seen, "done " + command));
        // Drops the lines of the first start-up, since an old "visible 1" or "active 1" would
        // satisfy the waits below at once.
        seen.clear();

        auto second = installation.start({QStringLiteral("ignored")});
        const QByteArrayList secondOutput = finish(*second);
        QCOMPARE(second->exitStatus(), QProcess::NormalExit);
        QCOMPARE(second->state(), QProcess::NotRunning);
        // A start that hands over to a running instance ends with 1, the same code as a failed
        // start.
        QCOMPARE(second->exitCode(), 1);
        // The second instance starts no engine and creates no window.
        QVERIFY(!secondOutput.contains("create argc=1"));

        // The two reports may come in either order, because lines read while waiting for one stay
        // in `seen` for the other.
        QVERIFY(waitForLine(*first, seen, broughtBack));
        QVERIFY(waitForLine(*first, seen, "active 1"));
        QVERIFY(first->state() == QProcess::Running);
        quit(*first);
        finish(*first);
        QCOMPARE(first->state(), QProcess::NotRunning);
        QCOMPARE(first->exitCode(), 0);
    }

    void staleLockOfAKilledInstanceIsTakenOver()
    {
        Installation installation;
        auto first = installation.start();
        QByteArrayList seen;
        QVERIFY(waitForLine(*first, seen, "opacity 1"));
        ::kill(static_cast<pid_t>(first->processId()), SIGKILL);
        // Also reaps the child. Until then its process id still exists, and the lock's owner could
        // pass for a living process.
        first->waitForFinished();
        // Proves that the kill really left a lock behind, without which the next start would have
        // nothing to take over. Hidden is needed to list a name that begins with a dot.
        QVERIFY(!QDir(installation.runtimeDir()).entryList({QStringLiteral("*.lock")}, QDir::Files | QDir::Hidden).isEmpty());

        auto next = installation.start();
        // The list still holds "opacity 1" from the killed instance, which would end the next wait
        // before `next` had started.
        seen.clear();
        QVERIFY2(waitForLine(*next, seen, "opacity 1"), seen.join('\n').constData());
        // And it is the instance a later start talks to.
        next->write("hide\n");
        // The window must be hidden before the third start, and the list cleared after that, so
        // that "visible 1" can only be the answer to the third instance.
        QVERIFY(waitForLine(*next, seen, "done hide"));
        seen.clear();
        auto third = installation.start();
        finish(*third);
        QCOMPARE(third->state(), QProcess::NotRunning);
        QCOMPARE(third->exitCode(), 1);
        QVERIFY(waitForLine(*next, seen, "visible 1"));
        quit(*next);
        finish(*next);
        QCOMPARE(next->state(), QProcess::NotRunning);
        QCOMPARE(next->exitCode(), 0);
    }

    void argumentsReachTheModuleInOrderAsUtf8()
    {
        Installation installation;
        // Raw bytes through a shell: an argument that is not UTF-8 cannot be built from a QString.
        QProcess process;
        process.setProcessEnvironment(installation.environment());
        // exec replaces the shell, so the input, output and exit code seen here are the program's
        // own. "$0" is the first word after the script, the program's path, and printf turns \377
        // into the byte FF.
        process.setProgram(QStringLiteral("/bin/sh"));
        process.setArguments({QStringLiteral("-c"),
                              QStringLiteral("exec \"$0\" plain 'ação ✓' \"$(printf 'bad\\377x')\" '' last"),
                              installation.program()});
        process.start();
        QByteArrayList seen;
        QVERIFY(waitForLine(process, seen, "opacity 1"));
        quit(process);
        seen = finish(process, seen);
        QCOMPARE(process.state(), QProcess::NotRunning);
        QCOMPARE(process.exitCode(), 0);

        // Text is reported in hexadecimal, so "plain" appears as 706c61696e and no byte is lost on
        // the way. The reader trims each line, so an empty argument leaves just its number.
        const QByteArrayList expected{"create argc=5",
                                      "arg 0 " + QByteArray("plain").toHex(),
                                      "arg 1 " + QByteArray("ação ✓").toHex(),
                                      "arg 2", // invalid UTF-8 becomes "" in its place
                                      "arg 3",
                                      "arg 4 " + QByteArray("last").toHex()};
        const qsizetype start = seen.indexOf("create argc=5");
        QVERIFY2(start >= 0, seen.join('\n').constData());
        // Comparing one unbroken run of six lines checks the order too, and that nothing is
        // reported in between.
        QCOMPARE(seen.mid(start, expected.size()), expected);
    }

    void withoutArgumentsTheListIsEmpty()
    {
        Installation installation;
        auto first = installation.start();
        QByteArrayList seen;
        QVERIFY(waitForLine(*first, seen, "opacity 1"));
        quit(*first);
        seen = finish(*first, seen);
        // The count leaves out the program's own name, so a bare start gives 0 and not 1.
        QVERIFY(seen.contains("create argc=0"));
        QVERIFY(!seen.contains("arg 0"));
    }

    void windowIsRevealedOnlyByItsFirstFrame()
    {
        Installation installation;
        auto first = installation.start();
        QByteArrayList seen;
        QVERIFY(waitForLine(*first, seen, "opacity 1"));
        quit(*first);
        seen = finish(*first, seen);
        // The application built its root view while the window was not mapped yet.
        const auto run = std::find_if(seen.cbegin(), seen.cend(), [](const QByteArray& l) { return l.startsWith("run "); });
        QVERIFY(run != seen.cend());
        QVERIFY2(run->contains("visible=0"), run->constData());
        const qsizetype frame = seen.indexOf("frame");
        const qsizetype revealed = seen.indexOf("opacity 1");
        QVERIFY(frame >= 0);
        // Both are positions of first occurrences in one list that keeps the order of output.
        // `revealed` cannot be -1, as the wait above has already found its line.
        QVERIFY(frame < revealed);
    }

    void failedStartExitsWithOneAndNoWindow_data()
    {
        QTest::addColumn<QString>("module");
        QTest::addColumn<QByteArray>("fail");
        QTest::newRow("no module") << QString() << QByteArray();
        QTest::newRow("not a module") << QStringLiteral(KOVA_HOST_PROGRAM) << QByteArray();
        QTest::newRow("engine refuses") << QStringLiteral(KOVA_FAKE_MODULE) << QByteArray("create");
        QTest::newRow("root view fails") << QStringLiteral(KOVA_FAKE_MODULE) << QByteArray("run");
    }

    void failedStartExitsWithOneAndNoWindow()
    {
        QFETCH(QString, module);
        QFETCH(QByteArray, fail);
        Installation installation(module);
        auto process = installation.start({}, fail);
        // No quit is sent, so the program has to end by itself. If it stayed up, the wait would
        // run out and the check of state() would fail.
        const QByteArrayList seen = finish(*process);
        QCOMPARE(process->exitStatus(), QProcess::NormalExit);
        QCOMPARE(process->state(), QProcess::NotRunning);
        QCOMPARE(process->exitCode(), 1);
        QVERIFY(!seen.contains("visible 1"));
        QVERIFY(!seen.contains("frame"));
    }
};

KOVA_TEST_GUILESS_MAIN(HostProgramTest)
#include "tst_host_program.moc"
