#pragma once

#include "core/providers/provider_container.h"
#include "data/updater/windows_updater.h"

/// The self-updater over the chat server's base address, with a network access manager
/// of its own and the running program's version.
extern const Provider<WindowsUpdater> windowsUpdaterProvider;
