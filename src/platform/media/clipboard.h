#pragma once

#include <QMimeData>

/// The system clipboard, read by MIME type and written as text.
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
};
