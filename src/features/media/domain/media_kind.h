#pragma once

#include <QString>

/// What a pasted attachment is sent as: an image message or a file message.
enum class MediaKind {
    image,
    file,
};

/// "MediaKind." followed by the name.
QString textForm(MediaKind kind);

/// `image` for a MIME type that starts with "image/", `file` for any other.
MediaKind mediaKindForMime(const QString& mime);
