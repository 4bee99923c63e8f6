#pragma once

#include "data/http/cancel_token.h"
#include "data/updater/update_manifest.h"

#include <QNetworkAccessManager>
#include <QString>

#include <QCoro/QCoroTask>

#include <chrono>
#include <functional>
#include <memory>

/// The smallest file taken for an installer.
inline constexpr qint64 kMinInstallerBytes = 524'288;
/// The largest installer the updater downloads; a reply that announces or sends more fails.
inline constexpr qint64 kMaxInstallerBytes = 512LL * 1024 * 1024;

/// Downloads the installer a manifest names and checks it before anyone may run it.
///
/// In order: the manifest must carry a 64-digit hexadecimal SHA-256 (otherwise
/// UpdateFormatError, nothing is requested); the address must be https on the chat server's
/// host and every redirect hop too, port included (UpdatePlainError "instalador: ...");
/// the body streams into "<target>.part" with no more than `stallTimeout` without data and
/// at most kMaxInstallerBytes; a file below kMinInstallerBytes fails with the Git LFS text
/// or the small-file text; a digest that differs fails with the integrity text. Every
/// failure deletes the partial file; only a checked file is renamed to `target`. The body
/// is written by a ReplyFileWriter and the checks run on a worker: the calling thread never
/// waits on the disk or the digest.
/// A transport failure becomes "não foi possível baixar o instalador: <reason>"; a
/// cancellation passes through as HttpError of kind Cancelled.
class UpdateDownloader {
public:
    using Progress = std::function<void(qint64 received, qint64 total)>;

    UpdateDownloader(std::shared_ptr<QNetworkAccessManager> network, QString serverBaseUrl,
                     std::chrono::milliseconds stallTimeout = std::chrono::seconds(30));

    QCoro::Task<QString> download(UpdateManifest manifest, std::shared_ptr<CancelToken> cancel, Progress progress,
                                  QString target);

    /// Fails with the size texts when the file is too small to be an installer.
    static void validateDownloadedBinary(const QString& path);
    /// The file's SHA-256 as lower-case hexadecimal, read as a stream; empty when unreadable.
    static QString sha256Of(const QString& path);
    /// Fails with the integrity text (deleting the file) when the digest differs.
    static void verifySha256(const QString& path, const QString& expected);
    /// 64 hexadecimal digits.
    static bool isSha256Hex(const std::optional<QString>& digest);

private:
    std::shared_ptr<QNetworkAccessManager> m_network;
    QString m_serverBaseUrl;
    std::chrono::milliseconds m_stallTimeout;
};
