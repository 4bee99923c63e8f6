#pragma once

#include "core/providers/provider_container.h"
#include "data/links/link_opener.h"

/// The one opener of links (text, previews, bot buttons) over the system's handler.
extern const Provider<LinkOpener> linkOpenerProvider;
