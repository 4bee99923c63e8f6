#pragma once

#include "core/providers/provider_container.h"
#include "features/viewers/data/image_clipboard_service.h"

/// The application's one picture copier, rebuilt when the HTTP client is replaced.
extern const Provider<ImageClipboardService> imageClipboardServiceProvider;
