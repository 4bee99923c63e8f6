/*
 * Downloads the installer named in the manifest and gives it its final name only after it passes
 * the checks. download() rejects a bad digest or address first, then streams the reply through a
 * pump and a writer into target + ".part". While it waits, signal handlers watch redirects,
 * silence, size, writing and cancellation; each reports through one fail callback that keeps the
 * first reason and aborts. After the wait, a failure discards the part file and throws; otherwise
 * a worker checks size and SHA-256 and renames the file.
 */
#include "data/updater/update_downloader.h"

#include "core/errors/http_error.h"
#include "core/async/run_on_worker.h"
#include "core/logger/app_logger.h"
#include "data/http/reply_file_pump.h"
#include "data/http/reply_file_writer.h"
#include "data/updater/https_allowed_host.h"
#include "data/updater/manifest_client.h"
#include "data/updater/update_format_error.h"
#include "data/updater/update_plain_error.h"

#include <QCryptographicHash>
#include <QFile>
#include <QFileInfo>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QPointer>
#include <QRegularExpression>
#include <QThreadPool>
#include <QTimer>

#include <QCoro/QCoroFuture>
#include <QCoro/QCoroNetworkReply>

namespace {

const QString kIntegrityText = QStringLiteral(
    "A integridade do arquivo baixado não confere. Tente novamente mais tarde ou contacte o suporte.");

/// Why a download ended without a file: the reason shown after "não foi possível baixar
/// o instalador: ", or a refused redirect hop (shown as it is).
struct InstallerFetchFailure {
    QString reason;
    bool refusedHop = false;
    bool cancelled = false;
};

/// The port an https address uses.
int httpsPortOf(const QUrl& url)
{
    // An address without a port counts as 443, so it equals one that spells out ":443".
    return url.port(443);
}

} // namespace

UpdateDownloader::UpdateDownloader(std::shared_ptr<QNetworkAccessManager> network, QString serverBaseUrl,
                                   std::chrono::milliseconds stallTimeout)
    : m_network(std::move(network))
    , m_serverBaseUrl(std::move(serverBaseUrl))
    , m_stallTimeout(stallTimeout)
{
}

bool UpdateDownloader::isSha256Hex(const std::optional<QString>& digest)
{
    // \A and \z hold the match to the whole text; 64 digits are the 32 bytes of a SHA-256. A
    // missing digest fails as well.
    static const QRegularExpression hex(QStringLiteral("\\A[0-9a-fA-F]{64}\\z"));
    return digest && hex.match(*digest).hasMatch();
}

void UpdateDownloader::validateDownloadedBinary(const QString& path)
{
    const QFileInfo info(path);
    if (!info.exists())
        throw UpdatePlainError(QStringLiteral("arquivo em falta após download: ") + path);
    const qint64 length = info.size();
    if (length >= kMinInstallerBytes)
        return;
    // Below the minimum the download is refused in any case; the first 256 bytes only choose the
    // message. If the file cannot be opened, head stays empty and the general text is used.
    appLog().w(QStringLiteral("updater: arquivo baixado muito pequeno (%1 bytes) — não é um instalador válido").arg(length));
    QString head;
    QFile file(path);
    if (file.open(QIODevice::ReadOnly))
        head = QString::fromLatin1(file.read(256));
    if (head.startsWith(QLatin1String("version https://git-lfs.github.com/spec/v1"))) {
        throw UpdatePlainError(QStringLiteral(
            "O servidor entregou um ponteiro Git LFS (~1 KB) em vez do instalador. No servidor faça `git lfs pull` "
            "após o deploy, ou envie por SFTP o arquivo completo para public/update/, substituindo o arquivo "
            "pequeno."));
    }
    throw UpdatePlainError(QStringLiteral("O arquivo baixado tem só %1 bytes (esperado um instalador muito maior). "
                                          "Verifique o que o manifesto está servindo.")
                               .arg(length));
}

QString UpdateDownloader::sha256Of(const QString& path)
{
    QFile file(path);
    // An empty result stands for a file that could not be read, which verifySha256 treats as a
    // mismatch.
    if (!file.open(QIODevice::ReadOnly))
        return QString();
    QCryptographicHash hash(QCryptographicHash::Sha256);
    if (!hash.addData(&file))
        return QString();
    return QString::fromLatin1(hash.result().toHex());
}

void UpdateDownloader::verifySha256(const QString& path, const QString& expected)
{
    const QString actual = sha256Of(path);
    // toHex gives lower case, so only the manifest's digest, which may be in capitals, needs
    // converting.
    if (!actual.isEmpty() && actual == expected.toLower())
        return;
    appLog().w(QStringLiteral("updater: sha256 não confere em %1 (esperado %2, obtido %3)").arg(path, expected, actual));
    QFile::remove(path);
    throw UpdatePlainError(kIntegrityText);
}

QCoro::Task<QString> UpdateDownloader::download(UpdateManifest manifest, std::shared_ptr<CancelToken> cancel,
                                                Progress progress, QString target)
{
    // Comes before any network or disk work, and lets *manifest.sha256 be read below without
    // another test.
    if (!isSha256Hex(manifest.sha256))
        throw UpdateFormatError(QStringLiteral("manifest: sha256 ausente ou inválido"));
    const QString host = updateApiHost(m_serverBaseUrl);
    const int port = httpsPortOf(QUrl(m_serverBaseUrl.trimmed()));
    assertHttpsAllowedHost(manifest.url, QStringLiteral("instalador"), {host});
    const QUrl address = parseUpdateUrl(manifest.url);
    // Host and port must both match: with a base URL on 443, an installer on the same host at 8443
    // is refused here.
    if (httpsPortOf(address) != port)
        throw UpdatePlainError(QStringLiteral("instalador: o host deve ser ") + host);
    if (cancel && cancel->isCancelled())
        throw HttpError(HttpErrorKind::Cancelled, QStringLiteral("cancelled"), "GET", manifest.url);

    // An unfinished or unchecked body never carries the target name.
    const QString partPath = target + QStringLiteral(".part");
    // The body goes to disk on the writer's thread, and every check of the file below runs
    // on a worker too: this thread (the window's) never waits on the disk or the digest.
    ReplyFileWriter sink(partPath);
    auto opening = sink.open();
    const bool opened = co_await opening;
    if (!opened) {
        auto discarding = sink.discard();
        co_await discarding;
        throw UpdatePlainError(QStringLiteral("não foi possível baixar o instalador: não foi possível gravar o instalador."));
    }

    QNetworkRequest request(address);
    request.setRawHeader("Accept", "*/*");
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::UserVerifiedRedirectPolicy);
    request.setMaximumRedirectsAllowed(5);
    request.setAttribute(QNetworkRequest::CookieLoadControlAttribute, QNetworkRequest::Manual);
    request.setAttribute(QNetworkRequest::CookieSaveControlAttribute, QNetworkRequest::Manual);
    QNetworkReply* reply = m_network->get(request);
    std::unique_ptr<QNetworkReply, void (*)(QNetworkReply*)> owner(reply, [](QNetworkReply* r) { r->deleteLater(); });
    ReplyFilePump pump(reply, sink);

    auto failure = std::make_shared<std::optional<InstallerFetchFailure>>();
    // The first reason wins and is stored before abort(), because the abort itself can set off
    // further signals and leaves a cancellation error on the reply.
    const auto fail = [reply, failure, &pump](InstallerFetchFailure why) {
        if (!*failure)
            *failure = std::move(why);
        pump.stop();
        reply->abort();
    };
    const InstallerFetchFailure tooLarge{QStringLiteral("o instalador passa de %1 MiB.").arg(kMaxInstallerBytes / (1024 * 1024)),
                                         false, false};

    // A redirect's own body never reaches the reply's data: only the final answer is written.
    QObject::connect(reply, &QNetworkReply::redirected, reply, [reply, host, port, fail](const QUrl& target) {
        const QUrl hop = reply->url().resolved(target);
        std::optional<QString> violation = httpsAllowedHostViolation(hop, QStringLiteral("instalador"), {host});
        if (!violation && httpsPortOf(hop) != port)
            violation = QStringLiteral("instalador: o host deve ser ") + host;
        // A hop has to meet the same host and port rule as the first address; refusedHop makes the
        // message go out without the download prefix.
        if (violation) {
            fail({*violation, true, false});
            return;
        }
        emit reply->redirectAllowed();
    });

    // Limits silence, not total time: start() on a running timer restarts it, so a slow download
    // goes on while bytes keep coming. It also covers the wait for the first answer.
    QTimer stall;
    stall.setSingleShot(true);
    stall.setInterval(int(m_stallTimeout.count()));
    QObject::connect(&stall, &QTimer::timeout, reply, [fail] {
        fail({QStringLiteral("o servidor deixou de enviar dados."), false, false});
    });
    stall.start();

    QObject::connect(reply, &QNetworkReply::metaDataChanged, reply, [reply, fail, tooLarge] {
        bool ok = false;
        const qint64 announced = reply->header(QNetworkRequest::ContentLengthHeader).toLongLong(&ok);
        if (ok && announced > kMaxInstallerBytes)
            fail(tooLarge);
    });
    // A reply may announce no length, so the bytes taken are counted too. A total equal to
    // kMaxInstallerBytes is still admitted.
    pump.admit = [&pump, fail, tooLarge](qint64 bytes) {
        if (pump.taken() + bytes <= kMaxInstallerBytes)
            return true;
        fail(tooLarge);
        return false;
    };
    pump.writeFailed = [fail] { fail({QStringLiteral("não foi possível gravar o instalador."), false, false}); };
    QObject::connect(reply, &QNetworkReply::readyRead, reply, [&pump, &stall] {
        stall.start();
        pump.pump();
    });
    // Qt reports an unknown total as -1; it is passed on as 0, which
    // UpdateDownloadState::fraction() reads as no fraction.
    QObject::connect(reply, &QNetworkReply::downloadProgress, reply, [progress, &stall](qint64 received, qint64 total) {
        stall.start();
        if (progress)
            progress(received, total > 0 ? total : 0);
    });
    // Cancelling takes the same way out as a failure, so the part file is discarded below before
    // the error is thrown.
    if (cancel) {
        QObject::connect(cancel.get(), &CancelToken::cancelled, reply, [fail] {
            fail({QStringLiteral("cancelled"), false, true});
        });
    }

    co_await qCoro(reply).waitForFinished();
    stall.stop();

    // Order matters: a reason recorded by fail comes before the abort error it caused, then a
    // transport error without a status, then a status outside 200..299, so a 404 reads "HTTP 404".
    std::optional<InstallerFetchFailure> why = *failure;
    const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    if (!why && reply->error() != QNetworkReply::NoError && !status.isValid())
        why = InstallerFetchFailure{reply->errorString(), false, false};
    if (!why && status.isValid() && (status.toInt() < 200 || status.toInt() > 299))
        why = InstallerFetchFailure{QStringLiteral("HTTP %1").arg(status.toInt()), false, false};
    if (!why) {
        // What the reply still holds is at most its bounded read buffer.
        const QByteArray rest = reply->readAll();
        // These bytes did not pass through admit, so the cap is applied again before they are
        // written.
        if (pump.taken() + rest.size() > kMaxInstallerBytes)
            why = tooLarge;
        else
            sink.write(rest);
    }
    pump.stop();
    if (!why) {
        auto closing = sink.close();
        const bool whole = co_await closing;
        // A false answer counts as a write failure, so such a file never reaches the checks.
        if (!whole)
            why = InstallerFetchFailure{QStringLiteral("não foi possível gravar o instalador."), false, false};
    }
    if (why) {
        auto discarding = sink.discard();
        co_await discarding;
        if (why->cancelled)
            throw HttpError(HttpErrorKind::Cancelled, QStringLiteral("cancelled"), "GET", manifest.url);
        if (why->refusedHop)
            throw UpdatePlainError(why->reason);
        throw UpdatePlainError(QStringLiteral("não foi possível baixar o instalador: ") + why->reason);
    }

    const QString expected = *manifest.sha256;
    // Paths and digest are captured by value, so the worker uses nothing of this coroutine's
    // frame.
    QFuture<void> checked = runOnWorker(QThreadPool::globalInstance(), [partPath, target, expected] {
        try {
            validateDownloadedBinary(partPath);
            verifySha256(partPath, expected);
        } catch (...) {
            // Covers a failed size check too, which throws without removing the file; after a
            // digest mismatch verifySha256 has already asked for the removal.
            QFile::remove(partPath);
            throw;
        }
        // QFile::rename does not overwrite, so an earlier file of that name must go first. This
        // waits for the checks: a download that fails them leaves the old target in place.
        QFile::remove(target);
        if (!QFile::rename(partPath, target)) {
            QFile::remove(partPath);
            throw UpdatePlainError(QStringLiteral("arquivo em falta após download: ") + target);
        }
    });
    co_await checked;
    co_return target;
}
