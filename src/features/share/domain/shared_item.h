#pragma once

#include <QList>
#include <QMetaType>
#include <QString>

/// What a shared item is: an image, a video or another file (both shown as files), or text.
enum class SharedKind { image, video, file, text };

/// One item handed to the share page from outside the application.
struct SharedItem {
    SharedKind kind = SharedKind::text;
    /// The shared text (text items).
    QString text;
    /// The local file (image, video and file items).
    QString path;
    /// The name to show and send; the file's own name when empty.
    QString name;
    QString mime;

    /// What the preview shows for the item: its text, or its name.
    QString summary() const;
};

Q_DECLARE_METATYPE(SharedItem)
