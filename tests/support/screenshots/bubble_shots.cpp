// The message bubble galleries: the frame around text bodies, and bubbles by what they hold.

#include "shot_registry.h"

namespace {

const GalleryRegistrar bubbleGalleries({QStringLiteral("BubbleGallery"), QStringLiteral("BubbleContentGallery")});

} // namespace
