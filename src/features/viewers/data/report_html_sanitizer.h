#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

#include <optional>

/// Turns a report's HTML into the rich text of the simplified report view, which fetches
/// nothing: scripts, frames, objects, forms' controls, external style sheets and every
/// element or attribute outside a short list of text, table and list markup are dropped
/// (the text inside kept elements stays), styles that name a resource are dropped, and a
/// picture is kept only when its source is an inline "data:image/..." address, whose bytes
/// are handed out separately to be served by an image provider under `imageUrlPrefix`.
/// A part the simplified view cannot draw (an inline picture whose data is no picture, an
/// inline vector drawing or formula) is replaced by `partFailedText()`; the rest renders.
class ReportHtmlSanitizer {
public:
    struct Image {
        /// The name the picture is asked for under (after the prefix).
        QString key;
        /// The decoded bytes of the data address.
        QByteArray bytes;
    };
    struct Result {
        QString html;
        QList<Image> images;
    };

    /// `imageUrlPrefix` ends with "/"; each kept picture becomes `prefix + key`.
    static Result sanitize(const QString& html, const QString& imageUrlPrefix);

    /// The bytes of a "data:image/..." address, or nothing when it is none or broken.
    static std::optional<QByteArray> dataImageBytes(const QString& src);
    /// Whether `src` is an inline picture address ("data:image/...", any case), broken or not.
    static bool isDataImage(const QString& src);
    /// What stands in the simplified view for a part it cannot draw.
    static QString partFailedText() { return QStringLiteral("Não foi possível renderizar parte do relatório."); }
    /// Whether a style declaration is safe to keep: it names no resource (no "url(",
    /// "@import", "expression", "image-set" or escape).
    static bool isSafeStyle(const QString& style);
};
