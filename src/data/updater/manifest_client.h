#pragma once

#include "data/updater/manifest_request.h"
#include "data/updater/update_peek.h"

#include <QString>

#include <QCoro/QCoroTask>

#include <functional>

/// The host part of the server base URL: the one host the updater talks to.
QString updateApiHost(const QString& serverBaseUrl);

/// Reads the update manifest that the chat server publishes and compares its version
/// with the running program's.
class ManifestClient {
public:
    ManifestClient(QString serverBaseUrl, ManifestFetch fetch, std::function<QString()> runningVersion);

    /// The base URL trimmed, every trailing "/" removed, then "/public/update/latest.json".
    QString manifestUrl() const;

    /// Fetches and checks the manifest. Fails with:
    /// - HttpError: a transport failure, or a status outside 200..299 (carrying the reply);
    /// - UpdateFormatError: a body that is not JSON ("manifest: JSON inválido" when it is
    ///   not text), not a JSON object ("manifest: formato inválido"), or lacks version/url;
    /// - UpdatePlainError: a success status other than 200 ("manifest: HTTP <status>"), or
    ///   a manifest address, redirect hop or installer address that is not https on the
    ///   chat server's host (labels "manifest" and "instalador").
    /// Changes no state.
    QCoro::Task<UpdatePeek> peek();

private:
    QString m_serverBaseUrl;
    ManifestFetch m_fetch;
    std::function<QString()> m_runningVersion;
};
