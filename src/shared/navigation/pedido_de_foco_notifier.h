#pragma once

#include "shared/navigation/pedido_de_foco.h"

#include <QObject>

#include <optional>

/// Holds at most one pending `PedidoDeFoco`; starts with none.
/// A writer sets a request and then goes to that conversation's chat; the chat screen
/// takes it with `takeFor` when it opens or switches to a conversation and whenever
/// `pedidoChanged` announces a new request.
class PedidoDeFocoNotifier : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;

    std::optional<PedidoDeFoco> pedido() const { return m_pedido; }

    /// Replaces the pending request (none clears it). Announces only real changes.
    void set(std::optional<PedidoDeFoco> pedido);
    void clear() { set(std::nullopt); }

    /// The pending request when it is meant for `conversationId` and names a message
    /// (`messageId` above 0); it is then cleared. Any other request stays where it is.
    std::optional<PedidoDeFoco> takeFor(qint64 conversationId);

signals:
    void pedidoChanged();

private:
    std::optional<PedidoDeFoco> m_pedido;
};
