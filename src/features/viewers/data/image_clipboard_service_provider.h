#pragma once

#include "core/providers/provider_container.h"
#include "features/viewers/data/image_clipboard_service.h"

/// The application's one picture copier, over the session's HTTP client (rebuilt with each
/// session).
extern const Provider<ImageClipboardService> imageClipboardServiceProvider;
