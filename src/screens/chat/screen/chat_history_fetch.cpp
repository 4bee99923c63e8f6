#include "screens/chat/screen/chat_history_fetch.h"

#include "core/async/detached.h"
#include "core/logger/app_logger.h"
#include "core/providers/provider_container.h"
#include "core/time/clock.h"
#include "features/chat/data/messages_repository.h"
#include "screens/chat/controller/chat_controller.h"
#include "services/session/session_providers.h"

namespace {

// The engine is kept until the work ends.
QCoro::Task<> chatRefreshActive(std::shared_ptr<MessagesRepository> repository, qint64 id)
{
    auto refreshing = repository->refreshActive(id);
    co_await refreshing;
}

} // namespace

ChatHistoryFetch::ChatHistoryFetch(QObject* parent)
    : QObject(parent)
{
}

ChatHistoryFetch::~ChatHistoryFetch() = default;

void ChatHistoryFetch::attach(ProviderContainer* container, const std::shared_ptr<Clock>& clock)
{
    try {
        if (container)
            m_engine = container->read(messagesRepositoryProvider);
    } catch (const std::exception& error) {
        appLog().w(QStringLiteral("[chat] motor de mensagens indisponível"), error);
    }
    m_refreshTimer = clock->createTimer();
    m_refreshTimer->setSingleShot(false);
    connect(m_refreshTimer.get(), &ClockTimer::timeout, this, [this] {
        if (!m_paused)
            refreshNow();
    });
    m_refreshTimer->start(std::chrono::milliseconds(kRefreshIntervalMs));
}

void ChatHistoryFetch::setConversation(qint64 conversationId, std::shared_ptr<ChatController> controller)
{
    m_conversationId = conversationId;
    m_controller = std::move(controller);
    m_decided = false;
}

void ChatHistoryFetch::decide(const std::optional<ChatConversationInfo>& conversation, const QString& routePeer)
{
    if (m_decided || !m_engine || m_conversationId == 0)
        return;
    const ChatConversationKind kind = conversation ? conversation->kind : ChatConversationKind::unknown;
    const std::optional<QString> conversationPeer = conversation ? conversation->peer : std::nullopt;
    const std::optional<QString> peer = routePeer.isEmpty() ? std::nullopt : std::optional<QString>(routePeer);
    const PlanoHidratacao plan = ChatScreenRules::decidirHidratacao(m_conversationId, conversationPeer, peer, kind);
    if (plan.acao == AcaoHidratacao::nenhuma)
        return;
    m_decided = true;
    m_hydrating = true;
    emit hydratingChanged();
    detached(runHydration(plan), QStringLiteral("[chat] hydration"));
}

QCoro::Task<> ChatHistoryFetch::runHydration(PlanoHidratacao plan)
{
    QPointer<ChatHistoryFetch> self(this);
    const std::shared_ptr<MessagesRepository> repository = m_engine;
    const qint64 id = m_conversationId;
    try {
        if (plan.acao == AcaoHidratacao::porPeer) {
            auto fetching = repository->refreshByPeer(plan.peer);
            co_await fetching;
        } else {
            auto fetching = repository->refresh(id);
            co_await fetching;
        }
    } catch (const std::exception&) {
        // The repository logs its failures; the history shows what the cache holds.
    }
    if (self && self->m_hydrating) {
        self->m_hydrating = false;
        emit self->hydratingChanged();
    }
}

void ChatHistoryFetch::refreshNow()
{
    if (m_engine && m_conversationId != 0)
        detached(chatRefreshActive(m_engine, m_conversationId), QStringLiteral("[chat] refreshActive"));
}

void ChatHistoryFetch::reloadHistory()
{
    if (m_controller)
        detached(m_controller->refresh(), QStringLiteral("[chat] refresh"));
}
