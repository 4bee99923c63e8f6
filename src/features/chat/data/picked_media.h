#pragma once

#include <QString>

/// A local file ready to be sent: chosen in a picker or written from the clipboard.
struct PickedMedia {
    /// Absolute path of the local file.
    QString path;
    /// The file name to show and send.
    QString name;
    QString mime;
    /// Size in bytes.
    qint64 size = 0;

    friend bool operator==(const PickedMedia&, const PickedMedia&) = default;
};
