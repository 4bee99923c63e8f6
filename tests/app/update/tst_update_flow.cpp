/*
 * Runs UpdateFlow without a window or a network: the updater and the launcher are scripted
 * doubles, while the availability state and the download controller are the program's own. A
 * manual check takes its result from `peekAnswer`, and a started download then waits on the
 * `finish` token until the test cancels it. After that the download returns `downloadedPath` or
 * throws `downloadFailure`, so a test sets the outcome first, cancels `finish`, and waits for the
 * dialog's view to change. Views are compared by their string names, an empty string meaning that
 * no dialog is shown.
 */
#include "app/update/update_flow.h"
#include "core/errors/http_error.h"
#include "data/updater/installer_launcher.h"
#include "data/updater/update_available_state.h"
#include "data/updater/update_format_error.h"
#include "data/updater/update_plain_error.h"
#include "data/updater/windows_updater.h"
#include "support/harness/await_task.h"
#include "support/harness/test_main.h"

#include <QCoro/QCoroSignal>
#include <QCryptographicHash>
#include <QTemporaryDir>
#include <QTest>

namespace {

/// An updater whose check and download the test scripts.
class ScriptedUpdater final : public WindowsUpdater {
public:
    // The manifest client and the downloader are null because peek() and download() are overridden
    // below and use neither. Installing is not overridden, so the launcher given here is the one
    // the install tests reach.
    explicit ScriptedUpdater(std::shared_ptr<InstallerLauncher> launcher)
        : WindowsUpdater(nullptr, nullptr, std::move(launcher))
    {
    }

    // Must be set before a check runs: calling an empty std::function throws
    // std::bad_function_call.
    std::function<UpdatePeek()> peekAnswer;
    int peeks = 0;
    /// The download's progress callback and token, kept so the test drives them.
    UpdateDownloader::Progress progress;
    // Kept only to be inspected. The scripted download does not react to it, so a cancelled
    // download stays suspended until `finish` is cancelled as well.
    std::shared_ptr<CancelToken> cancel;
    // Cancelling this token means that the transfer is over, whether it succeeded or failed; it is
    // not the user's cancel. The download waits for the signal itself, so the token has to be
    // cancelled after the download began to wait.
    std::shared_ptr<CancelToken> finish = std::make_shared<CancelToken>();
    /// A download is waiting for `finish`.
    bool downloading = false;
    // Read only once the wait is over, so a test may still set it while the download is running.
    QString downloadedPath;
    // When set, the download ends by throwing this text instead of returning the path.
    std::optional<QString> downloadFailure;

    QCoro::Task<UpdatePeek> peek() override
    {
        ++peeks;
        co_return peekAnswer();
    }
    QCoro::Task<QString> download(UpdateManifest, std::shared_ptr<CancelToken> token,
                                  UpdateDownloader::Progress report) override
    {
        progress = report;
        cancel = token;
        // The coroutine keeps its own reference, so the object whose signal it awaits lives
        // through the suspension.
        const std::shared_ptr<CancelToken> done = finish;
        downloading = true;
        co_await qCoro(done.get(), &CancelToken::cancelled);
        // Cleared before the throw as well as before the return, so cleanup() sees the end of a
        // failed download too.
        downloading = false;
        if (downloadFailure)
            throw UpdatePlainError(*downloadFailure);
        co_return downloadedPath;
    }
};

/// A launcher that records what it was asked to start, or fails like a missing installer.
class RecordingLauncher final : public InstallerLauncher {
public:
    QStringList launched;
    bool fails = false;
    void launch(const QString& path, const QStringList&) override
    {
        // Throws before recording, so `launched` holds only the paths whose start succeeded.
        if (fails)
            throw UpdatePlainError(QStringLiteral("não foi possível iniciar o instalador: ") + path);
        launched << path;
    }
};

// The hash is taken from the installer's bytes, so a test that installs must pass the bytes it
// expects on disk. With the default the hash is that of empty input, which is enough for tests
// that stop before installing.
UpdateManifest manifestFor(const QString& version, const QByteArray& installer = {})
{
    UpdateManifest manifest;
    manifest.version = version;
    manifest.url = QStringLiteral("https://chat.kova.example/public/update/kova.exe");
    manifest.sha256 = QString::fromLatin1(QCryptographicHash::hash(installer, QCryptographicHash::Sha256).toHex());
    return manifest;
}

} // namespace

// The update dialogs' flow: which view the dialog shows for each download state, the
// manual check's answers, and an installation this system cannot run.
class TestUpdateFlow : public QObject {
    Q_OBJECT

    std::shared_ptr<RecordingLauncher> launcher;
    std::shared_ptr<ScriptedUpdater> updater;
    std::shared_ptr<UpdateAvailableState> available;
    std::shared_ptr<UpdateDownloadController> downloads;
    // Built last, from the three objects above, and released first.
    std::unique_ptr<UpdateFlow> flow;

private slots:
    // Qt Test calls this before each test function and each data row, so no download state, peek
    // count or cancelled token carries over.
    void init()
    {
        launcher = std::make_shared<RecordingLauncher>();
        updater = std::make_shared<ScriptedUpdater>(launcher);
        available = std::make_shared<UpdateAvailableState>();
        downloads = std::make_shared<UpdateDownloadController>();
        flow = std::make_unique<UpdateFlow>(updater, available, downloads);
    }
    void cleanup()
    {
        updater->finish->cancel(); // lets a download still waiting end
        // The resumed coroutine still writes to the updater's members, so the updater may be
        // released only after it has cleared `downloading`.
        QTRY_VERIFY(!updater->downloading);
        flow.reset();
        downloads.reset();
        updater.reset();
    }

    // Each row pairs one failure with the text the user reads. Only 404 and 503 have texts of
    // their own among the replies here; 403 shares the general text with the certificate failure.
    void checkFailureTexts_data()
    {
        QTest::addColumn<int>("kind"); // 0 http, 1 format, 2 plain
        QTest::addColumn<int>("httpKind");
        QTest::addColumn<int>("status"); // 0: no reply
        QTest::addColumn<QString>("text");
        QTest::newRow("404") << 0 << int(HttpErrorKind::BadResponse) << 404
                             << "Ainda não há atualização publicada para esta plataforma.";
        QTest::newRow("503") << 0 << int(HttpErrorKind::BadResponse) << 503
                             << "O servidor de atualização está indisponível. Tente mais tarde.";
        QTest::newRow("time-out") << 0 << int(HttpErrorKind::ReceiveTimeout) << 0
                                  << "Sem conexão com o servidor de atualização.";
        QTest::newRow("no connection") << 0 << int(HttpErrorKind::ConnectionError) << 0
                                       << "Sem conexão com o servidor de atualização.";
        QTest::newRow("certificate") << 0 << int(HttpErrorKind::BadCertificate) << 0
                                     << "Não foi possível verificar atualizações agora.";
        QTest::newRow("403") << 0 << int(HttpErrorKind::BadResponse) << 403
                             << "Não foi possível verificar atualizações agora.";
        QTest::newRow("format") << 1 << 0 << 0 << "O servidor devolveu uma atualização inválida.";
        // The error carries a text of its own about HTTPS, yet the expected answer is the general
        // one: the inner message is not shown.
        QTest::newRow("plain") << 2 << 0 << 0 << "Não foi possível verificar atualizações agora.";
    }
    // The exception is built here from plain integers, since `kind` selects which of three
    // unrelated error classes the row needs.
    void checkFailureTexts()
    {
        QFETCH(int, kind);
        QFETCH(int, httpKind);
        QFETCH(int, status);
        std::exception_ptr error;
        if (kind == 0) {
            // Stays empty for status 0, which is how a failure without any reply, such as a
            // time-out, differs from one with a status code.
            std::optional<HttpResponse> reply;
            if (status) {
                reply = HttpResponse();
                reply->statusCode = status;
            }
            error = std::make_exception_ptr(HttpError(HttpErrorKind(httpKind), QStringLiteral("x"), "GET", "u", reply));
        } else if (kind == 1) {
            error = std::make_exception_ptr(UpdateFormatError(QStringLiteral("manifest: formato inválido")));
        } else {
            error = std::make_exception_ptr(UpdatePlainError(QStringLiteral("instalador: só HTTPS é permitido")));
        }
        QTEST(UpdateFlow::checkFailureText(error), "text");
    }

    void progressLines_data()
    {
        QTest::addColumn<qint64>("received");
        QTest::addColumn<qint64>("total");
        QTest::addColumn<QString>("line");
        // A megabyte is 1024 × 1024 bytes here: 52428800 / 1048576 = 50.0 and 104857600 / 1048576
        // = 100.0, which leaves 50.0 to go.
        QTest::newRow("half") << qint64(52428800) << qint64(104857600)
                              << "50%   •   50.0 MB de 100.0 MB   •   faltam 50.0 MB";
        // 1572864 / 1048576 = 1.5. A total of 0 stands for an unknown size, so the line has
        // neither a percentage nor a remainder.
        QTest::newRow("unknown size") << qint64(1572864) << qint64(0) << "1.5 MB baixados…";
    }
    void progressLines()
    {
        QFETCH(qint64, received);
        QFETCH(qint64, total);
        UpdateDownloadState state;
        state.received = received;
        state.total = total;
        QTEST(UpdateFlow::progressLine(state), "line");
    }

    void theManualCheckAnswers_data()
    {
        QTest::addColumn<bool>("newer");
        QTest::addColumn<QString>("view");
        QTest::addColumn<int>("notice");
        QTest::newRow("newer: the offer") << true << "offer" << int(UpdateFlow::Notice::None);
        QTest::newRow("same: up to date") << false << "" << int(UpdateFlow::Notice::UpToDate);
    }
    void theManualCheckAnswers()
    {
        QFETCH(bool, newer);
        // Starts as true so that the "same" row proves the check clears the flag; from false, a
        // check that never touched it would pass as well.
        available->setAvailable(true);
        // The manifest comes along even when it is not newer, so the flow has to decide by the
        // flag and not by the presence of a manifest.
        updater->peekAnswer = [newer] { return UpdatePeek{newer, manifestFor(QStringLiteral("2.0.0"))}; };
        awaitTask(flow->runManualCheck());
        QTEST(flow->dialogView(), "view");
        QTEST(int(flow->notice()), "notice");
        QCOMPARE(available->available(), newer);
    }

    void aRunningDownloadIsShownAgainWithoutACheck()
    {
        const QTemporaryDir dir;
        updater->peekAnswer = [] { return UpdatePeek{true, manifestFor(QStringLiteral("2.0.0"))}; };
        awaitTask(flow->runManualCheck());
        // The lines below use the progress callback at once, so this call must get as far as
        // download() without a turn of the event loop.
        flow->startDownload();
        QCOMPARE(flow->dialogView(), QStringLiteral("downloading"));
        // 52428800 of 104857600 bytes is a fraction of exactly 0.5, which a double holds without
        // rounding.
        updater->progress(52428800, 104857600);
        QCOMPARE(downloads->state().fraction(), std::optional<double>(0.5));
        flow->closeDialog(); // "Continuar em segundo plano"
        QCOMPARE(flow->dialogView(), QString());
        QCOMPARE(downloads->state().status, UpdateDownloadStatus::baixando);

        awaitTask(flow->runManualCheck());
        // Still the one peek of the first check: the second found a download running and went back
        // to its view.
        QCOMPARE(updater->peeks, 1);
        QCOMPARE(flow->dialogView(), QStringLiteral("downloading"));

        // No file is written at this path. The "ready" view follows from the download's returned
        // path; the file matters only when installing.
        updater->downloadedPath = dir.filePath(QStringLiteral("kova-update-2.0.0.exe"));
        updater->finish->cancel();
        QTRY_COMPARE(flow->dialogView(), QStringLiteral("ready"));
    }

    void aFailedDownloadShowsItsTextUntilOk()
    {
        updater->peekAnswer = [] { return UpdatePeek{true, manifestFor(QStringLiteral("2.0.0"))}; };
        awaitTask(flow->runManualCheck());
        updater->downloadFailure = QStringLiteral("A integridade do arquivo baixado não confere. Tente novamente mais "
                                                  "tarde ou contacte o suporte.");
        flow->startDownload();
        updater->finish->cancel();
        QTRY_COMPARE(flow->dialogView(), QStringLiteral("error"));
        QCOMPARE(flow->dialogError(), *updater->downloadFailure);
        // Returns the controller to idle. The check that follows can then make the offer again
        // instead of showing the old failure.
        flow->acknowledgeError();
        QCOMPARE(downloads->state().status, UpdateDownloadStatus::ocioso);
        awaitTask(flow->runManualCheck());
        QCOMPARE(flow->dialogView(), QStringLiteral("offer"));
    }

    void cancellingReturnsToTheOffer()
    {
        updater->peekAnswer = [] { return UpdatePeek{true, manifestFor(QStringLiteral("2.0.0"))}; };
        awaitTask(flow->runManualCheck());
        flow->startDownload();
        flow->cancelDownload();
        QCOMPARE(flow->dialogView(), QString());
        // This is the token the updater was given, so the cancel reached the download itself and
        // did not merely hide the dialog.
        QVERIFY(updater->cancel->isCancelled());
        // The scripted download is still suspended at this point; the new check must offer the
        // version again without waiting for it to end.
        awaitTask(flow->runManualCheck());
        QCOMPARE(flow->dialogView(), QStringLiteral("offer"));
    }

    // The installer cannot be started: the dialog says so and nothing closes.
    void anInstallThatCannotRunIsShownInTheDialog()
    {
        launcher->fails = true;
        const QTemporaryDir dir;
        const QByteArray installer(600 * 1024, 'k');
        const QString path = dir.filePath(QStringLiteral("kova-update-2.0.0.exe"));
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(installer);
        // Closed before the install so that all 614400 bytes are flushed to disk, where they must
        // match the manifest's hash.
        file.close();
        // The hash fits the file, so the integrity check passes and the failure can only come from
        // the launcher.
        const UpdateManifest manifest = manifestFor(QStringLiteral("2.0.0"), installer);
        updater->peekAnswer = [manifest] { return UpdatePeek{true, manifest}; };
        awaitTask(flow->runManualCheck());
        updater->downloadedPath = path;
        flow->startDownload();
        updater->finish->cancel();
        QTRY_COMPARE(flow->dialogView(), QStringLiteral("ready"));
        awaitTask(flow->install());
        QCOMPARE(flow->dialogView(), QStringLiteral("error"));
        QCOMPARE(flow->dialogError(), QStringLiteral("não foi possível iniciar o instalador: ") + path);
        QVERIFY(!flow->installing());
    }

    void aFileChangedAfterItsCheckIsNotStarted()
    {
        const QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("kova-update-2.0.0.exe"));
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("replaced");
        file.close();
        // The hash is that of "original" while the disk holds "replaced". The scripted download
        // compares nothing, so the flow still reaches "ready" and the mismatch shows only at the
        // install.
        updater->peekAnswer = [] { return UpdatePeek{true, manifestFor(QStringLiteral("2.0.0"), "original")}; };
        awaitTask(flow->runManualCheck());
        updater->downloadedPath = path;
        flow->startDownload();
        updater->finish->cancel();
        QTRY_COMPARE(flow->dialogView(), QStringLiteral("ready"));
        awaitTask(flow->install());
        QVERIFY(flow->dialogError().startsWith(QStringLiteral("A integridade do arquivo baixado não confere.")));
        // This launcher is not set to fail, so an empty list means it was never asked to start the
        // file.
        QVERIFY(launcher->launched.isEmpty());
    }

    // Without an installer launcher the offer says at once that this system cannot install,
    // and starts no download.
    void withoutALauncherTheOfferDownloadsNothing()
    {
        auto manual = std::make_shared<ScriptedUpdater>(nullptr);
        // A second flow on the same availability state and download controller, so the
        // controller's status below also tells what this flow did.
        UpdateFlow unsupported(manual, available, downloads);
        manual->peekAnswer = [] { return UpdatePeek{true, manifestFor(QStringLiteral("2.0.0"))}; };
        awaitTask(unsupported.runManualCheck());
        QVERIFY(!unsupported.canInstall());
        QCOMPARE(unsupported.dialogView(), QStringLiteral("unavailable"));
        unsupported.startDownload();
        QCOMPARE(downloads->state().status, UpdateDownloadStatus::ocioso);
        QVERIFY(!manual->progress); // the download was never asked for
        unsupported.closeDialog();
        QCOMPARE(unsupported.dialogView(), QString());
    }
};

KOVA_TEST_GUILESS_MAIN(TestUpdateFlow)
#include "tst_update_flow.moc"
