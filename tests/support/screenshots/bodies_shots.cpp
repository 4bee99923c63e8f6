// The message bodies: every kind side by side, in three galleries.

#include "shot_registry.h"

namespace {

const GalleryRegistrar bodiesGalleries(
    {QStringLiteral("BodiesGallery"), QStringLiteral("BodiesFilesGallery"), QStringLiteral("BodiesImagesGallery")});

} // namespace
