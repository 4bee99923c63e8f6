#pragma once

#include "core/providers/provider_container.h"
#include "platform/connectivity/connectivity_source.h"

/// The platform's connectivity notifications. Tests override it with a scripted source.
extern const Provider<ConnectivitySource> connectivitySourceProvider;
