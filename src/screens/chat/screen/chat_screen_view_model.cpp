#include "screens/chat/screen/chat_screen_view_model.h"

#include "core/async/detached.h"
#include "core/conversation/dm_conversation_id.h"
#include "core/logger/app_logger.h"
#include "core/providers/qml_services.h"
#include "core/text/sanitize.h"
#include "core/time/clock.h"
#include "core/time/clock_provider.h"
#include "data/http/server_base_url.h"
#include "data/local/app_database.h"
#include "data/local/app_database_provider.h"
#include "features/auth/data/auth_providers.h"
#include "features/chat/data/message_cache_map.h"
#include "features/chat/data/messages_repository.h"
#include "features/chat/data/messages_repository_provider.h"
#include "features/chat/domain/call_log_info.h"
#include "features/chat/domain/mentions.h"
#include "features/chat/domain/message_media.h"
#include "features/chat/domain/previa_da_citacao.h"
#include "screens/chat/bubble_keys.h"
#include "screens/chat/controller/chat_controller.h"
#include "screens/chat/controller/chat_controller_provider.h"
#include "screens/chat/timeline_model.h"
#include "features/contacts/data/contact_names.h"
#include "features/contacts/data/contacts_providers.h"
#include "features/groups/data/groups_providers.h"
#include "shared/navigation/pedido_de_foco_provider.h"

#include <QGuiApplication>
#include <QUrl>

#include <chrono>

using namespace std::chrono_literals;

namespace {

const QString kChatSystemSender = QStringLiteral("__system__");

// The repository is read when the work starts (it follows the signed-in user) and kept
// until the work ends.
QCoro::Task<> chatScreenRepositoryWork(QPointer<ProviderContainer> container,
                                       std::function<QCoro::Task<>(std::shared_ptr<MessagesRepository>)> work)
{
    if (!container)
        co_return;
    const std::shared_ptr<MessagesRepository> repository = container->read(messagesRepositoryProvider);
    auto working = work(repository);
    co_await working;
}

} // namespace

ChatScreenViewModel::ChatScreenViewModel(QObject* parent)
    : QObject(parent)
    , m_timeline(new TimelineModel(this))
{
    const auto changed = [this] { scheduleHistoryPass(); };
    connect(m_timeline, &QAbstractItemModel::rowsInserted, this, changed);
    connect(m_timeline, &QAbstractItemModel::rowsRemoved, this, changed);
    connect(m_timeline, &QAbstractItemModel::rowsMoved, this, changed);
    connect(m_timeline, &QAbstractItemModel::modelReset, this, changed);
    connect(m_timeline, &QAbstractItemModel::dataChanged, this,
            [this](const QModelIndex&, const QModelIndex&, const QList<int>& roles) {
                if (roles.isEmpty() || !roles.contains(TimelineModel::StartsRunRole))
                    scheduleHistoryPass();
            });
    if (qGuiApp)
        connect(qGuiApp, &QGuiApplication::applicationStateChanged, this, &ChatScreenViewModel::applicationStateChanged);
}

ChatScreenViewModel::~ChatScreenViewModel()
{
    clearActiveIfHere();
    disconnect(m_controllerConnection);
    disconnect(m_conversationsConnection);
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
    m_links = container->read(chatScreenLinksProvider);
    m_clock = container->read(clockProvider);
    try {
        m_me = *container->read(currentUsernameProvider);
    } catch (const std::exception& error) {
        appLog().w(QStringLiteral("[chat] signed-in user unknown"), error);
    }
    m_timeline->setDatabase(container->read(appDatabaseProvider));
    m_contactNames = new ContactNames(*container, this);
    connect(m_contactNames, &ContactNames::changed, this, [this] {
        rebuildNames();
        ++m_quotesRevision; // quotes name their senders too
        emit quotesChanged();
        emit conversationChanged();
    });

    m_refreshTimer = m_clock->createTimer();
    m_refreshTimer->setSingleShot(false);
    connect(m_refreshTimer.get(), &ClockTimer::timeout, this, [this] {
        if (!m_appState || *m_appState == Qt::ApplicationActive)
            refreshConversation();
    });
    m_refreshTimer->start(std::chrono::milliseconds(kRefreshIntervalMs));
    m_highlightTimer = m_clock->createTimer();
    m_highlightTimer->setSingleShot(true);
    connect(m_highlightTimer.get(), &ClockTimer::timeout, this, [this] {
        m_highlightId = 0;
        m_jumpTargetId = 0;
        emit jumpChanged();
    });

    m_focusRequests = container->read(pedidoDeFocoProvider);
    connect(m_focusRequests.get(), &PedidoDeFocoNotifier::pedidoChanged, this, [this] {
        if (m_shown)
            QMetaObject::invokeMethod(this, &ChatScreenViewModel::takeFocusRequest, Qt::QueuedConnection);
    });
    if (m_links->onConversationsChanged)
        m_conversationsConnection = m_links->onConversationsChanged(this, [this] {
            openConversation();
            scheduleHistoryPass();
        });
    if (m_conversationId != 0)
        setConversationId(std::exchange(m_conversationId, 0));
}

void ChatScreenViewModel::setPeer(const QString& peer)
{
    if (peer == m_routePeer)
        return;
    m_routePeer = peer;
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

    // What belongs to the conversation shown before goes with it: its selection (a
    // forward must never carry messages of another conversation), the count that drives
    // the following of new messages, the visited mention, the unread capture and the read
    // marking, which runs once more for the new conversation.
    m_hidratacaoDecidida = false;
    m_selectionMode = false;
    m_selectedIds.clear();
    emit selectionChanged();
    m_lastItemCount = 0;
    m_mentionVisitedId = 0;
    m_latestMentionId = 0;
    m_lastMarkedReadId.reset();
    m_unreadCaptured = false;
    m_initialUnread.reset();
    m_unreadAnchorId.reset();
    m_unreadScrollDone = false;
    emit historyMarksChanged();
    if (m_highlightTimer)
        m_highlightTimer->stop();
    m_jumpTargetId = 0;
    m_highlightId = 0;
    emit jumpChanged();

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
    emit controllerChanged();
    followReplyOrigin();
    emit replyOriginChanged();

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

// --- The conversation ------------------------------------------------------------------------

void ChatScreenViewModel::openConversation()
{
    m_conversation = m_links && m_links->lookup ? m_links->lookup(m_conversationId) : std::nullopt;
    followGroup();
    rebuildNames();
    captureInitialUnread();
    decideHydration();
    emit conversationChanged();
}

// A group's members name the senders and are the composer's mention candidates.
void ChatScreenViewModel::followGroup()
{
    const qint64 group = isGroup() ? m_conversationId : 0;
    if (group == m_groupLeaseId)
        return;
    disconnect(m_groupConnection);
    m_groupLease = {};
    m_groupLeaseId = group;
    if (group == 0 || !m_container)
        return;
    m_groupLease = m_container->lease(groupProvider(group));
    if (const std::shared_ptr<AsyncValue<Group>> value = m_groupLease.get())
        m_groupConnection = connect(value.get(), &AsyncValueBase::changed, this, [this] {
            rebuildNames();
            emit conversationChanged();
        });
}

// The names the screen shows for people, by lower-cased user name: the nickname given on
// this device, else the accepted contact's name, else the direct conversation's title for
// its peer, else the group member's display name (the user name when none applies).
void ChatScreenViewModel::rebuildNames()
{
    const QHash<QString, QString> namesBefore = std::exchange(
        m_names, m_contactNames ? m_contactNames->knownNames() : QHash<QString, QString>());
    m_mentionCandidates.clear();
    m_memberNames.clear();
    if (m_conversation && m_conversation->kind == ChatConversationKind::direct && m_conversation->peer) {
        const QString peer = m_conversation->peer->trimmed().toLower();
        const QString title = m_conversation->title.trimmed();
        if (!peer.isEmpty() && !title.isEmpty() && !m_names.contains(peer))
            m_names.insert(peer, title);
    }
    const std::shared_ptr<AsyncValue<Group>> group = m_groupLease.get();
    if (group && group->value()) {
        for (const Member& member : group->value()->members) {
            const QString user = member.userName.trimmed();
            if (member.isPending || user.isEmpty())
                continue;
            const QString serverName = member.displayName.trimmed();
            const std::optional<QString> nickname = m_contactNames ? m_contactNames->nickname(user) : std::nullopt;
            const QString display = nickname ? *nickname : (serverName.isEmpty() ? user : serverName);
            if (!m_names.contains(user.toLower()) && !serverName.isEmpty())
                m_names.insert(user.toLower(), serverName);
            if (display != user)
                m_memberNames.insert(user, display);
            if (m_me.isEmpty() || user != m_me)
                m_mentionCandidates.append(
                    QVariantMap{{QStringLiteral("username"), user}, {QStringLiteral("displayName"), display}});
        }
    }
    if (m_names != namesBefore) { // rows ask again only when a name changed
        m_senderNames.clear();
        for (auto it = m_names.cbegin(); it != m_names.cend(); ++it)
            m_senderNames.insert(it.key(), it.value());
        ++m_namesRevision;
        emit senderNamesChanged();
    }
    emit namesChanged();
}

QString ChatScreenViewModel::title() const
{
    QString title;
    const bool direct = m_conversation && m_conversation->kind == ChatConversationKind::direct;
    const QString peer = direct && m_conversation->peer ? m_conversation->peer->trimmed() : QString();
    const std::optional<QString> nickname =
        !peer.isEmpty() && m_contactNames ? m_contactNames->nickname(peer) : std::nullopt;
    if (nickname)
        title = *nickname;
    else if (m_conversation && !m_conversation->title.trimmed().isEmpty())
        title = m_conversation->title;
    else if (!m_routePeer.trimmed().isEmpty())
        title = m_routePeer;
    else
        title = QStringLiteral("Conversa");
    return sanitizeForText(title);
}

QString ChatScreenViewModel::avatarUrl() const
{
    return m_conversation ? m_conversation->avatarUrl : QString();
}

QString ChatScreenViewModel::presenceUsername() const
{
    if (m_conversation && m_conversation->kind == ChatConversationKind::group)
        return {};
    const QString peer = m_conversation && m_conversation->peer ? m_conversation->peer->trimmed() : m_routePeer.trimmed();
    return ChatScreenRules::isBotPeer(peer) ? QString() : peer;
}

bool ChatScreenViewModel::isGroup() const
{
    return m_conversation && m_conversation->kind == ChatConversationKind::group;
}

bool ChatScreenViewModel::isDirect() const
{
    return m_conversation && m_conversation->kind == ChatConversationKind::direct;
}

bool ChatScreenViewModel::showCallButtons() const
{
    const QString peer = m_conversation && m_conversation->peer ? *m_conversation->peer : m_routePeer;
    return isGroup() || !ChatScreenRules::isBotPeer(peer);
}

QString ChatScreenViewModel::titleLocation() const
{
    if (isGroup())
        return QStringLiteral("/group/%1/info").arg(m_conversationId);
    if (isDirect() && m_conversation->peer && !m_conversation->peer->trimmed().isEmpty())
        return QStringLiteral("/profile/") + QString::fromUtf8(QUrl::toPercentEncoding(m_conversation->peer->trimmed()));
    return {};
}

void ChatScreenViewModel::decideHydration()
{
    if (m_hidratacaoDecidida || !m_container || m_conversationId == 0)
        return;
    const ChatConversationKind kind = m_conversation ? m_conversation->kind : ChatConversationKind::unknown;
    const std::optional<QString> conversationPeer = m_conversation ? m_conversation->peer : std::nullopt;
    const std::optional<QString> routePeer =
        m_routePeer.isEmpty() ? std::nullopt : std::optional<QString>(m_routePeer);
    const PlanoHidratacao plan = ChatScreenRules::decidirHidratacao(m_conversationId, conversationPeer, routePeer, kind);
    if (plan.acao == AcaoHidratacao::nenhuma)
        return;
    m_hidratacaoDecidida = true;
    m_hidratando = true;
    emit hydratingChanged();
    detached(runHydration(plan), QStringLiteral("[chat] hydration"));
}

QCoro::Task<> ChatScreenViewModel::runHydration(PlanoHidratacao plan)
{
    QPointer<ChatScreenViewModel> self(this);
    const std::shared_ptr<MessagesRepository> repository = m_container->read(messagesRepositoryProvider);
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
    if (self && self->m_hidratando) {
        self->m_hidratando = false;
        emit self->hydratingChanged();
    }
}

void ChatScreenViewModel::refreshConversation()
{
    if (!m_container || m_conversationId == 0)
        return;
    const qint64 id = m_conversationId;
    detached(chatScreenRepositoryWork(m_container, [id](std::shared_ptr<MessagesRepository> r) { return r->refreshActive(id); }),
             QStringLiteral("[chat] refreshActive"));
}

void ChatScreenViewModel::reloadHistory()
{
    if (m_controller)
        detached(m_controller->refresh(), QStringLiteral("[chat] refresh"));
}

void ChatScreenViewModel::setActiveHere()
{
    if (m_links && m_links->setActiveConversationId && m_conversationId != 0)
        m_links->setActiveConversationId(m_conversationId);
}

void ChatScreenViewModel::clearActiveIfHere()
{
    if (m_links && m_links->activeConversationId && m_conversationId != 0
        && m_links->activeConversationId() == m_conversationId)
        m_links->setActiveConversationId(-1);
}

void ChatScreenViewModel::applicationStateChanged(Qt::ApplicationState state)
{
    const bool wasResumed = m_appState && *m_appState == Qt::ApplicationActive;
    m_appState = state;
    if (state == Qt::ApplicationActive || state == Qt::ApplicationInactive)
        setActiveHere();
    else
        clearActiveIfHere();
    if (state == Qt::ApplicationActive && !wasResumed && m_completed) {
        resetUnreadCapture();
        captureInitialUnread();
        scheduleHistoryPass();
        refreshConversation();
    }
}

void ChatScreenViewModel::screenShown()
{
    if (m_shown || !m_completed)
        return;
    m_shown = true;
    if (m_links && m_links->markRead && m_conversationId != 0)
        detached(m_links->markRead(m_conversationId), QStringLiteral("[chat] markRead"));
    QMetaObject::invokeMethod(this, &ChatScreenViewModel::takeFocusRequest, Qt::QueuedConnection);
}

// A request to show one message of this conversation (the audio bar, a notification) is
// taken and jumped to; a request for another conversation waits for its screen.
void ChatScreenViewModel::takeFocusRequest()
{
    if (!m_focusRequests)
        return;
    if (const std::optional<PedidoDeFoco> request = m_focusRequests->takeFor(m_conversationId))
        jumpToMessage(double(request->messageId));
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
    followReplyOrigin();
    emit replyOriginChanged();
}

// --- The history ---------------------------------------------------------------------------

const Message* ChatScreenViewModel::messageAtRow(int row) const
{
    const TimelineItem* item = m_timeline->itemAt(row);
    return item ? &item->message : nullptr;
}

void ChatScreenViewModel::captureInitialUnread()
{
    if (m_unreadCaptured || !m_conversation)
        return;
    m_unreadCaptured = true;
    m_initialUnread = m_conversation->unreadCount;
    scheduleHistoryPass();
}

void ChatScreenViewModel::resetUnreadCapture()
{
    m_unreadCaptured = false;
    m_initialUnread.reset();
    m_unreadAnchorId.reset();
    m_unreadScrollDone = false;
    emit historyMarksChanged();
}

void ChatScreenViewModel::scheduleHistoryPass()
{
    if (m_historyPassQueued)
        return;
    m_historyPassQueued = true;
    QMetaObject::invokeMethod(this, &ChatScreenViewModel::historyPass, Qt::QueuedConnection);
}

// Once per turn of the event loop after the history changed: the unread anchor, the newest
// mention of the user, the read marking and the one scroll to the divider.
void ChatScreenViewModel::historyPass()
{
    m_historyPassQueued = false;
    if (!m_conversation && m_links && m_links->lookup && m_links->lookup(m_conversationId))
        openConversation(); // the list knows the conversation now

    const int rows = std::min(m_timeline->rowCount(), TimelineModel::defaultValueLimit);
    const auto newestFirst = [this](int i) { return messageAtRow(i); };
    const std::optional<qint64> anchor =
        ChatScreenRules::resolveFirstUnreadAnchor(rows, newestFirst, m_initialUnread.value_or(0), m_me);
    const qint64 mention = ChatScreenRules::findLatestMentionToMe(rows, newestFirst, m_me);
    if (anchor != m_unreadAnchorId || mention != m_latestMentionId) {
        m_unreadAnchorId = anchor;
        m_latestMentionId = mention;
        emit historyMarksChanged();
    }
    markReadContinuously();
    if (!m_unreadScrollDone && m_unreadAnchorId) {
        const int row = m_timeline->rowOf(*m_unreadAnchorId);
        if (row >= 0) {
            m_unreadScrollDone = true;
            emit revealRow(row, 0.5, 280);
        }
    }
}

void ChatScreenViewModel::markReadContinuously()
{
    for (int row = 0; row < m_timeline->rowCount(); ++row) {
        const std::optional<qint64> key = m_timeline->keyAt(row);
        if (!key || *key <= 0)
            continue;
        const Message* newest = messageAtRow(row);
        if (!newest)
            return; // not parsed yet: the pass runs again when it is
        if (m_lastMarkedReadId == *key)
            return;
        m_lastMarkedReadId = *key;
        if (!isOwn(*newest) && m_links && m_links->markRead)
            detached(m_links->markRead(m_conversationId), QStringLiteral("[chat] markRead"));
        return;
    }
}

void ChatScreenViewModel::setNearBottom(bool nearBottom)
{
    if (m_controller && m_controller->state().isNearBottom != nearBottom)
        m_controller->setNearBottom(nearBottom);
}

std::optional<qint64> ChatScreenViewModel::oldestServerId() const
{
    for (int row = m_timeline->rowCount() - 1; row >= 0; --row) {
        const std::optional<qint64> key = m_timeline->keyAt(row);
        if (key && *key > 0)
            return key;
    }
    return std::nullopt;
}

void ChatScreenViewModel::nearTop()
{
    if (m_timeline->canFetchMore()) {
        m_timeline->fetchMore();
        return;
    }
    if (!m_controller || m_timeline->pendingReads() > 0)
        return;
    const ChatDraftState& state = m_controller->state();
    if (state.loadingOlder || state.reachedHistoryEnd)
        return;
    if (const std::optional<qint64> oldest = oldestServerId())
        detached(m_controller->loadOlder(*oldest), QStringLiteral("[chat] loadOlder"));
}

bool ChatScreenViewModel::maybeAutoScroll(int count, bool nearBottom)
{
    if (count <= m_lastItemCount)
        return false;
    m_lastItemCount = count;
    // Pages a jump loads do not pull the view back to the newest message.
    return nearBottom && m_jumpTargetId == 0;
}

int ChatScreenViewModel::rowOf(double messageId) const
{
    return m_timeline->rowOf(qint64(messageId));
}

int ChatScreenViewModel::visitLatestMention()
{
    if (m_latestMentionId <= 0)
        return -1;
    m_mentionVisitedId = m_latestMentionId;
    emit historyMarksChanged();
    return m_timeline->rowOf(m_latestMentionId);
}

QString ChatScreenViewModel::senderName(const QString& sender, int) const
{
    return sanitizeForText(m_names.value(sender.toLower(), sender));
}

QVariantMap ChatScreenViewModel::systemLine(const QString& sender, const QString& body) const
{
    if (sender != kChatSystemSender)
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

// --- Reply quotes --------------------------------------------------------------------------

QVariantMap ChatScreenViewModel::quoteFor(double replyToIdNumber, bool replyMissing, double sourceNumber, int)
{
    const qint64 replyToId = qint64(replyToIdNumber);
    const qint64 source = qint64(sourceNumber);
    const auto placeholder = [](const QString& text) {
        return QVariantMap{{QStringLiteral("title"), QStringLiteral("Mensagem")},
                           {QStringLiteral("text"), text},
                           {QStringLiteral("origin"), QString()},
                           {QStringLiteral("imageUrl"), QString()}};
    };
    if (replyMissing)
        return placeholder(QStringLiteral("Mensagem original indisponível"));
    const Message* quoted = nullptr;
    const int row = m_timeline->rowOf(replyToId);
    if (row >= 0)
        quoted = messageAtRow(row);
    if (!quoted) {
        const auto cached = m_cachedQuotes.constFind(replyToId);
        if (cached == m_cachedQuotes.constEnd()) {
            loadQuote(replyToId, source);
            return placeholder(QStringLiteral("carregando…"));
        }
        if (!cached->has_value())
            return placeholder(QStringLiteral("mensagem original"));
        quoted = &**cached;
    }
    QString origin;
    if (source > 0 && source != m_conversationId)
        origin = m_cachedQuoteTitles.value(replyToId);
    MentionsMap mentions;
    for (auto it = m_memberNames.cbegin(); it != m_memberNames.cend(); ++it)
        mentions.insert(it.key(), it.value().toString());
    const QString imageUrl = quoted->type == MessageType::image
        ? MessageMedia::imageUrlForMessage(*quoted, serverBaseUrl()).value_or(QString())
        : QString();
    return {{QStringLiteral("title"), senderName(quoted->sender)},
            {QStringLiteral("text"), sanitizeForText(resolveMentionDisplay(previaDaCitacao(*quoted), mentions))},
            {QStringLiteral("origin"), sanitizeForText(origin)},
            {QStringLiteral("imageUrl"), imageUrl}};
}

void ChatScreenViewModel::loadQuote(qint64 id, qint64 sourceConversationId)
{
    if (m_quoteLoads.contains(id) || !m_container)
        return;
    m_quoteLoads.insert(id);
    detached(runQuoteLoad(id, sourceConversationId), QStringLiteral("[chat] quote"));
}

QCoro::Task<> ChatScreenViewModel::runQuoteLoad(qint64 id, qint64 sourceConversationId)
{
    QPointer<ChatScreenViewModel> self(this);
    QPointer<ProviderContainer> container = m_container;
    std::optional<Message> message;
    QString title;
    bool failed = false;
    try {
        const std::shared_ptr<AppDatabase> db = container->read(appDatabaseProvider);
        auto reading = db->messageById(id);
        const std::optional<MessageCacheRow> row = co_await reading;
        if (row)
            message = MessageCacheMap::_rowToDomain(*row);
        if (sourceConversationId > 0) {
            auto readingConversation = db->conversationById(sourceConversationId);
            const std::optional<ConversationCacheRow> conversation = co_await readingConversation;
            if (conversation)
                title = conversation->title.trimmed();
        }
    } catch (const std::exception&) {
        failed = true;
    }
    if (!self)
        co_return;
    self->m_cachedQuotes.insert(id, failed ? std::nullopt : message);
    if (!failed && !title.isEmpty())
        self->m_cachedQuoteTitles.insert(id, title);
    ++self->m_quotesRevision;
    emit self->quotesChanged();
    emit self->replyOriginChanged();
}

// The reply bar names the conversation of a reply target that belongs to another one (a
// private reply prepared from a group), once that conversation's title is read.
QString ChatScreenViewModel::replyOrigin() const
{
    if (!m_controller || !m_controller->state().replyTo)
        return {};
    const Message& target = *m_controller->state().replyTo;
    const qint64 id = target.id.value_or(0);
    if (target.conversationId <= 0 || target.conversationId == m_conversationId)
        return {};
    return sanitizeForText(m_cachedQuoteTitles.value(id));
}

void ChatScreenViewModel::followReplyOrigin()
{
    if (!m_controller || !m_controller->state().replyTo)
        return;
    const Message& target = *m_controller->state().replyTo;
    const qint64 id = target.id.value_or(0);
    if (id > 0)
        loadQuote(id, target.conversationId); // once per id for the screen's life
}

// --- Pictures ------------------------------------------------------------------------------

void ChatScreenViewModel::openPicture(const QString& messageKey, const QString& url, const QString& caption)
{
    if (!m_completed)
        return;
    detached(runOpenPicture(messageKey, url, caption), QStringLiteral("[chat] galeria"));
}

QCoro::Task<> ChatScreenViewModel::runOpenPicture(QString messageKey, QString url, QString caption)
{
    QPointer<ChatScreenViewModel> self(this);
    // Rows whose message the timeline no longer keeps parsed are read again.
    QList<qint64> missing;
    for (int row = 0; row < m_timeline->rowCount(); ++row)
        if (!messageAtRow(row))
            if (const std::optional<qint64> key = m_timeline->keyAt(row))
                missing.append(*key);
    QHash<qint64, Message> reread;
    if (!missing.isEmpty() && m_container) {
        try {
            const TimelineSource source = m_timeline->source();
            const std::shared_ptr<AppDatabase> db = m_container->read(appDatabaseProvider);
            auto reading = db->read([source, missing](CacheOperations& ops) { return source.byKeys(ops, missing); });
            QList<TimelineItem> items = co_await reading;
            for (TimelineItem& item : items)
                reread.insert(item.id, std::move(item.message));
        } catch (const std::exception& error) {
            appLog().w(QStringLiteral("[chat] galeria incompleta"), error);
        }
        if (!self)
            co_return;
    }
    QStringList urls;
    QStringList captions;
    int index = -1;
    for (int row = m_timeline->rowCount() - 1; row >= 0; --row) { // oldest first
        const Message* message = messageAtRow(row);
        if (!message) {
            const std::optional<qint64> key = m_timeline->keyAt(row);
            const auto found = key ? reread.constFind(*key) : reread.constEnd();
            message = found == reread.constEnd() ? nullptr : &*found;
        }
        if (!message || message->type != MessageType::image)
            continue;
        const std::optional<QString> address = MessageMedia::imageUrlForMessage(*message, serverBaseUrl());
        if (!address)
            continue;
        if (BubbleKeys::messageKey(*message) == messageKey)
            index = int(urls.size());
        urls.append(*address);
        captions.append(MessageMedia::imageCaptionForMessage(*message).value_or(QString()));
    }
    if (index < 0) { // an image file, or a picture the history no longer holds
        urls = QStringList{url};
        captions = QStringList{caption};
        index = 0;
    }
    emit imagesRequested(urls, index, captions, title());
}

// --- Selection -----------------------------------------------------------------------------

QVariantList ChatScreenViewModel::selectedIds() const
{
    QVariantList ids;
    for (qint64 id : m_selectedIds)
        ids.append(double(id));
    return ids;
}

QStringList ChatScreenViewModel::selectedKeys() const
{
    QStringList keys;
    for (qint64 id : m_selectedIds)
        keys.append(BubbleKeys::keyOfServerId(id));
    return keys;
}

void ChatScreenViewModel::enterSelection(double messageId)
{
    m_selectionMode = true;
    m_selectedIds.clear();
    if (qint64(messageId) > 0)
        m_selectedIds.append(qint64(messageId));
    emit selectionChanged();
}

void ChatScreenViewModel::toggleSelected(double messageIdNumber)
{
    const qint64 id = qint64(messageIdNumber);
    if (id <= 0)
        return;
    if (!m_selectedIds.removeOne(id))
        m_selectedIds.append(id);
    emit selectionChanged();
}

void ChatScreenViewModel::exitSelection()
{
    m_selectionMode = false;
    m_selectedIds.clear();
    emit selectionChanged();
}

void ChatScreenViewModel::selectKey(const QString& key)
{
    enterSelection(double(BubbleKeys::serverIdOfKey(key).value_or(0)));
}

std::optional<Message> ChatScreenViewModel::messageForKey(const QString& key) const
{
    for (int row = 0; row < m_timeline->rowCount(); ++row) {
        const Message* message = messageAtRow(row);
        if (message && BubbleKeys::messageKey(*message) == key)
            return *message;
    }
    return std::nullopt;
}

void ChatScreenViewModel::replyToKey(const QString& key)
{
    const qint64 id = BubbleKeys::serverIdOfKey(key).value_or(0);
    const int row = id > 0 ? m_timeline->rowOf(id) : -1;
    const Message* message = row >= 0 ? messageAtRow(row) : nullptr;
    const std::optional<Message> found = message ? std::optional<Message>(*message) : messageForKey(key);
    if (found && m_controller)
        m_controller->setReplyTo(*found);
}

void ChatScreenViewModel::react(double messageId, const QString& emoji)
{
    if (!m_container || qint64(messageId) <= 0)
        return;
    const qint64 id = qint64(messageId);
    detached(chatScreenRepositoryWork(m_container,
                                      [id, emoji](std::shared_ptr<MessagesRepository> r) { return r->react(id, emoji); }),
             QStringLiteral("[chat] react"));
}

void ChatScreenViewModel::retry(double messageId)
{
    if (!m_container)
        return;
    detached(runRetry(qint64(messageId)), QStringLiteral("[chat] retry"));
}

// A resend that fails says why, in the words the screen uses for any failed send.
QCoro::Task<> ChatScreenViewModel::runRetry(qint64 messageId)
{
    QPointer<ChatScreenViewModel> self(this);
    std::exception_ptr failure;
    try {
        const std::shared_ptr<MessagesRepository> repository = m_container->read(messagesRepositoryProvider);
        auto resending = repository->retry(messageId);
        co_await resending;
    } catch (const std::exception&) {
        failure = std::current_exception();
    }
    if (self && failure)
        emit self->snackBar(sanitizeForText(ChatScreenRules::describeChatError(failure)));
}

// --- Mentions ------------------------------------------------------------------------------

bool ChatScreenViewModel::isAcceptedContact(const QString& username) const
{
    if (!m_container)
        return false;
    try {
        const std::shared_ptr<ContactListStream> contacts = m_container->read(acceptedContactsProvider);
        if (!contacts->hasValue())
            return false; // not loaded: nobody counts as a contact yet
        for (const Contact& contact : contacts->contacts())
            if (contact.contactName.trimmed().compare(username, Qt::CaseInsensitive) == 0)
                return true;
    } catch (const std::exception& error) {
        appLog().w(QStringLiteral("[chat] contatos indisponíveis"), error);
    }
    return false;
}

void ChatScreenViewModel::tapMention(const QString& username, const QString& messageKey)
{
    const QString name = username.trimmed();
    if (name.isEmpty() || !m_container)
        return;
    if (!m_me.isEmpty() && m_me.compare(name, Qt::CaseInsensitive) == 0)
        return;
    if (!isAcceptedContact(name)) {
        emit inviteAsked(name);
        return;
    }
    // The direct conversation opens with the tapped message in its reply bar.
    const qint64 dm = dmConversationId(name);
    if (const std::optional<Message> message = messageForKey(messageKey)) {
        try {
            m_container->read(chatControllerProvider(dm))->setReplyTo(*message);
        } catch (const std::exception& error) {
            appLog().w(QStringLiteral("[chat] conversa direta indisponível"), error);
        }
    }
    emit navigateRequested(QStringLiteral("/chat/%1?peer=%2").arg(dm).arg(QString::fromUtf8(QUrl::toPercentEncoding(name))),
                           QVariant(), false);
}

void ChatScreenViewModel::inviteContact(const QString& username)
{
    const QString name = username.trimmed();
    if (name.isEmpty() || !m_container)
        return;
    detached(runInvite(name), QStringLiteral("[chat] convite"));
}

QCoro::Task<> ChatScreenViewModel::runInvite(QString username)
{
    QPointer<ChatScreenViewModel> self(this);
    if (!m_container)
        co_return;
    const std::shared_ptr<ContactsRepository> contacts = m_container->read(contactsRepositoryProvider);
    auto adding = contacts->add(username);
    const Result<void> result = co_await adding;
    if (!self)
        co_return;
    if (result.isOk())
        emit inviteSent(username);
    else
        emit snackBar(sanitizeForText(result.error()));
}

// --- Calls ---------------------------------------------------------------------------------

void ChatScreenViewModel::startCall(const QString& kind)
{
    if (m_container)
        detached(runCall(kind), QStringLiteral("[chat] ring"));
}

QCoro::Task<> ChatScreenViewModel::runCall(QString kind)
{
    QPointer<ChatScreenViewModel> self(this);
    const std::shared_ptr<ChatScreenLinks> links = m_links;
    if (!links || !links->startCall)
        co_return;
    std::optional<QString> peer;
    if (isDirect() && m_conversation->peer && !m_conversation->peer->trimmed().isEmpty())
        peer = m_conversation->peer->trimmed();
    auto ringing = links->startCall(m_conversationId, kind == QLatin1String("video"), peer);
    const ChatCallStart started = co_await ringing;
    if (!self)
        co_return;
    if (started.error.isEmpty())
        emit self->navigateRequested(started.route, started.extra, false);
    else
        emit self->snackBar(QStringLiteral("Não foi possível chamar: ") + sanitizeForText(started.error));
}

// --- Jump to a message ---------------------------------------------------------------------

void ChatScreenViewModel::jumpToOriginal(double replyToId, double replySourceConversationId)
{
    if (m_jumping || qint64(replyToId) <= 0)
        return;
    const qint64 source = qint64(replySourceConversationId);
    if (source > 0 && source != m_conversationId) {
        emit navigateRequested(QStringLiteral("/chat/%1").arg(source), QVariant(), true);
        return;
    }
    jumpToMessage(replyToId);
}

void ChatScreenViewModel::jumpToMessage(double messageId)
{
    if (m_jumping || qint64(messageId) <= 0 || !m_completed)
        return;
    detached(runJump(qint64(messageId)), QStringLiteral("[chat] jump"));
}

QCoro::Task<> ChatScreenViewModel::jumpToMessageAsync(qint64 messageId)
{
    if (m_jumping || messageId <= 0 || !m_completed)
        co_return;
    auto jumping = runJump(messageId);
    co_await jumping;
}

void ChatScreenViewModel::setJumpTarget(qint64 id)
{
    if (m_jumpTargetId == id)
        return;
    m_jumpTargetId = id;
    emit jumpChanged();
}

QCoro::Task<> ChatScreenViewModel::runJump(qint64 target)
{
    QPointer<ChatScreenViewModel> self(this);
    const std::shared_ptr<Clock> clock = m_clock;
    const std::shared_ptr<ChatController> controller = m_controller;
    const qint64 conversation = m_conversationId;
    const auto gone = [&] { return !self || self->m_conversationId != conversation; };
    const auto ends = [&] {
        if (self) {
            self->m_jumping = false;
            emit self->jumpChanged();
        }
    };

    m_jumping = true;
    setJumpTarget(target);
    int pages = 0;
    int waits = 0;
    int localReads = 0;
    try {
        while (!gone() && self->m_timeline->rowOf(target) < 0) {
            // What the cache already holds is read first, a page at a time.
            if (self->m_timeline->pendingReads() > 0 && localReads < 400) {
                ++localReads;
                auto resting = clock->sleep(std::chrono::milliseconds(kJumpPollMs));
                co_await resting;
                continue;
            }
            if (self->m_timeline->canFetchMore()) {
                self->m_timeline->fetchMore();
                continue;
            }
            if (pages >= kJumpMaxPages || waits >= kJumpWaitBudget || !controller)
                break;
            if (controller->state().loadingOlder) {
                auto waiting = clock->sleep(std::chrono::milliseconds(kJumpWaitMs));
                co_await waiting;
                ++waits;
                continue;
            }
            if (controller->state().reachedHistoryEnd)
                break;
            const std::optional<qint64> oldest = self->oldestServerId();
            if (!oldest)
                break;
            auto loading = controller->loadOlder(*oldest);
            co_await loading;
            bool progress = false;
            for (int poll = 0; poll < kJumpPolls && !progress; ++poll) {
                auto polling = clock->sleep(std::chrono::milliseconds(kJumpPollMs));
                co_await polling;
                if (gone())
                    break;
                progress = self->m_timeline->rowOf(target) >= 0 || self->oldestServerId() != oldest;
            }
            if (progress) {
                ++pages;
                waits = 0;
            } else {
                waits += 10;
            }
        }
    } catch (...) {
        ends();
        throw;
    }
    if (gone()) {
        ends();
        co_return;
    }
    const int row = m_timeline->rowOf(target);
    if (row >= 0) {
        emit revealRow(row, 0.5, 280);
        flashHighlight(target);
    } else {
        setJumpTarget(0);
        emit snackBar(QStringLiteral("Mensagem não encontrada nesta conversa."));
    }
    ends();
}

void ChatScreenViewModel::flashHighlight(qint64 id)
{
    m_highlightTimer->stop();
    m_highlightId = id;
    emit jumpChanged();
    m_highlightTimer->start(std::chrono::milliseconds(kHighlightMs));
}
