#pragma once

#include "core/providers/provider_container.h"
#include "data/media/auth_image_loader.h"

class QQmlEngine;

/// The loader of the session's pictures, over the application's cookie jar. It follows the
/// signed-in user: a sign-out or another user disposes it with every picture it held.
extern const Provider<AuthImageLoader> authImageLoaderProvider;

/// Gives `engine` the "kova-auth" image provider (AuthImageSource), which loads through
/// authImageLoaderProvider of `container`.
void installAuthImageProvider(QQmlEngine* engine, ProviderContainer* container);
