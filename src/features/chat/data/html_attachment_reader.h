#pragma once

#include <QByteArray>
#include <QString>

#include <QCoro/QCoroTask>

#include <optional>

/// What reading a downloaded HTML attachment gave: its text, or too large, or unreadable
/// (neither).
struct HtmlAttachmentResult {
    std::optional<QString> html;
    bool tooLarge = false;
};

/// Reads a downloaded HTML attachment for the report viewer: at most 8 MiB, a UTF-8 byte
/// order mark dropped, strict UTF-8 or else Windows-1252 (never the charset the document
/// declares), and the charset declarations of its first 4,096 characters removed.
class HtmlAttachmentReader {
public:
    static constexpr qint64 kMaxBytes = 8 * 1024 * 1024;

    /// Reads the file on a worker thread; never fails.
    static QCoro::Task<HtmlAttachmentResult> readHtmlAttachment(QString path);

    /// The same on the calling thread.
    static HtmlAttachmentResult readNow(const QString& path);
    /// The text of the bytes by the rules above.
    static QString decode(QByteArray bytes);
};
