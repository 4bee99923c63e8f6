// The message bubble galleries: the frame around text bodies, bubbles by what they hold, and
// bubbles around media bodies.

#include "shot_registry.h"

namespace {

const GalleryRegistrar bubbleGalleries(
    {QStringLiteral("BubbleGallery"), QStringLiteral("BubbleContentGallery"), QStringLiteral("BubbleBodiesGallery")});

} // namespace
