#pragma once

#include "core/providers/provider_container.h"
#include "data/media/auth_image_loader.h"

class QQmlEngine;

/// The loader of avatar pictures: one for the whole application, whoever is signed in. It
/// sends no cookies and keeps none (avatars are public pictures), and holds what it decoded.
extern const Provider<AuthImageLoader> avatarPictureLoaderProvider;

/// Gives `engine` the avatars' image provider (AvatarStyle::kPictureProviderId): the picture
/// at the address an id carries, loaded through avatarPictureLoaderProvider of `container`
/// and cut to a circle of the requested size (AvatarStyle::circlePicture).
void installAvatarPictureProvider(QQmlEngine* engine, ProviderContainer* container);
