#pragma once

#include <QString>
#include <QStringList>
#include <QUrl>

#include <optional>

/// Why `address` may not be fetched by the updater, or none when it may: it must parse,
/// use https, and name one of `allowedHosts` (compared in lower case; the port is not
/// compared). The reason starts with `label`:
///   "<label>: URL inválida", "<label>: só HTTPS é permitido",
///   "<label>: o host deve ser <allowed hosts joined by ' ou '>".
std::optional<QString> httpsAllowedHostViolation(const QUrl& address, const QString& label,
                                                 const QStringList& allowedHosts);
std::optional<QString> httpsAllowedHostViolation(const QString& address, const QString& label,
                                                 const QStringList& allowedHosts);

/// Throws UpdatePlainError with the reason when `address` is not acceptable.
void assertHttpsAllowedHost(const QString& address, const QString& label, const QStringList& allowedHosts);

/// How the updater parses an address, so that the address checked is the address fetched.
QUrl parseUpdateUrl(const QString& address);
