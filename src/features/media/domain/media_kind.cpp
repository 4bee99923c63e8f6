/*
 * Sorts attachments into images and files by MIME type and gives each kind its text form.
 */
#include "features/media/domain/media_kind.h"

QString textForm(MediaKind kind)
{
    switch (kind) {
    case MediaKind::image:
        return QStringLiteral("MediaKind.image");
    case MediaKind::file:
        break;
    }
    return QStringLiteral("MediaKind.file");
}

MediaKind mediaKindForMime(const QString& mime)
{
    // The comparison is case-sensitive: "Image/png" gives file.
    return mime.startsWith(QLatin1String("image/")) ? MediaKind::image : MediaKind::file;
}
