#pragma once

#include "core/providers/provider_container.h"
#include "data/settings/sidebar_width_notifier.h"

/// The desktop sidebar's width; starts reading the stored value at its first read.
extern const Provider<SidebarWidthNotifier> sidebarWidthProvider;
