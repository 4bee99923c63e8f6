/*
 * Builds the copier from the session's API client and the clipboard, watching both so that it
 * follows a change of either.
 */
#include "features/viewers/data/image_clipboard_service_provider.h"

#include "data/session/session_api_client_provider.h"
#include "platform/media/media_platform_providers.h"

const Provider<ImageClipboardService> imageClipboardServiceProvider("imageClipboardServiceProvider", [](Ref& ref) {
    return std::make_shared<ImageClipboardService>(ref.watch(sessionApiClientProvider), ref.watch(clipboardProvider));
});
