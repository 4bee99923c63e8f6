/*
 * Checks that an update address is well formed, uses https and names a listed host. The text
 * overload parses with parseUpdateUrl() and shares the QUrl check, where the first broken rule
 * gives the reason; assertHttpsAllowedHost() throws that reason.
 */
#include "data/updater/https_allowed_host.h"

#include "data/updater/update_plain_error.h"

QUrl parseUpdateUrl(const QString& address)
{
    // StrictMode rejects malformed text, such as a bare space, that Qt's default mode would
    // repair.
    return QUrl(address, QUrl::StrictMode);
}

std::optional<QString> httpsAllowedHostViolation(const QUrl& address, const QString& label,
                                                 const QStringList& allowedHosts)
{
    // An empty address is a valid (relative) reference, refused by the scheme rule below.
    if (!address.isEmpty() && !address.isValid())
        return label + QStringLiteral(": URL inválida");
    if (address.scheme().toLower() != QLatin1String("https"))
        return label + QStringLiteral(": só HTTPS é permitido");
    const QString host = address.host().toLower();
    bool allowed = false;
    // The whole host must match, so a subdomain of a listed host needs its own entry. An empty
    // host matches nothing, not even an empty entry.
    for (const QString& candidate : allowedHosts)
        allowed = allowed || (!host.isEmpty() && candidate.toLower() == host);
    if (!allowed)
        return label + QStringLiteral(": o host deve ser ") + allowedHosts.join(QStringLiteral(" ou "));
    return std::nullopt;
}

std::optional<QString> httpsAllowedHostViolation(const QString& address, const QString& label,
                                                 const QStringList& allowedHosts)
{
    return httpsAllowedHostViolation(parseUpdateUrl(address), label, allowedHosts);
}

void assertHttpsAllowedHost(const QString& address, const QString& label, const QStringList& allowedHosts)
{
    if (const auto violation = httpsAllowedHostViolation(address, label, allowedHosts))
        throw UpdatePlainError(*violation);
}
