#include "services/ws/engine_ws_message_sink.h"

#include "features/chat/data/messages_repository.h"
#include "services/sync/offline_sync_service.h"

QCoro::Task<> EngineWsMessageSink::messageStored(QJsonObject event)
{
    const std::shared_ptr<MessagesRepository> repository = m_engine;
    co_await repository->persistirEventoWs(std::move(event));
}

QCoro::Task<> EngineWsMessageSink::applyReceiptStatus(qint64 messageId, QString status, bool played)
{
    const std::shared_ptr<MessagesRepository> repository = m_engine;
    co_await repository->applyReceiptStatus(messageId, std::move(status), played);
}

QCoro::Task<> EngineWsMessageSink::refresh(qint64 conversationId)
{
    const std::shared_ptr<MessagesRepository> repository = m_engine;
    co_await repository->refresh(conversationId);
}

QCoro::Task<> EngineWsMessageSink::refreshByPeer(QString peer)
{
    const std::shared_ptr<MessagesRepository> repository = m_engine;
    co_await repository->refreshByPeer(std::move(peer));
}

QCoro::Task<> EngineWsMessageSink::refreshActive(qint64 conversationId)
{
    const std::shared_ptr<MessagesRepository> repository = m_engine;
    co_await repository->refreshActive(conversationId);
}

QCoro::Task<> EngineWsMessageSink::flushOutbox()
{
    m_engine->onServerReachable();
    co_return;
}

QCoro::Task<> EngineWsMessageSink::runFullSync()
{
    const std::shared_ptr<OfflineSyncService> sync = m_sync();
    co_await sync->runFullSync();
}
