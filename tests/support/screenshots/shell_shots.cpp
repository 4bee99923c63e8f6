// The sign-in screens, both shells and the small shared views.

#include "shot_registry.h"

namespace {

const ShotRegistrar shellShots({
    {"login", "/login", RouterSessionState::Anonymous, {}},
    {"register", "/register", RouterSessionState::Anonymous, {}},
    {"forgot", "/forgot", RouterSessionState::Anonymous, {}},
    {"shell-home", "/", RouterSessionState::Authenticated, {}},
});

const GalleryRegistrar shellGalleries({QStringLiteral("SmallViewsGallery")});

} // namespace
