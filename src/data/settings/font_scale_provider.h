#pragma once

#include "core/providers/provider_container.h"
#include "data/settings/font_scale_notifier.h"

/// The user's text scale; starts reading the stored value at its first read.
extern const Provider<FontScaleNotifier> fontScaleProvider;
