#pragma once

#include "core/providers/async_value.h"
#include "core/providers/provider_container.h"
#include "features/link_preview/data/link_preview_api.h"

#include <optional>

/// The application's one LinkPreviewApi, on the session's HTTP client; rebuilt, with an
/// empty cache, with each session.
extern const Provider<LinkPreviewApi> linkPreviewApiProvider;

/// The preview of one address (keyed by the address as given): loading, then the preview
/// or none. Fetched once per lease; while nobody holds it, it is released, and the API's
/// cache answers the next lease within the hour without asking the server, so the
/// addresses of a long session do not pile up in memory.
extern const LeasedProviderFamily<AsyncValue<std::optional<LinkPreview>>, QString> linkPreviewProvider;
