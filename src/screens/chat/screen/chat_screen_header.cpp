#include "screens/chat/screen/chat_screen_header.h"

#include "core/async/detached.h"
#include "core/providers/provider_container.h"
#include "core/text/sanitize.h"
#include "features/calls/data/calls_providers.h"
#include "features/calls/data/calls_repository.h"
#include "features/contacts/data/contact_names.h"
#include "screens/chat/screen/chat_conversation_tracker.h"
#include "services/session/session_providers.h"

#include <QUrl>

ChatScreenHeader::ChatScreenHeader(const ChatConversationTracker& conversation, QObject* parent)
    : QObject(parent)
    , m_conversation(conversation)
{
}

void ChatScreenHeader::attach(ProviderContainer* container, const ContactNames* names)
{
    m_container = container;
    m_names = names;
}

QString ChatScreenHeader::title() const
{
    const std::optional<ChatConversationInfo>& conversation = m_conversation.info();
    const std::optional<QString> peer = directPeer();
    const std::optional<QString> nickname = peer && m_names ? m_names->nickname(*peer) : std::nullopt;
    QString title;
    if (nickname)
        title = *nickname;
    else if (conversation && !conversation->title.trimmed().isEmpty())
        title = conversation->title;
    else if (!m_routePeer.trimmed().isEmpty())
        title = m_routePeer;
    else
        title = QStringLiteral("Conversa");
    return sanitizeForText(title);
}

QString ChatScreenHeader::avatarUrl() const
{
    return m_conversation.info() ? m_conversation.info()->avatarUrl : QString();
}

QString ChatScreenHeader::presenceUsername() const
{
    const std::optional<ChatConversationInfo>& conversation = m_conversation.info();
    if (conversation && conversation->kind == ChatConversationKind::group)
        return {};
    const QString peer = conversation && conversation->peer ? conversation->peer->trimmed() : m_routePeer.trimmed();
    return ChatScreenRules::isBotPeer(peer) ? QString() : peer;
}

bool ChatScreenHeader::isGroup() const
{
    return m_conversation.info() && m_conversation.info()->kind == ChatConversationKind::group;
}

bool ChatScreenHeader::isDirect() const
{
    return m_conversation.info() && m_conversation.info()->kind == ChatConversationKind::direct;
}

bool ChatScreenHeader::showCallButtons() const
{
    const std::optional<ChatConversationInfo>& conversation = m_conversation.info();
    const QString peer = conversation && conversation->peer ? *conversation->peer : m_routePeer;
    return isGroup() || !ChatScreenRules::isBotPeer(peer);
}

std::optional<QString> ChatScreenHeader::directPeer() const
{
    if (!isDirect() || !m_conversation.info()->peer || m_conversation.info()->peer->trimmed().isEmpty())
        return std::nullopt;
    return m_conversation.info()->peer->trimmed();
}

QString ChatScreenHeader::titleLocation() const
{
    if (isGroup())
        return QStringLiteral("/group/%1/info").arg(m_conversation.conversationId());
    if (const std::optional<QString> peer = directPeer())
        return QStringLiteral("/profile/") + QString::fromUtf8(QUrl::toPercentEncoding(*peer));
    return {};
}

void ChatScreenHeader::startCall(const QString& kind)
{
    if (m_container)
        detached(runCall(kind), QStringLiteral("[chat] ring"));
}

QCoro::Task<> ChatScreenHeader::runCall(QString kind)
{
    QPointer<ChatScreenHeader> self(this);
    const std::shared_ptr<CallsRepository> calls = m_container->read(callsRepositoryProvider);
    auto ringing = calls->ring(m_conversation.conversationId(),
                               kind == QLatin1String("video") ? CallKind::Video : CallKind::Audio, directPeer());
    const Result<Call> result = co_await ringing;
    if (!self)
        co_return;
    if (result.isOk())
        emit self->navigateRequested(QStringLiteral("/call/active/%1").arg(result.value().id),
                                     QVariant::fromValue(result.value()), false);
    else
        emit self->snackBar(QStringLiteral("Não foi possível chamar: ") + sanitizeForText(result.error()));
}
