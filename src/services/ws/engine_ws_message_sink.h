#pragma once

#include "services/ws/ws_message_sink.h"

#include <functional>
#include <memory>

class MessagesRepository;
class OfflineSyncService;

/// The signed-in user's messages engine and the full sync behind the router's requests.
/// One sink per session scope: the router asks the current one at each event, so the
/// engine of the session of that moment is the one asked.
class EngineWsMessageSink final : public WsMessageSink {
public:
    /// `sync` gives the full sync when one is asked for (it is built on first use).
    EngineWsMessageSink(std::shared_ptr<MessagesRepository> engine, std::function<std::shared_ptr<OfflineSyncService>()> sync)
        : m_engine(std::move(engine))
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
    const std::shared_ptr<MessagesRepository> m_engine;
    const std::function<std::shared_ptr<OfflineSyncService>()> m_sync;
};
