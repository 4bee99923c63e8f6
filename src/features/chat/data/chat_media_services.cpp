/*
 * Gathers the collaborators of the two media services from the container and hands ownership of
 * each finished service to the caller.
 */
#include "features/chat/data/chat_media_services.h"

#include "core/providers/provider_container.h"
#include "core/time/clock_provider.h"
#include "platform/media/media_platform_providers.h"
#include "platform/storage/known_folders_provider.h"

std::unique_ptr<MediaUploadService> createMediaUploadService(ProviderContainer& container)
{
    MediaUploadService::Platform platform;
    platform.recorder = container.read(audioRecorderFactoryProvider)->create();
    platform.picker = container.read(imagePickerProvider);
    platform.files = container.read(filePickerProvider);
    platform.clock = container.read(clockProvider);
    platform.folders = container.read(knownFoldersProvider);
    // The platform is moved from here, so it must be filled before this line.
    return std::make_unique<MediaUploadService>(std::move(platform));
}

std::unique_ptr<ClipboardPasteService> createClipboardPasteService(ProviderContainer& container)
{
    std::shared_ptr<KnownFolders> folders = container.read(knownFoldersProvider);
    // The lambda shares ownership of the folders object, keeping it alive for the service, and
    // looks the path up when called.
    return std::make_unique<ClipboardPasteService>(container.read(clipboardProvider), container.read(clockProvider),
                                                   [folders] { return folders->temporary(); });
}
