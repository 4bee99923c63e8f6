#pragma once

#include <QMimeData>

/// The system clipboard, read by MIME type.
class Clipboard {
public:
    virtual ~Clipboard() = default;
    /// What the clipboard holds now, or nullptr when it holds nothing. The data belongs to
    /// the clipboard and is valid until its content changes. Throws when the clipboard
    /// cannot be reached.
    virtual const QMimeData* mimeData() const = 0;
};
