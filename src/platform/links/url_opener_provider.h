#pragma once

#include "core/providers/provider_container.h"
#include "platform/links/url_opener.h"

/// The system's handler of addresses. Tests override it with `FakeUrlOpener`.
extern const Provider<UrlOpener> urlOpenerProvider;
