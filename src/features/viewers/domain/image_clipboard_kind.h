#pragma once

#include <QByteArray>
#include <QString>

#include <optional>

/// The picture formats the clipboard receives in their own type, in this order.
enum class ImageClipboardKind {
    png,
    jpeg,
    gif,
    webp,
};

/// The MIME type a picture of this kind is put on the clipboard under.
QString imageClipboardMime(ImageClipboardKind kind);

/// The kind of a downloaded picture from its reply's content type (may be empty) and its
/// address: the first of image/png, image/jpeg, image/jpg, image/gif, image/webp that the
/// lower-cased content type contains; else the address's path ending (.png, .jpg, .jpeg,
/// .gif, .webp, ignoring case and the query); else png.
ImageClipboardKind imageKindFor(const QString& contentType, const QString& url);

/// The kind the bytes themselves are, by their signature; none when they are no PNG, JPEG,
/// GIF or WebP picture (an error page, an empty reply).
std::optional<ImageClipboardKind> sniffImageKind(const QByteArray& bytes);
