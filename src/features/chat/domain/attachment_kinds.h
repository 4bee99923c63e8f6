#pragma once

#include <QString>

#include <optional>

/// What kind of file an attachment is, judged from its name and MIME type, for the file
/// body's icon, poster and actions.
class AttachmentKinds {
public:
    /// The extension of a file name or path: one to eight letters or digits after the last
    /// ".", lower-cased; the empty text otherwise ("a.tar.gz" gives "gz").
    static QString extensaoDoAnexo(const std::optional<QString>& name);
    /// A video: its MIME type is not audio or image, and its name ends in a video extension
    /// (mp4, mov, m4v, webm, 3gp, mkv, avi). A "video/..." type alone does not make one: the
    /// file is downloaded and handed to the system by its name, so the name decides.
    static bool ehAnexoDeVideo(const std::optional<QString>& name, const std::optional<QString>& mime);
    /// A PDF: the MIME type "application/pdf" or a name ending in ".pdf".
    static bool isPdfLike(const std::optional<QString>& name, const std::optional<QString>& mime);
    /// An HTML document: the MIME type "text/html" (parameters allowed), or a name ending in
    /// ".html" or ".htm".
    static bool isHtmlAttachment(const std::optional<QString>& name, const std::optional<QString>& mime);
};
