/*
 * Creates the notifier without a QObject parent, so shared ownership alone frees it.
 */
#include "shared/navigation/pedido_de_foco_provider.h"

const Provider<PedidoDeFocoNotifier> pedidoDeFocoProvider("pedidoDeFocoProvider",
                                                          [](Ref&) { return std::make_shared<PedidoDeFocoNotifier>(); });
