#pragma once

#include "core/providers/provider_container.h"
#include "platform/window/window_controller.h"

/// The application's top-level window. Start-up installs it; reading it before that fails.
extern const Provider<WindowController> windowControllerProvider;
