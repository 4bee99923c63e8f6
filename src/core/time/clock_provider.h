#pragma once

#include "core/providers/provider_container.h"
#include "core/time/clock.h"

/// The process's clock. Tests override it with a hand-driven one.
extern const Provider<Clock> clockProvider;
