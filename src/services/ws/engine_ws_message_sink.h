#pragma once

#include "services/ws/ws_message_sink.h"

#include <functional>
#include <memory>

class MessagesRepository;
class OfflineSyncService;
class OpenSession;

/// The open session scope's messages engine and the full sync behind the router's
/// requests. Each request goes to the engine of the scope open when it is made; while no
/// scope is open it does nothing.
class EngineWsMessageSink final : public WsMessageSink {
public:
    /// `sync` gives the full sync when one is asked for (it is built on first use).
    EngineWsMessageSink(std::shared_ptr<OpenSession> session, std::function<std::shared_ptr<OfflineSyncService>()> sync)
        : m_session(std::move(session))
        , m_sync(std::move(sync))
    {
    }

    QCoro::Task<> messageStored(QJsonObject event) override;
    QCoro::Task<> applyReceiptStatus(qint64 messageId, QString status, bool played) override;
    QCoro::Task<> refresh(qint64 conversationId) override;
    QCoro::Task<> refreshByPeer(QString peer) override;
    QCoro::Task<> refreshActive(qint64 conversationId) override;
    /// The server answers again: the engine drains its outbox.
    QCoro::Task<> flushOutbox() override;
    QCoro::Task<> runFullSync() override;

private:
    /// The open scope's engine; none while no scope is open.
    std::shared_ptr<MessagesRepository> engine() const;

    const std::shared_ptr<OpenSession> m_session;
    const std::function<std::shared_ptr<OfflineSyncService>()> m_sync;
};
