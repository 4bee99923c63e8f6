#include "screens/chat/screen/chat_screen_view_model.h"

#include "core/async/detached.h"
#include "core/logger/app_logger.h"
#include "core/providers/qml_services.h"
#include "core/text/sanitize.h"
#include "core/time/clock_provider.h"
#include "data/local/app_database_provider.h"
#include "features/auth/data/auth_providers.h"
#include "features/chat/data/messages_repository.h"
#include "features/chat/data/messages_repository_provider.h"
#include "features/chat/domain/call_log_info.h"
#include "features/chat/domain/message.h"
#include "screens/chat/controller/chat_controller.h"
#include "screens/chat/controller/chat_controller_provider.h"
#include "screens/chat/screen/message_resend.h"
#include "services/session/session_providers.h"
#include "services/ws/ws_event_router.h"
#include "services/ws/ws_event_router_provider.h"
#include "shared/navigation/pedido_de_foco_provider.h"

#include <QGuiApplication>

namespace {

QCoro::Task<> chatScreenReact(QPointer<ProviderContainer> container, qint64 id, QString emoji)
{
    if (!container)
        co_return;
    const std::shared_ptr<MessagesRepository> repository = container->read(messagesRepositoryProvider);
    auto reacting = repository->react(id, emoji);
    co_await reacting;
}

} // namespace

ChatScreenViewModel::ChatScreenViewModel(QObject* parent)
    : QObject(parent)
    , m_timeline(new TimelineModel(this))
    , m_conversation(this)
    , m_names(this)
    , m_header(m_conversation, this)
    , m_selection(this)
    , m_quotes(*m_timeline, m_names, this)
    , m_viewport(*m_timeline, this)
    , m_fetch(this)
    , m_mentions(*m_timeline, this)
    , m_gallery(*m_timeline, this)
{
    connect(&m_conversation, &ChatConversationTracker::published, this, [this] {
        openConversation();
        m_viewport.schedulePass();
    });
    connect(&m_names, &ChatPeopleNames::contactsChanged, &m_header, &ChatScreenHeader::announce);
    connect(&m_viewport, &ChatHistoryViewport::passStarting, this, [this] {
        if (m_conversation.becameKnown())
            openConversation();
    });
    connect(&m_viewport, &ChatHistoryViewport::readReached, &m_conversation, &ChatConversationTracker::markRead);
    connect(&m_gallery, &ChatPictureGallery::imagesRequested, this,
            [this](const QStringList& urls, int index, const QStringList& captions) {
                emit imagesRequested(urls, index, captions, m_header.title());
            });

    connect(&m_header, &ChatScreenHeader::snackBar, this, &ChatScreenViewModel::snackBar);
    connect(&m_viewport, &ChatHistoryViewport::snackBar, this, &ChatScreenViewModel::snackBar);
    connect(&m_mentions, &ChatMentionTaps::snackBar, this, &ChatScreenViewModel::snackBar);
    connect(&m_header, &ChatScreenHeader::navigateRequested, this, &ChatScreenViewModel::navigateRequested);
    connect(&m_viewport, &ChatHistoryViewport::navigateRequested, this, &ChatScreenViewModel::navigateRequested);
    connect(&m_mentions, &ChatMentionTaps::navigateRequested, this, &ChatScreenViewModel::navigateRequested);
    connect(&m_viewport, &ChatHistoryViewport::revealRow, this, &ChatScreenViewModel::revealRow);
    connect(&m_viewport, &ChatHistoryViewport::scrollToNewest, this, &ChatScreenViewModel::scrollToNewest);
    connect(&m_mentions, &ChatMentionTaps::inviteAsked, this, &ChatScreenViewModel::inviteAsked);
    connect(&m_mentions, &ChatMentionTaps::inviteSent, this, &ChatScreenViewModel::inviteSent);

    if (qGuiApp)
        connect(qGuiApp, &QGuiApplication::applicationStateChanged, this, &ChatScreenViewModel::applicationStateChanged);
}

ChatScreenViewModel::~ChatScreenViewModel()
{
    clearActiveIfHere();
    disconnect(m_controllerConnection);
}

void ChatScreenViewModel::componentComplete()
{
    if (!m_container)
        attach(QmlServices::container(this));
}

void ChatScreenViewModel::attach(ProviderContainer* container)
{
    if (m_completed || !container)
        return;
    m_completed = true;
    m_container = container;
    const std::shared_ptr<Clock> clock = container->read(clockProvider);
    try {
        m_me = *container->read(currentUsernameProvider);
    } catch (const std::exception& error) {
        appLog().w(QStringLiteral("[chat] signed-in user unknown"), error);
    }
    emit meChanged();
    m_timeline->setDatabase(container->read(appDatabaseProvider));
    m_names.attach(*container, m_me);
    m_header.attach(container, m_names.contactNames());
    m_quotes.attach(container);
    m_viewport.attach(clock, m_me);
    m_fetch.attach(container, clock);
    m_mentions.attach(container, m_me);
    m_gallery.attach(container);

    m_focusRequests = container->read(pedidoDeFocoProvider);
    connect(m_focusRequests.get(), &PedidoDeFocoNotifier::pedidoChanged, this, [this] {
        if (m_shown)
            QMetaObject::invokeMethod(this, &ChatScreenViewModel::takeFocusRequest, Qt::QueuedConnection);
    });
    m_conversation.attach(container);
    if (m_conversationId != 0)
        setConversationId(std::exchange(m_conversationId, 0));
}

void ChatScreenViewModel::setPeer(const QString& peer)
{
    if (peer == m_routePeer)
        return;
    m_routePeer = peer;
    m_header.setRoutePeer(peer);
    emit peerChanged();
    if (m_completed)
        openConversation();
}

void ChatScreenViewModel::setConversationId(qint64 id)
{
    if (id == m_conversationId)
        return;
    const bool inPlace = m_conversationId != 0;
    if (inPlace)
        clearActiveIfHere();
    m_conversationId = id;
    emit conversationIdChanged();
    if (!m_completed)
        return;

    // What belongs to the conversation shown before goes with it; its selection first (a
    // forward must never carry messages of another conversation).
    m_selection.exitSelection();
    disconnect(m_controllerConnection);
    m_controller.reset();
    try {
        if (m_container)
            m_controller = m_container->read(chatControllerProvider(id));
    } catch (const std::exception& error) {
        appLog().w(QStringLiteral("[chat] no controller for the conversation"), error);
    }
    m_lastShownError = m_controller ? m_controller->state().lastError : nullptr;
    if (m_controller)
        m_controllerConnection =
            connect(m_controller.get(), &ChatController::stateChanged, this, &ChatScreenViewModel::onControllerState);
    m_viewport.setConversation(id, m_controller);
    m_fetch.setConversation(id, m_controller);
    emit controllerChanged();
    m_quotes.setConversation(id, m_controller);
    m_conversation.setConversationId(id);

    m_timeline->setConversationId(id);
    setActiveHere();
    openConversation();
    if (inPlace && m_shown) {
        m_shown = false;
        screenShown();
    }
}

QObject* ChatScreenViewModel::controllerObject() const
{
    return m_controller.get();
}

// The conversation as the list knows it now: names, the unread capture, the fetch at
// opening and the app bar follow it.
void ChatScreenViewModel::openConversation()
{
    m_conversation.lookUp();
    const std::optional<ChatConversationInfo>& info = m_conversation.info();
    m_names.follow(m_conversationId, info);
    m_viewport.captureInitialUnread(info ? std::optional<qint64>(info->unreadCount) : std::nullopt);
    m_fetch.decide(info, m_routePeer);
    m_header.announce();
}

void ChatScreenViewModel::setActiveHere()
{
    if (m_container && m_conversationId != 0)
        m_container->read(wsEventRouterProvider)->setActiveConversationId(m_conversationId);
}

void ChatScreenViewModel::clearActiveIfHere()
{
    if (!m_container || m_conversationId == 0)
        return;
    const std::shared_ptr<WsEventRouter> router = m_container->read(wsEventRouterProvider);
    if (router->activeConversationId() == m_conversationId)
        router->setActiveConversationId(-1);
}

void ChatScreenViewModel::applicationStateChanged(Qt::ApplicationState state)
{
    // A return to the application from a state this screen saw it in; not the application's
    // first activation, which a screen made before the window was ever active would otherwise
    // take for a resume, losing the unread capture it has just made.
    const bool returned = m_appState && *m_appState != Qt::ApplicationActive;
    m_appState = state;
    m_fetch.setPaused(state != Qt::ApplicationActive);
    if (state == Qt::ApplicationActive || state == Qt::ApplicationInactive)
        setActiveHere();
    else
        clearActiveIfHere();
    if (state == Qt::ApplicationActive && returned && m_completed) {
        const std::optional<ChatConversationInfo>& info = m_conversation.info();
        m_viewport.resetUnreadCapture();
        m_viewport.captureInitialUnread(info ? std::optional<qint64>(info->unreadCount) : std::nullopt);
        m_viewport.schedulePass();
        m_fetch.refreshNow();
    }
}

void ChatScreenViewModel::screenShown()
{
    if (m_shown || !m_completed)
        return;
    m_shown = true;
    m_conversation.markRead();
    QMetaObject::invokeMethod(this, &ChatScreenViewModel::takeFocusRequest, Qt::QueuedConnection);
}

// A request to show one message of this conversation (the audio bar, a notification) is
// taken and jumped to; a request for another conversation waits for its screen.
void ChatScreenViewModel::takeFocusRequest()
{
    if (!m_focusRequests)
        return;
    if (const std::optional<PedidoDeFoco> request = m_focusRequests->takeFor(m_conversationId))
        m_viewport.jumpToMessage(double(request->messageId));
}

void ChatScreenViewModel::onControllerState()
{
    if (!m_controller)
        return;
    const std::exception_ptr error = m_controller->state().lastError;
    const bool fresh = error && error != m_lastShownError;
    m_lastShownError = error;
    if (fresh)
        emit snackBar(sanitizeForText(ChatScreenRules::describeChatError(error)));
    m_quotes.followReplyTarget();
}

// --- Commands of the history's rows ---------------------------------------------------------

void ChatScreenViewModel::replyToKey(const QString& key)
{
    const std::optional<Message> found = m_timeline->messageForKey(key);
    if (found && m_controller)
        m_controller->setReplyTo(*found);
}

void ChatScreenViewModel::react(double messageId, const QString& emoji)
{
    if (m_container && qint64(messageId) > 0)
        detached(chatScreenReact(m_container, qint64(messageId), emoji), QStringLiteral("[chat] react"));
}

void ChatScreenViewModel::retry(double messageId)
{
    if (m_container)
        detached(runRetry(qint64(messageId)), QStringLiteral("[chat] retry"));
}

QCoro::Task<> ChatScreenViewModel::runRetry(qint64 messageId)
{
    QPointer<ChatScreenViewModel> self(this);
    auto resending = resendMessage(m_container->read(messagesRepositoryProvider), messageId);
    const std::optional<QString> failure = co_await resending;
    if (self && failure)
        emit self->snackBar(*failure);
}

QVariantMap ChatScreenViewModel::systemLine(const QString& sender, const QString& body) const
{
    if (sender != Message::systemSender())
        return {{QStringLiteral("kind"), QString()}};
    if (const std::optional<CallLogInfo> call = CallLogInfo::tryParseText(body)) {
        const bool outgoing = call->isOutgoing(m_me);
        const bool missed = call->missed();
        // Arrow glyphs: call missed outgoing, call made, call missed, call received.
        const QString arrow = outgoing ? (missed ? QStringLiteral("\ue0e4") : QStringLiteral("\ue0b2"))
                                       : (missed ? QStringLiteral("\ue0b4") : QStringLiteral("\ue0b5"));
        return {{QStringLiteral("kind"), QStringLiteral("call")},
                {QStringLiteral("isVideo"), call->isVideo},
                {QStringLiteral("missed"), missed},
                {QStringLiteral("outgoing"), outgoing},
                {QStringLiteral("arrow"), arrow},
                {QStringLiteral("title"), call->isVideo ? QStringLiteral("Chamada de vídeo") : QStringLiteral("Ligação de voz")},
                {QStringLiteral("subtitle"), sanitizeForText(call->subtitle(m_me))}};
    }
    if (const std::optional<QString> text = ChatScreenRules::membershipLineText(body))
        return {{QStringLiteral("kind"), QStringLiteral("chip")}, {QStringLiteral("text"), sanitizeForText(*text)}};
    return {{QStringLiteral("kind"), QString()}};
}

void ChatScreenViewModel::openPicture(const QString& messageKey, const QString& url, const QString& caption)
{
    m_gallery.open(messageKey, url, caption);
}

void ChatScreenViewModel::tapMention(const QString& username, const QString& messageKey)
{
    m_mentions.tapMention(username, messageKey);
}

void ChatScreenViewModel::inviteContact(const QString& username)
{
    m_mentions.inviteContact(username);
}
