/*
 * Forwards the router's requests to the messages repository of the session scope that is open at
 * the moment of the call. Each method holds the shared pointer from engine() across its co_await,
 * so the repository outlives the forwarded work even if the scope closes meanwhile. runFullSync()
 * goes through the m_sync factory instead and makes no scope check of its own.
 */
#include "services/ws/engine_ws_message_sink.h"

#include "features/chat/data/messages_repository.h"
#include "services/session/open_session.h"
#include "services/sync/offline_sync_service.h"

std::shared_ptr<MessagesRepository> EngineWsMessageSink::engine() const
{
    const std::shared_ptr<const SessionObjects> open = m_session->objects();
    return open ? open->messages : nullptr;
}

QCoro::Task<> EngineWsMessageSink::messageStored(QJsonObject event)
{
    if (const std::shared_ptr<MessagesRepository> repository = engine())
        co_await repository->persistirEventoWs(std::move(event));
}

QCoro::Task<> EngineWsMessageSink::applyReceiptStatus(qint64 messageId, QString status, bool played)
{
    if (const std::shared_ptr<MessagesRepository> repository = engine())
        co_await repository->applyReceiptStatus(messageId, std::move(status), played);
}

QCoro::Task<> EngineWsMessageSink::refresh(qint64 conversationId)
{
    if (const std::shared_ptr<MessagesRepository> repository = engine())
        co_await repository->refresh(conversationId);
}

QCoro::Task<> EngineWsMessageSink::refreshByPeer(QString peer)
{
    if (const std::shared_ptr<MessagesRepository> repository = engine())
        co_await repository->refreshByPeer(std::move(peer));
}

QCoro::Task<> EngineWsMessageSink::refreshActive(qint64 conversationId)
{
    if (const std::shared_ptr<MessagesRepository> repository = engine())
        co_await repository->refreshActive(conversationId);
}

QCoro::Task<> EngineWsMessageSink::flushOutbox()
{
    // Nothing is awaited here, so the returned task completes as soon as this call returns.
    if (const std::shared_ptr<MessagesRepository> repository = engine())
        repository->onServerReachable();
    // Makes the function a coroutine, since it contains no co_await that would do so.
    co_return;
}

QCoro::Task<> EngineWsMessageSink::runFullSync()
{
    const std::shared_ptr<OfflineSyncService> sync = m_sync();
    co_await sync->runFullSync();
}
