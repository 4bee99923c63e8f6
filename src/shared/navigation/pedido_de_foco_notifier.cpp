/*
 * Keeps one pending request; set stores before it emits, so listeners read the new value.
 */
#include "shared/navigation/pedido_de_foco_notifier.h"

void PedidoDeFocoNotifier::set(std::optional<PedidoDeFoco> pedido)
{
    if (pedido == m_pedido)
        return;
    m_pedido = pedido;
    emit pedidoChanged();
}

std::optional<PedidoDeFoco> PedidoDeFocoNotifier::takeFor(qint64 conversationId)
{
    if (!m_pedido || m_pedido->messageId <= 0 || m_pedido->conversationId != conversationId)
        return std::nullopt;
    // Copied first, because clear() empties m_pedido.
    const PedidoDeFoco taken = *m_pedido;
    clear();
    return taken;
}
