#pragma once

#include <QMimeData>

#include <memory>

/// The system clipboard, read by MIME type, written as text or by MIME type.
class Clipboard {
public:
    virtual ~Clipboard() = default;
    /// What the clipboard holds now, or nullptr when it holds nothing. The data belongs to
    /// the clipboard and is valid until its content changes. Throws when the clipboard
    /// cannot be reached.
    virtual const QMimeData* mimeData() const = 0;
    /// Puts `text` on the clipboard as plain text. Throws when the clipboard cannot be
    /// reached.
    virtual void setText(const QString& text) = 0;
    /// Puts `data` on the clipboard, every format it holds as it is. Throws when the
    /// clipboard cannot be reached.
    virtual void setMimeData(std::unique_ptr<QMimeData> data) = 0;
};
