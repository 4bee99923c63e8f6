/*
 * Builds the server addresses for a message's media and works out the captions, local preview and
 * size label that go with it. A server id leads to an endpoint addressed by id; without one, the
 * file name is turned into an address that must pass the check in mediaAddressAllowed. The picture
 * address functions check the message's type first and then rely on absoluteUploadUrl, while both
 * caption functions strip the group marker before trimming. Nothing is kept between calls except
 * compiled patterns and constant tables.
 */
#include "features/chat/domain/message_media.h"

#include "features/chat/domain/attachment_kinds.h"

#include <QFileInfo>
#include <QRegularExpression>

namespace {

// Matches the marker only at the end of the text, in any letter case and with the white space
// before it: "Praia |gid:42" leaves "Praia", while "a |gid:42 b" is untouched.
const QRegularExpression& mediaGroupMarker()
{
    static const QRegularExpression re(QStringLiteral("\\s*\\|gid:\\d+\\s*$"), QRegularExpression::CaseInsensitiveOption);
    return re;
}

// Same scheme, host and port: the address is the server's own.
bool mediaOnSameServer(const QUrl& address, const QUrl& serverBase)
{
    return address.scheme().compare(serverBase.scheme(), Qt::CaseInsensitive) == 0
        && address.host().compare(serverBase.host(), Qt::CaseInsensitive) == 0
        && address.port(address.scheme() == QLatin1String("https") ? 443 : 80)
               == serverBase.port(serverBase.scheme() == QLatin1String("https") ? 443 : 80);
}

// An address a row of this device may point at: https anywhere, or the server's own base.
bool mediaAddressAllowed(const QString& address, const QUrl& serverBase)
{
    const QUrl url(address, QUrl::TolerantMode);
    // A text without a host, such as a relative path, has no server to compare and is refused.
    if (!url.isValid() || url.host().isEmpty())
        return false;
    if (url.scheme() == QLatin1String("https"))
        return true;
    return mediaOnSameServer(url, serverBase);
}

} // namespace

QString MessageMedia::uploadKindName(UploadKind kind)
{
    switch (kind) {
    case UploadKind::chatImages: return QStringLiteral("chat_images");
    case UploadKind::voice: return QStringLiteral("voice");
    case UploadKind::files: return QStringLiteral("files");
    }
    return QStringLiteral("files");
}

QString MessageMedia::base(const QUrl& serverBase)
{
    QString text = serverBase.toString();
    // Callers append paths that begin with "/", so a slash kept here would be doubled.
    if (text.endsWith(QLatin1Char('/')))
        text.chop(1);
    return text;
}

std::optional<QString> MessageMedia::absoluteUploadUrl(const Message& message, UploadKind kind, const QUrl& serverBase)
{
    const QString root = base(serverBase);
    // With a server id the file name plays no part, and the address is built on the base itself,
    // so it returns before the check further down.
    if (hasServerId(message)) {
        QString endpoint;
        switch (kind) {
        case UploadKind::chatImages: endpoint = QStringLiteral("/api/serve_image.php?id="); break;
        case UploadKind::voice: endpoint = QStringLiteral("/api/serve_audio.php?id="); break;
        case UploadKind::files: endpoint = QStringLiteral("/api/serve_file.php?id="); break;
        }
        return root + endpoint + QString::number(*message.id);
    }
    QString name = message.fileName.value_or(QString()).trimmed();
    if (name.isEmpty())
        return std::nullopt;
    QString address;
    if (name.startsWith(QLatin1String("http://")) || name.startsWith(QLatin1String("https://"))) {
        address = name;
    } else {
        // Dropping one leading slash lets "/uploads/voice/a.ogg" and "uploads/voice/a.ogg" give
        // the same address. A bare "a.ogg" of kind voice becomes "/uploads/voice/a.ogg" on the
        // base.
        if (name.startsWith(QLatin1Char('/')))
            name.remove(0, 1);
        if (name.startsWith(QLatin1String("uploads/")))
            address = root + QLatin1Char('/') + name;
        else
            address = root + QStringLiteral("/uploads/") + uploadKindName(kind) + QLatin1Char('/') + name;
    }
    // This matters for names that are absolute addresses: an http one passes only on the server's
    // own scheme, host and port.
    if (!mediaAddressAllowed(address, serverBase))
        return std::nullopt;
    return address;
}

std::optional<QString> MessageMedia::imageUrlForMessage(const Message& message, const QUrl& serverBase)
{
    if (message.type != MessageType::image)
        return std::nullopt;
    return absoluteUploadUrl(message, UploadKind::chatImages, serverBase);
}

std::optional<QString> MessageMedia::inlineImageFileUrl(const Message& message, const QUrl& serverBase)
{
    if (message.type != MessageType::file || !hasServerId(message) || !isRenderableImageMime(message.fileMime))
        return std::nullopt;
    const std::optional<QString> address = absoluteUploadUrl(message, UploadKind::files, serverBase);
    if (!address)
        return std::nullopt;
    // Appending with "&" is right only because the server id was checked above: the address then
    // ends in "?id=" and the number, so a query is already open.
    return *address + QStringLiteral("&inline=1");
}

std::optional<QString> MessageMedia::videoThumbUrlForMessage(const Message& message, const QUrl& serverBase)
{
    if (message.type != MessageType::file || !hasServerId(message)
        || !AttachmentKinds::ehAnexoDeVideo(message.fileName, message.fileMime))
        return std::nullopt;
    return base(serverBase) + QStringLiteral("/api/serve_video_thumb.php?id=") + QString::number(*message.id);
}

QString MessageMedia::withoutGroupMarker(const QString& text)
{
    QString out = text;
    const QRegularExpressionMatch match = mediaGroupMarker().match(out);
    if (match.hasMatch())
        out.remove(match.capturedStart(), match.capturedLength());
    return out;
}

// A caption holding nothing but the marker falls through to the body. A body of "IMG_1.jpg |gid:7"
// is cut to "IMG_1.jpg", recognised as a file name, and gives no caption.
std::optional<QString> MessageMedia::imageCaptionForMessage(const Message& message)
{
    if (message.caption) {
        const QString caption = withoutGroupMarker(*message.caption).trimmed();
        if (!caption.isEmpty())
            return caption;
    }
    const QString body = withoutGroupMarker(message.body).trimmed();
    if (!body.isEmpty() && !looksLikeFileName(body))
        return body;
    return std::nullopt;
}

// Unlike the image caption, this one never falls back to the body.
std::optional<QString> MessageMedia::fileCaptionForMessage(const Message& message)
{
    if (!message.caption)
        return std::nullopt;
    return withoutGroupMarker(*message.caption).trimmed();
}

bool MessageMedia::looksLikeFileName(const QString& text)
{
    const QString trimmed = text.trimmed();
    if (trimmed.isEmpty() || trimmed.contains(QLatin1Char(' ')))
        return false;
    const QString lower = trimmed.toLower();
    // A picture extension is enough whatever the stem is; lower-casing beforehand lets "foto.JPG"
    // match.
    static const QRegularExpression picture(QStringLiteral("\\.(jpe?g|png|webp|gif|bmp|heic|heif)$"));
    if (picture.match(lower).hasMatch())
        return true;
    if (!lower.contains(QLatin1Char('.')))
        return false;
    // For other extensions the part before the first dot must be at least 16 hex digits:
    // "d41d8cd98f00b204.bin" counts as a file name, "deadbeef.bin" does not.
    const QString stem = lower.left(lower.indexOf(QLatin1Char('.')));
    if (stem.size() < 16)
        return false;
    for (const QChar c : stem)
        if (!((c >= QLatin1Char('0') && c <= QLatin1Char('9')) || (c >= QLatin1Char('a') && c <= QLatin1Char('f'))))
            return false;
    return true;
}

bool MessageMedia::isRenderableImageMime(const std::optional<QString>& mime)
{
    // The word boundary accepts parameters after the type, as in "image/png; q=1", but not a
    // longer name such as "image/pngx". A missing MIME type is matched as empty text and fails.
    static const QRegularExpression renderable(QStringLiteral("^image/(jpeg|jpg|pjpeg|png|gif|webp|bmp|avif)\\b"));
    return renderable.match(mime.value_or(QString()).toLower().trimmed()).hasMatch();
}

std::optional<QString> MessageMedia::localPreviewFile(const Message& message)
{
    // Once the server has confirmed the message, its own copy takes over and the local path is
    // ignored.
    if (hasServerId(message) || !message.localPath || message.localPath->isEmpty())
        return std::nullopt;
    // Looks at the disk on every call, so the answer changes if the file is removed; a folder does
    // not count.
    const QFileInfo file(*message.localPath);
    if (!file.isFile())
        return std::nullopt;
    return *message.localPath;
}

QString MessageMedia::fileSizeLabel(std::optional<qint64> size)
{
    if (!size || *size < 1)
        return {};
    double value = static_cast<double>(*size);
    int divisions = 0;
    // Stops after three divisions because GB is the last unit: 1536 becomes "1.5 KB", and
    // 2,199,023,255,552 stays "2048.0 GB". The limit also keeps the index inside the units table.
    while (value >= 1024 && divisions < 3) {
        value /= 1024;
        ++divisions;
    }
    static const char* const units[] = {"B", "KB", "MB", "GB"};
    return QString::number(value, 'f', divisions == 0 ? 0 : 1) + QLatin1Char(' ') + QLatin1String(units[divisions]);
}
