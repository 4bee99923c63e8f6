/*
 * Fetches the update manifest and reports whether it offers a newer version than the running one.
 * peek() builds the address, lets the injected fetch perform the GET, then checks status,
 * encoding, JSON shape and installer address in that order before comparing versions. The base
 * URL's host is the single host accepted for the manifest, for redirect hops and for the
 * installer. A check that fails throws, so an UpdatePeek is returned only for a manifest that
 * passed them all.
 */
#include "data/updater/manifest_client.h"

#include "data/updater/https_allowed_host.h"
#include "data/updater/semver.h"
#include "data/updater/update_format_error.h"
#include "data/updater/update_plain_error.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonParseError>
#include <QStringDecoder>

#include <memory>
#include <optional>

QString updateApiHost(const QString& serverBaseUrl)
{
    return QUrl(serverBaseUrl.trimmed()).host();
}

ManifestClient::ManifestClient(QString serverBaseUrl, ManifestFetch fetch, std::function<QString()> runningVersion)
    : m_serverBaseUrl(std::move(serverBaseUrl))
    , m_fetch(std::move(fetch))
    , m_runningVersion(std::move(runningVersion))
{
}

QString ManifestClient::manifestUrl() const
{
    QString base = m_serverBaseUrl.trimmed();
    while (base.endsWith(QLatin1Char('/')))
        base.chop(1);
    return base + QStringLiteral("/public/update/") + QStringLiteral("latest.json");
}

namespace {

/// Decodes any JSON value, scalars included: the text is wrapped in an array so the
/// document parser accepts it, and the one element is taken back out.
QJsonValue decodeJson(const QString& text)
{
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(QByteArray("[") + text.toUtf8() + QByteArray("]"), &error);
    // An empty body becomes "[]" with no element and "1,2" becomes an array of two, so both are
    // refused although they parse.
    if (error.error != QJsonParseError::NoError || !document.isArray() || document.array().size() != 1) {
        const QString reason = error.error != QJsonParseError::NoError ? error.errorString()
                                                                       : QStringLiteral("not a single JSON value");
        // Takes off the added "[": an error at 5 in the wrapped text is at 4 in the body.
        const int offset = std::max(0, error.offset - 1);
        throw UpdateFormatError(QStringLiteral("%1 (offset %2)").arg(reason).arg(offset));
    }
    return document.array().at(0);
}

} // namespace

QCoro::Task<UpdatePeek> ManifestClient::peek()
{
    const QString host = updateApiHost(m_serverBaseUrl);
    const QStringList allowedHosts{host};

    const QString address = manifestUrl();
    assertHttpsAllowedHost(address, QStringLiteral("manifest"), allowedHosts);

    // Redirects are followed only while every hop stays https on the chat server's host;
    // the first refused hop becomes the check's error.
    auto refusal = std::make_shared<std::optional<QString>>();
    ManifestRequest request;
    request.url = parseUpdateUrl(address);
    request.headers << qMakePair(QByteArray("Accept"), QByteArray("*/*"));
    request.followRedirect = [refusal, allowedHosts](const QUrl& hop) {
        if (auto violation = httpsAllowedHostViolation(hop, QStringLiteral("manifest"), allowedHosts)) {
            if (!*refusal)
                *refusal = violation;
            return false;
        }
        return true;
    };

    std::optional<HttpResponse> response;
    try {
        response = co_await m_fetch(std::move(request));
    } catch (...) {
        // A refused hop makes the transport fail with an error of its own; the recorded reason
        // replaces it.
        if (*refusal)
            throw UpdatePlainError(**refusal);
        throw;
    }
    if (*refusal)
        throw UpdatePlainError(**refusal);

    if (!response->isSuccess()) {
        throw HttpError(HttpErrorKind::BadResponse, QStringLiteral("HTTP %1").arg(response->statusCode), "GET",
                        address, *response);
    }
    if (response->statusCode != 200)
        throw UpdatePlainError(QStringLiteral("manifest: HTTP %1").arg(response->statusCode));

    // Stateless makes a body cut inside a multi-byte character an error instead of a remembered
    // remainder.
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    const QString text = utf8.decode(response->body);
    // Decoding takes place in the conversion to QString above, so the error flag means something
    // only from here on.
    if (utf8.hasError())
        throw UpdateFormatError(QStringLiteral("manifest: JSON inválido"));
    const QJsonValue decoded = decodeJson(text);
    if (!decoded.isObject())
        throw UpdateFormatError(QStringLiteral("manifest: formato inválido"));
    UpdateManifest manifest = UpdateManifest::fromJson(decoded.toObject());

    assertHttpsAllowedHost(manifest.url, QStringLiteral("instalador"), allowedHosts);

    // Without a version source the running version is empty and counts as 0.0.0, so a manifest
    // version from 0.0.1 up is newer.
    const QString running = m_runningVersion ? m_runningVersion() : QString();
    // Braced initialisers run left to right, so the version is compared before the manifest is
    // moved.
    co_return UpdatePeek{semverGreater(manifest.version, running), std::move(manifest)};
}
