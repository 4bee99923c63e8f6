#pragma once

#include <QHashFunctions>
#include <QMetaType>
#include <QObject>

/// A request to open a conversation scrolled to one message. The chat screen of
/// `conversationId` takes it; a request for another conversation waits.
struct PedidoDeFoco {
    Q_GADGET
    Q_PROPERTY(qint64 conversationId MEMBER conversationId)
    Q_PROPERTY(qint64 messageId MEMBER messageId)
public:
    qint64 conversationId = 0;
    qint64 messageId = 0;

    friend bool operator==(const PedidoDeFoco&, const PedidoDeFoco&) = default;
};

inline size_t qHash(const PedidoDeFoco& pedido, size_t seed = 0)
{
    return qHashMulti(seed, pedido.conversationId, pedido.messageId);
}

Q_DECLARE_METATYPE(PedidoDeFoco)
