#pragma once

#include "app/theme_mode_notifier.h"
#include "core/providers/provider_container.h"

/// The user's theme mode; starts reading the stored value at its first read.
extern const Provider<ThemeModeNotifier> themeModeProvider;
