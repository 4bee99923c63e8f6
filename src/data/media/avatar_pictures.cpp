/*
 * Supplies one cookie-less loader for avatars and registers an image provider that draws on it and
 * passes each picture through circlePicture.
 */
#include "data/media/avatar_pictures.h"

#include "data/media/auth_image_provider.h"
#include "shared/avatar/avatar_style.h"

#include <QPointer>
#include <QQmlEngine>

const Provider<AuthImageLoader> avatarPictureLoaderProvider("avatarPictureLoaderProvider", [](Ref&) {
    return std::make_shared<AuthImageLoader>(nullptr);
});

void installAvatarPictureProvider(QQmlEngine* engine, ProviderContainer* container)
{
    // The engine owns the image provider and may outlast the container; the guard then reads as
    // null, and a request gets no loader instead of a dangling pointer.
    QPointer<ProviderContainer> guard(container);
    engine->addImageProvider(QLatin1String(AvatarStyle::kPictureProviderId),
                             new AuthImageProvider(
                                 [guard]() -> std::shared_ptr<AuthImageLoader> {
                                     if (!guard)
                                         return nullptr;
                                     return guard->read(avatarPictureLoaderProvider);
                                 },
                                 &AvatarStyle::circlePicture));
}
