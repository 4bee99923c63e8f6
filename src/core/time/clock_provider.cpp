/*
 * Defines the clock provider, whose factory builds a SystemClock.
 */
#include "core/time/clock_provider.h"

const Provider<Clock> clockProvider("clockProvider", [](Ref&) { return std::make_shared<SystemClock>(); });
