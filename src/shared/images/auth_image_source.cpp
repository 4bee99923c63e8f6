/*
 * Packs a picture's address into an image provider URL and unpacks it again. The address is
 * checked in of() on the way in and in targetOf() on the way out, while sourceFor() leaves the
 * check to its caller.
 */
#include "shared/images/auth_image_source.h"

namespace {

// The URL-safe alphabet has no "/" or "+", and the padding "=" is left out, so the id stays one
// plain path segment.
constexpr auto kAuthImageBase64Options = QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals;

} // namespace

bool AuthImageSource::isFetchable(const QUrl& url)
{
    if (!url.isValid() || url.isRelative() || url.host().isEmpty())
        return false;
    const QString scheme = url.scheme().toLower();
    return scheme == QLatin1String("https") || scheme == QLatin1String("http");
}

QUrl AuthImageSource::of(const QString& url)
{
    const QUrl target(url.trimmed(), QUrl::StrictMode);
    if (!isFetchable(target))
        return {};
    return sourceFor(kProviderId, target);
}

QUrl AuthImageSource::sourceFor(const char* providerId, const QUrl& target)
{
    const QByteArray id = target.toEncoded().toBase64(kAuthImageBase64Options);
    return QUrl(QStringLiteral("image://%1/%2").arg(QLatin1String(providerId), QString::fromLatin1(id)));
}

std::optional<QUrl> AuthImageSource::targetOf(const QString& id)
{
    // With this option a malformed id yields nothing instead of a partly decoded address.
    const auto decoded = QByteArray::fromBase64Encoding(id.toLatin1(), kAuthImageBase64Options
                                                                           | QByteArray::AbortOnBase64DecodingErrors);
    if (!decoded)
        return std::nullopt;
    const QUrl target = QUrl::fromEncoded(*decoded, QUrl::StrictMode);
    if (!isFetchable(target))
        return std::nullopt;
    return target;
}
