/*
 * Checks the installer download from manifest to file on disk, and the controller that holds the
 * application's single download state. The download tests build an UpdateManifest, run
 * UpdateDownloader::download to its end and turn the result or exception into one string, so
 * success and failure fit the same table. They then look at the target folder, where a failed
 * download must leave nothing. Addresses are https because the downloader refuses plain http; the
 * PlainTransportForHttps manager lets the fake server answer them. The controller tests send no
 * requests: they pass in coroutines that wait or throw in place of a download.
 */
#include "core/errors/http_error.h"
#include "data/updater/update_download_controller.h"
#include "data/updater/update_downloader.h"
#include "data/updater/update_format_error.h"
#include "data/updater/update_plain_error.h"
#include "data/updater/windows_updater.h"
#include "support/fake_server/fake_chat_server.h"
#include "support/fake_server/fake_server_thread.h"
#include "support/fake_server/plain_transport_for_https.h"
#include "support/harness/await_task.h"
#include "support/harness/test_main.h"

#include <QCoro/QCoroSignal>
#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QNetworkRequest>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>
#include <QTimer>

#include <optional>

namespace {

// Makes a repeatable pattern with a period of 251 bytes, for example 36 * 7 % 251 = 1 at index 36.
// The period is not a power of two, so chunks of such sizes differ from their neighbours and a
// lost, repeated or swapped one changes the content.
QByteArray installerBytes(qsizetype size)
{
    QByteArray bytes(size, '\0');
    for (qsizetype i = 0; i < size; ++i)
        bytes[i] = char(i * 7 % 251);
    return bytes;
}

QString sha256Hex(const QByteArray& bytes)
{
    return QString::fromLatin1(QCryptographicHash::hash(bytes, QCryptographicHash::Sha256).toHex());
}

/// What the calling thread has read and written through system calls so far, by the
/// kernel's own count for that thread; none where the system keeps no such count.
struct ThreadIo {
    // Both counts are running totals, so a use needs two samples from the same thread and their
    // difference.
    qint64 read = 0;
    qint64 written = 0;
};
std::optional<ThreadIo> ioOfThisThread()
{
    // This path leads to the counts of whichever thread opens it. It exists on Linux; elsewhere
    // the open fails and the caller gets no value.
    QFile counts(QStringLiteral("/proc/thread-self/io"));
    if (!counts.open(QIODevice::ReadOnly))
        return std::nullopt;
    ThreadIo io;
    // rchar and wchar count the bytes passed through read and write calls, even when the page
    // cache serves them, so reading back a freshly written file still shows. Both prefixes are six
    // characters long, hence mid(6).
    for (const QByteArray& line : counts.readAll().split('\n')) {
        if (line.startsWith("rchar:"))
            io.read = line.mid(6).trimmed().toLongLong();
        else if (line.startsWith("wchar:"))
            io.written = line.mid(6).trimmed().toLongLong();
    }
    return io;
}

/// The text a download ends with: its answer's file name, or the failure's message.
QString outcomeOf(const std::function<QString()>& run)
{
    try {
        // The folder is temporary and differs on each run, so only the file name can be compared
        // with a table.
        return QStringLiteral("file:") + QFileInfo(run()).fileName();
    } catch (const UpdatePlainError& e) {
        return e.message();
    } catch (const UpdateFormatError& e) {
        return e.message();
    } catch (const HttpError& e) {
        // No expected outcome starts with "http:", so an HttpError that leaves the downloader
        // without being turned into a text for the user shows up as a mismatch.
        return QStringLiteral("http:") + e.message();
    }
}

} // namespace

// The installer download against the fake chat server: every way it can end, and what it
// leaves on disk; and the application's one download state with its generations.
class TestUpdateDownloader : public QObject {
    Q_OBJECT

    std::unique_ptr<FakeChatServer> server;
    std::shared_ptr<QNetworkAccessManager> network;
    std::unique_ptr<QTemporaryDir> folder;

    // The port is known only once the server has started, so this is built on each call. Its host
    // and port are what the downloader holds installer addresses to.
    QString base() const { return QStringLiteral("https://127.0.0.1:%1").arg(server->port()); }
    QString target() const { return folder->filePath(WindowsUpdater::installerFileName(QStringLiteral("2.0.0"))); }
    // Hidden files are listed too, so a partial file with a leading dot would also count as left
    // behind.
    QStringList filesLeft() const { return QDir(folder->path()).entryList(QDir::Files | QDir::Hidden); }

private slots:
    void init()
    {
        server = std::make_unique<FakeChatServer>();
        QVERIFY(server->start());
        // Held as a plain QNetworkAccessManager, which is the type the downloader takes; the
        // subclass carries the https requests to the fake server.
        network = std::make_shared<PlainTransportForHttps>();
        folder = std::make_unique<QTemporaryDir>();
        QVERIFY(folder->isValid());
    }
    void cleanup()
    {
        // A hanging request, as in the "stalls" row, is dropped before the manager and the server
        // go away.
        server->dropHeld();
        network.reset();
        server.reset();
        folder.reset();
    }

    void eachDownloadEndsInItsText_data()
    {
        QTest::addColumn<QString>("served");      // how the fake server answers the installer
        QTest::addColumn<QString>("digest");      // "right", "wrong" or "none"
        QTest::addColumn<QString>("outcome");
        const QByteArray good = installerBytes(600 * 1024);
        QTest::newRow("good") << "good" << "right" << "file:kova-update-2.0.0.exe";
        QTest::newRow("digest differs") << "good" << "wrong"
                                        << "A integridade do arquivo baixado não confere. Tente novamente mais tarde "
                                           "ou contacte o suporte.";
        // The digest matches the small body, so it is the size that fails this row: 10 * 1024 =
        // 10240 bytes, the number in the message.
        QTest::newRow("smaller than the minimum")
            << "small" << "right"
            << "O arquivo baixado tem só 10240 bytes (esperado um instalador muito maior). Verifique o que o "
               "manifesto está servindo.";
        // A pointer file is also below the minimum size, so it must be recognised before the
        // general size message is chosen.
        QTest::newRow("git lfs pointer")
            << "lfs" << "right"
            << "O servidor entregou um ponteiro Git LFS (~1 KB) em vez do instalador. No servidor faça `git lfs pull` "
               "após o deploy, ou envie por SFTP o arquivo completo para public/update/, substituindo o arquivo "
               "pequeno.";
        QTest::newRow("redirected to another host") << "elsewhere" << "right" << "instalador: o host deve ser 127.0.0.1";
        QTest::newRow("stalls") << "stall" << "right"
                                << "não foi possível baixar o instalador: o servidor deixou de enviar dados.";
        QTest::newRow("missing") << "missing" << "right" << "não foi possível baixar o instalador: HTTP 404";
        // A missing digest stops the download before the installer is requested; the end of the
        // test checks the server's log for that.
        QTest::newRow("no digest in the manifest") << "good" << "none" << "manifest: sha256 ausente ou inválido";
    }
    void eachDownloadEndsInItsText()
    {
        QFETCH(QString, served);
        QFETCH(QString, digest);
        QFETCH(QString, outcome);
        const QByteArray good = installerBytes(600 * 1024);
        QByteArray body = good;
        if (served == QLatin1String("small"))
            body = QByteArray(10 * 1024, '<');
        if (served == QLatin1String("lfs"))
            body = "version https://git-lfs.github.com/spec/v1\noid sha256:4d7a\nsize 73400320\n";
        server->state().updateFiles.insert(QStringLiteral("kova.exe"), body);
        // The redirect leads to the same file under another host name, so the host check alone
        // decides this row.
        server->handle(QStringLiteral("/public/update/moved.exe"), [this](const FakeRequest&, FakeServerState&) {
            return FakeResponse::text("", 302).header(
                "Location", QStringLiteral("https://localhost:%1/public/update/kova.exe").arg(server->port()).toUtf8());
        });
        // The server leaves this request hanging, so the download ends through the 300 ms limit
        // given to the downloader below.
        if (served == QLatin1String("stall")) {
            FakeChatServer::Fault hang;
            hang.hang = true;
            server->injectFault(QStringLiteral("/public/update/kova.exe"), hang);
        }
        UpdateManifest manifest;
        manifest.version = QStringLiteral("2.0.0");
        const QString file = served == QLatin1String("elsewhere") ? QStringLiteral("moved.exe")
                           : served == QLatin1String("missing")   ? QStringLiteral("absent.exe")
                                                                  : QStringLiteral("kova.exe");
        manifest.url = base() + QStringLiteral("/public/update/") + file;
        // The digest is taken from the body actually served, not from the good installer, so the
        // "small" and "lfs" rows can't fail on it.
        if (digest == QLatin1String("right"))
            manifest.sha256 = sha256Hex(body).toUpper(); // compared without regard to case
        else if (digest == QLatin1String("wrong"))
            manifest.sha256 = sha256Hex("something else");

        // The last argument is how long the server may send nothing; it is short here so that the
        // "stalls" row ends quickly.
        UpdateDownloader downloader(network, base(), std::chrono::milliseconds(300));
        QList<qint64> reported;
        const auto progress = [&reported](qint64 received, qint64) { reported << received; };
        const QString got = outcomeOf([&] {
            return awaitTask(downloader.download(manifest, std::make_shared<CancelToken>(), progress, target()));
        });
        QCOMPARE(got, outcome);
        if (outcome.startsWith(QLatin1String("file:"))) {
            // The finished installer must be the only file, so a partial file under another name
            // fails the test as well.
            QCOMPARE(filesLeft(), QStringList{QStringLiteral("kova-update-2.0.0.exe")});
            QFile written(target());
            QVERIFY(written.open(QIODevice::ReadOnly));
            QCOMPARE(written.readAll(), good);
            QVERIFY(!reported.isEmpty());
            // The last progress report has to reach the full size, 600 * 1024 = 614400 bytes, or a
            // progress display would stop short of the end.
            QCOMPARE(reported.last(), qint64(good.size()));
        } else {
            QCOMPARE(filesLeft(), QStringList());
        }
        if (digest == QLatin1String("none"))
            QVERIFY(server->requestsTo(QStringLiteral("/public/update/kova.exe")).isEmpty());
    }

    // A large installer arrives whole through the off-thread writer and passes its check,
    // sent by a server on a thread of its own. The window's thread neither writes its chunks
    // nor reads the file for its digest: by the kernel's count of that thread's reads and
    // writes, not a fraction of the installer passes through it. (How long it may go
    // without turning meanwhile is a figure of bench/installer_download_bench.)
    void aLargeInstallerArrivesWholeAndChecked()
    {
        // The first sample comes before the large body is built, so a system without these counts
        // skips the test at little cost.
        const std::optional<ThreadIo> before = ioOfThisThread();
        if (!before)
            QSKIP("this system keeps no count of a thread's reads and writes");
        const QByteArray body = installerBytes(64 * 1024 * 1024);
        // The server gets its own thread because its work of sending 64 MiB would otherwise be
        // counted for the thread under test.
        const FakeServerThread remote([&body](FakeServerState& state) { state.updateFiles.insert(QStringLiteral("big.exe"), body); });
        const quint16 port = remote.port();
        QVERIFY(port != 0);
        const QString remoteBase = QStringLiteral("https://127.0.0.1:%1").arg(port);
        UpdateManifest manifest;
        manifest.version = QStringLiteral("2.0.0");
        manifest.url = remoteBase + QStringLiteral("/public/update/big.exe");
        manifest.sha256 = sha256Hex(body);
        UpdateDownloader downloader(network, remoteBase);
        // The window's thread keeps turning while the download runs.
        int beats = 0;
        // The timer fires only when this thread's event loop turns, so a download that blocked the
        // loop from start to end would leave beats at 0.
        QTimer beat;
        beat.setInterval(5);
        connect(&beat, &QTimer::timeout, this, [&] { ++beats; });
        beat.start();
        const QString got = outcomeOf([&] {
            return awaitTask(downloader.download(manifest, std::make_shared<CancelToken>(), {}, target()));
        });
        beat.stop();
        const std::optional<ThreadIo> after = ioOfThisThread();

        QCOMPARE(got, QStringLiteral("file:kova-update-2.0.0.exe"));
        QVERIFY(beats > 0);
        // Taken before this test reads the file back itself.
        QVERIFY(after);
        // A sixteenth of 64 MiB is 4 MiB. Writing the installer or reading it for the digest on
        // this thread would add about 64 MiB, far over that limit.
        const qint64 tolerance = body.size() / 16; // the thread's own small reads and writes
        QVERIFY2(after->written - before->written < tolerance,
                 qPrintable(QStringLiteral("the window's thread wrote %1 bytes").arg(after->written - before->written)));
        QVERIFY2(after->read - before->read < tolerance,
                 qPrintable(QStringLiteral("the window's thread read %1 bytes").arg(after->read - before->read)));
        QFile written(target());
        QVERIFY(written.open(QIODevice::ReadOnly));
        QCOMPARE(sha256Hex(written.readAll()), manifest.sha256);
    }

    void theInstallerAddressIsChecked_data()
    {
        QTest::addColumn<QString>("url");
        QTest::addColumn<QString>("outcome");
        // %1 is filled in with the server's port by the test, since that port is not known when
        // the rows are built.
        QTest::newRow("plain http") << "http://127.0.0.1:%1/public/update/kova.exe" << "instalador: só HTTPS é permitido";
        QTest::newRow("another host") << "https://localhost:%1/public/update/kova.exe"
                                      << "instalador: o host deve ser 127.0.0.1";
        // The port is compared as well as the host, though the message names only the host.
        QTest::newRow("another port") << "https://127.0.0.1:1/public/update/kova.exe"
                                      << "instalador: o host deve ser 127.0.0.1";
    }
    void theInstallerAddressIsChecked()
    {
        QFETCH(QString, url);
        UpdateManifest manifest;
        manifest.version = QStringLiteral("2.0.0");
        // QString::arg warns when the text has no place marker, so the row with a fixed port is
        // used as it stands.
        manifest.url = url.contains(QLatin1String("%1")) ? url.arg(server->port()) : url;
        // A well-formed digest is given so that the address, not a missing digest, is what fails.
        manifest.sha256 = sha256Hex("x");
        UpdateDownloader downloader(network, base());
        // A null cancel token and an empty progress callback are passed, so the address check must
        // not need either.
        QTEST(outcomeOf([&] { return awaitTask(downloader.download(manifest, nullptr, {}, target())); }), "outcome");
        // The refusal has to come before any traffic: the server must not have seen a single
        // request.
        QVERIFY(server->requests().isEmpty());
        QCOMPARE(filesLeft(), QStringList());
    }

    void minimumSizeBoundary_data()
    {
        QTest::addColumn<qint64>("size");
        QTest::addColumn<bool>("passes");
        // The minimum is inclusive: kMinInstallerBytes itself passes and one byte less throws.
        QTest::newRow("one byte short") << kMinInstallerBytes - 1 << false;
        QTest::newRow("exactly") << kMinInstallerBytes << true;
    }
    void minimumSizeBoundary()
    {
        QFETCH(qint64, size);
        QFETCH(bool, passes);
        const QString path = folder->filePath(QStringLiteral("probe.exe"));
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        // A file of plain 'x' bytes passes at the minimum, so this check does not ask for the
        // format of a real executable.
        file.write(QByteArray(size, 'x'));
        // Closing writes out what QFile still buffers; until then the size on disk could be
        // smaller than the row asks for.
        file.close();
        bool passed = true;
        try {
            UpdateDownloader::validateDownloadedBinary(path);
        } catch (const UpdatePlainError&) {
            passed = false;
        }
        QCOMPARE(passed, passes);
    }

    void installerFileNames_data()
    {
        QTest::addColumn<QString>("version");
        QTest::addColumn<QString>("name");
        QTest::newRow("blank") << "2.3.1 beta" << "kova-update-2.3.1_beta.exe";
        // The dots stay, but without slashes each ".." is just part of one file name and can't
        // lead out of the folder.
        QTest::newRow("slash stays in the folder") << "1.0/../../x" << "kova-update-1.0_.._.._x.exe";
        // A run of other characters becomes a single underscore: " (" and ") " each turn into one,
        // which gives 1.0_rc_2.
        QTest::newRow("run of others") << "1.0 (rc) 2" << "kova-update-1.0_rc_2.exe";
    }
    void installerFileNames()
    {
        QFETCH(QString, version);
        QTEST(WindowsUpdater::installerFileName(version), "name");
    }

    // --- The application's one download --------------------------------------------------

    void aCancelledDownloadIgnoresEverythingLate()
    {
        UpdateDownloadController controller;
        UpdateDownloadController::Progress late;
        std::shared_ptr<CancelToken> token;
        int calls = 0;
        bool failed = false;
        // Stands in for a download: it hands the progress callback and the token to the test, then
        // waits for the cancellation. The captures belong to the lambda object it is called on,
        // not to the coroutine's frame, so that object must live until the coroutine ends.
        const auto operation = [&](UpdateDownloadController::Progress progress,
                                   std::shared_ptr<CancelToken> cancel) -> QCoro::Task<QString> {
            ++calls;
            late = progress;
            token = cancel;
            co_await qCoro(cancel.get(), &CancelToken::cancelled);
            // Set right before the throw, so the test can tell when the operation has come to its
            // failure.
            failed = true;
            throw HttpError(HttpErrorKind::Cancelled, QStringLiteral("cancelled"));
        };
        UpdateManifest manifest{QStringLiteral("2.0.0"), QStringLiteral("https://h/x.exe"), std::nullopt};
        controller.start(operation, manifest, manifest.version);
        controller.start(operation, manifest, manifest.version); // one at a time
        // The count is already 1 with no turn of the event loop, so start runs the operation at
        // once and drops the second call.
        QCOMPARE(calls, 1);
        // 10 of 100 bytes gives the fraction 0.1 checked below.
        late(10, 100);
        QCOMPARE(controller.state().received, qint64(10));
        QCOMPARE(controller.state().fraction(), std::optional<double>(0.1));

        controller.cancel();
        // The state is idle as soon as cancel returns; it does not wait for the operation to fail.
        QCOMPARE(controller.state().status, UpdateDownloadStatus::ocioso);
        QVERIFY(token->isCancelled());
        // The callback is still held by the operation after the cancel, so the controller must
        // tell an old download's report from a current one and ignore it.
        late(50, 100); // a late report of the cancelled download
        QTRY_VERIFY(failed); // the cancellation's failure arrives (the controller takes it at once)
        QCOMPARE(controller.state().status, UpdateDownloadStatus::ocioso);
        // Zero shows that the cancel cleared the earlier 10 and that the late 50 was not taken.
        QCOMPARE(controller.state().received, qint64(0));
        // The user's own cancellation is not reported as an error, although the operation ended by
        // throwing HttpError.
        QVERIFY(!controller.state().error);
    }

    void aFailureShowsItsTextAndResetGoesBackToIdle()
    {
        UpdateDownloadController controller;
        const auto operation = [](UpdateDownloadController::Progress, std::shared_ptr<CancelToken>) -> QCoro::Task<QString> {
            // The co_return after this throw is never reached, but it makes the lambda a
            // coroutine, so the exception travels in the returned task instead of leaving the call
            // itself.
            throw UpdatePlainError(QStringLiteral("instalador: só HTTPS é permitido"));
            co_return QString();
        };
        UpdateManifest manifest{QStringLiteral("2.0.0"), QStringLiteral("https://h/x.exe"), std::nullopt};
        controller.start(operation, manifest, manifest.version);
        QTRY_COMPARE(controller.state().status, UpdateDownloadStatus::erro);
        QCOMPARE(controller.state().error.value_or(QString()), QStringLiteral("instalador: só HTTPS é permitido"));
        // The failed state keeps the version it belongs to, so a failure can be matched with the
        // update on offer.
        QVERIFY(controller.state().corresponde(QStringLiteral("2.0.0")));
        controller.cancel(); // only while downloading
        QCOMPARE(controller.state().status, UpdateDownloadStatus::erro);
        // Leaving the error state takes a reset, which also forgets the version.
        controller.reset();
        QCOMPARE(controller.state().status, UpdateDownloadStatus::ocioso);
        QVERIFY(!controller.state().version);
    }
};

KOVA_TEST_GUILESS_MAIN(TestUpdateDownloader)
#include "tst_update_downloader.moc"
