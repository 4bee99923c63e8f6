#pragma once

#include "core/providers/provider_container.h"
#include "data/files/system_file_opener.h"

/// The one opener of local files over the system's handler.
extern const Provider<SystemFileOpener> systemFileOpenerProvider;
