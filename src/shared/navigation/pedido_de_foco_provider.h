#pragma once

#include "core/providers/provider_container.h"
#include "shared/navigation/pedido_de_foco_notifier.h"

/// The pending focus request, kept for the life of the container.
extern const Provider<PedidoDeFocoNotifier> pedidoDeFocoProvider;
