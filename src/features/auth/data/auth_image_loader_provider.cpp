/*
 * Supplies the picture loader to a QML engine through a callback, so a loader rebuilt for another
 * user is found on the next call.
 */
#include "features/auth/data/auth_image_loader_provider.h"

#include "data/http/cookie_jar_provider.h"
#include "data/media/auth_image_provider.h"
#include "features/auth/data/auth_providers.h"
#include "shared/images/auth_image_source.h"

#include <QPointer>
#include <QQmlEngine>

const Provider<AuthImageLoader> authImageLoaderProvider("authImageLoaderProvider", [](Ref& ref) {
    // The value is not used; watching it is what rebuilds the loader when the user changes.
    ref.watch(currentUsernameProvider);
    return std::make_shared<AuthImageLoader>(ref.watch(cookieJarProvider));
});

void installAuthImageProvider(QQmlEngine* engine, ProviderContainer* container)
{
    QPointer<ProviderContainer> guard(container);
    // The engine takes ownership of the image provider.
    engine->addImageProvider(QLatin1String(AuthImageSource::kProviderId),
                             new AuthImageProvider([guard]() -> std::shared_ptr<AuthImageLoader> {
                                 // Once the container is gone, the callback answers null instead
                                 // of reading through a dangling pointer.
                                 if (!guard)
                                     return nullptr;
                                 return guard->read(authImageLoaderProvider);
                             }));
}
