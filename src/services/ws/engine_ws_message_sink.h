#pragma once

#include "services/ws/ws_message_sink.h"

class ProviderContainer;

/// The messages repository and the full sync behind the router's requests. Both are read
/// from the container at each request, so a repository rebuilt for a new session is the
/// one asked next.
class EngineWsMessageSink final : public WsMessageSink {
public:
    explicit EngineWsMessageSink(ProviderContainer& container)
        : m_container(container)
    {
    }

    QCoro::Task<> messageStored(QJsonObject event) override;
    QCoro::Task<> applyReceiptStatus(qint64 messageId, QString status, bool played) override;
    QCoro::Task<> refresh(qint64 conversationId) override;
    QCoro::Task<> refreshByPeer(QString peer) override;
    QCoro::Task<> refreshActive(qint64 conversationId) override;
    /// The server answers again: the repository drains its outbox.
    QCoro::Task<> flushOutbox() override;
    QCoro::Task<> runFullSync() override;

private:
    ProviderContainer& m_container;
};
