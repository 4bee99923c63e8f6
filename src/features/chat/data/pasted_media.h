#pragma once

#include "features/chat/data/picked_media.h"
#include "features/media/domain/media_kind.h"

/// What a paste produced: the file, and whether to send it as an image or as a file.
struct PastedMedia {
    PickedMedia media;
    MediaKind kind = MediaKind::file;

    friend bool operator==(const PastedMedia&, const PastedMedia&) = default;
};
