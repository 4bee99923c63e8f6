/*
 * Works out a picture's format and names its MIME type. imageKindFor() goes by what is said about
 * the picture, its content type and then its address, and always gives an answer. sniffImageKind()
 * goes by the leading bytes and may give none.
 */
#include "features/viewers/domain/image_clipboard_kind.h"

#include <array>
#include <utility>

QString imageClipboardMime(ImageClipboardKind kind)
{
    switch (kind) {
    case ImageClipboardKind::png:
        return QStringLiteral("image/png");
    case ImageClipboardKind::jpeg:
        return QStringLiteral("image/jpeg");
    case ImageClipboardKind::gif:
        return QStringLiteral("image/gif");
    case ImageClipboardKind::webp:
        return QStringLiteral("image/webp");
    }
    // Reached only by a value outside the enum; the switch has no default.
    return QStringLiteral("image/png");
}

ImageClipboardKind imageKindFor(const QString& contentType, const QString& url)
{
    static const std::array<std::pair<const char*, ImageClipboardKind>, 5> byType{{
        {"image/png", ImageClipboardKind::png},
        {"image/jpeg", ImageClipboardKind::jpeg},
        {"image/jpg", ImageClipboardKind::jpeg},
        {"image/gif", ImageClipboardKind::gif},
        {"image/webp", ImageClipboardKind::webp},
    }};
    // Matching by containment lets parameters through: "Image/JPEG; q=1" still gives jpeg.
    const QString type = contentType.toLower();
    for (const auto& [text, kind] : byType)
        if (type.contains(QLatin1String(text)))
            return kind;

    static const std::array<std::pair<const char*, ImageClipboardKind>, 5> byEnding{{
        {".png", ImageClipboardKind::png},
        {".jpg", ImageClipboardKind::jpeg},
        {".jpeg", ImageClipboardKind::jpeg},
        {".gif", ImageClipboardKind::gif},
        {".webp", ImageClipboardKind::webp},
    }};
    // Cutting the query first lets "foto.PNG?v=2" end in ".png". A fragment is not cut, so
    // "a.gif#x" matches no ending and falls back to png.
    const qsizetype query = url.indexOf(QLatin1Char('?'));
    const QString path = (query < 0 ? url : url.left(query)).toLower();
    for (const auto& [ending, kind] : byEnding)
        if (path.endsWith(QLatin1String(ending)))
            return kind;
    return ImageClipboardKind::png;
}

std::optional<ImageClipboardKind> sniffImageKind(const QByteArray& bytes)
{
    if (bytes.startsWith(QByteArrayLiteral("\x89PNG\r\n\x1a\n")))
        return ImageClipboardKind::png;
    if (bytes.size() >= 3 && bytes.startsWith(QByteArrayLiteral("\xff\xd8\xff")))
        return ImageClipboardKind::jpeg;
    if (bytes.startsWith("GIF87a") || bytes.startsWith("GIF89a"))
        return ImageClipboardKind::gif;
    // A RIFF file carries its length in bytes 4 to 7, so these are skipped and the format name is
    // read from bytes 8 to 11.
    if (bytes.size() >= 12 && bytes.startsWith("RIFF") && bytes.mid(8, 4) == "WEBP")
        return ImageClipboardKind::webp;
    return std::nullopt;
}
