#include "screens/chat/screen/chat_history_viewport.h"

#include "core/async/detached.h"
#include "core/time/clock.h"
#include "screens/chat/controller/chat_controller.h"
#include "screens/chat/timeline_model.h"

#include <algorithm>

ChatHistoryViewport::ChatHistoryViewport(TimelineModel& timeline, QObject* parent)
    : QObject(parent)
    , m_timeline(timeline)
{
    const auto changed = [this] { schedulePass(); };
    connect(&m_timeline, &QAbstractItemModel::rowsInserted, this, changed);
    connect(&m_timeline, &QAbstractItemModel::rowsRemoved, this, changed);
    connect(&m_timeline, &QAbstractItemModel::rowsMoved, this, changed);
    connect(&m_timeline, &QAbstractItemModel::modelReset, this, changed);
    connect(&m_timeline, &QAbstractItemModel::dataChanged, this,
            [this](const QModelIndex&, const QModelIndex&, const QList<int>& roles) {
                if (roles.isEmpty() || !roles.contains(TimelineModel::StartsRunRole))
                    schedulePass();
            });
}

ChatHistoryViewport::~ChatHistoryViewport() = default;

void ChatHistoryViewport::attach(std::shared_ptr<Clock> clock, const QString& me)
{
    m_clock = std::move(clock);
    m_me = me;
    m_highlightTimer = m_clock->createTimer();
    m_highlightTimer->setSingleShot(true);
    connect(m_highlightTimer.get(), &ClockTimer::timeout, this, [this] {
        m_highlightId = 0;
        m_jumpTargetId = 0;
        emit jumpChanged();
    });
}

void ChatHistoryViewport::setConversation(qint64 conversationId, std::shared_ptr<ChatController> controller)
{
    m_conversationId = conversationId;
    m_controller = std::move(controller);
    // The count that drives the following of new messages, the visited mention, the
    // unread capture and the read marking, which runs once more for the new conversation.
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
}

// --- Marks ---------------------------------------------------------------------------------

void ChatHistoryViewport::captureInitialUnread(std::optional<qint64> unreadCount)
{
    if (m_unreadCaptured || !unreadCount)
        return;
    m_unreadCaptured = true;
    m_initialUnread = unreadCount;
    schedulePass();
}

void ChatHistoryViewport::resetUnreadCapture()
{
    m_unreadCaptured = false;
    m_initialUnread.reset();
    m_unreadAnchorId.reset();
    m_unreadScrollDone = false;
    emit historyMarksChanged();
}

void ChatHistoryViewport::schedulePass()
{
    if (m_passQueued)
        return;
    m_passQueued = true;
    QMetaObject::invokeMethod(this, &ChatHistoryViewport::pass, Qt::QueuedConnection);
}

// Once per turn of the event loop after the history changed: the unread anchor, the newest
// mention of the user, the read marking and the one scroll to the divider.
void ChatHistoryViewport::pass()
{
    m_passQueued = false;
    emit passStarting();

    const int rows = std::min(m_timeline.rowCount(), TimelineModel::defaultValueLimit);
    const auto newestFirst = [this](int i) -> const Message* {
        const TimelineItem* item = m_timeline.itemAt(i);
        return item ? &item->message : nullptr;
    };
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
        const int row = m_timeline.rowOf(*m_unreadAnchorId);
        if (row >= 0) {
            m_unreadScrollDone = true;
            emit revealRow(row, 0.5, 280);
        }
    }
}

void ChatHistoryViewport::markReadContinuously()
{
    for (int row = 0; row < m_timeline.rowCount(); ++row) {
        const std::optional<qint64> key = m_timeline.keyAt(row);
        if (!key || *key <= 0)
            continue;
        const TimelineItem* newest = m_timeline.itemAt(row);
        if (!newest)
            return; // not parsed yet: the pass runs again when it is
        if (m_lastMarkedReadId == *key)
            return;
        m_lastMarkedReadId = *key;
        if (m_me.isEmpty() || newest->message.sender != m_me)
            emit readReached();
        return;
    }
}

int ChatHistoryViewport::visitLatestMention()
{
    if (m_latestMentionId <= 0)
        return -1;
    m_mentionVisitedId = m_latestMentionId;
    emit historyMarksChanged();
    return m_timeline.rowOf(m_latestMentionId);
}

// --- The view ------------------------------------------------------------------------------

void ChatHistoryViewport::setNearBottom(bool nearBottom)
{
    if (m_controller && m_controller->state().isNearBottom != nearBottom)
        m_controller->setNearBottom(nearBottom);
}

std::optional<qint64> ChatHistoryViewport::oldestServerId() const
{
    for (int row = m_timeline.rowCount() - 1; row >= 0; --row) {
        const std::optional<qint64> key = m_timeline.keyAt(row);
        if (key && *key > 0)
            return key;
    }
    return std::nullopt;
}

void ChatHistoryViewport::nearTop()
{
    if (m_timeline.canFetchMore()) {
        m_timeline.fetchMore();
        return;
    }
    if (!m_controller || m_timeline.pendingReads() > 0)
        return;
    const ChatDraftState& state = m_controller->state();
    if (state.loadingOlder || state.reachedHistoryEnd)
        return;
    if (const std::optional<qint64> oldest = oldestServerId())
        detached(m_controller->loadOlder(*oldest), QStringLiteral("[chat] loadOlder"));
}

bool ChatHistoryViewport::maybeAutoScroll(int count, bool nearBottom)
{
    if (count <= m_lastItemCount)
        return false;
    m_lastItemCount = count;
    // Pages a jump loads do not pull the view back to the newest message.
    return nearBottom && m_jumpTargetId == 0;
}

int ChatHistoryViewport::rowOf(double messageId) const
{
    return m_timeline.rowOf(qint64(messageId));
}

// --- Jump to a message ---------------------------------------------------------------------

void ChatHistoryViewport::jumpToOriginal(double replyToId, double replySourceConversationId)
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

void ChatHistoryViewport::jumpToMessage(double messageId)
{
    if (m_jumping || qint64(messageId) <= 0 || !m_clock)
        return;
    detached(runJump(qint64(messageId)), QStringLiteral("[chat] jump"));
}

QCoro::Task<> ChatHistoryViewport::jumpToMessageAsync(qint64 messageId)
{
    if (m_jumping || messageId <= 0 || !m_clock)
        co_return;
    auto jumping = runJump(messageId);
    co_await jumping;
}

void ChatHistoryViewport::setJumpTarget(qint64 id)
{
    if (m_jumpTargetId == id)
        return;
    m_jumpTargetId = id;
    emit jumpChanged();
}

QCoro::Task<> ChatHistoryViewport::runJump(qint64 target)
{
    QPointer<ChatHistoryViewport> self(this);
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
        while (!gone() && self->m_timeline.rowOf(target) < 0) {
            // What the cache already holds is read first, a page at a time.
            if (self->m_timeline.pendingReads() > 0 && localReads < 400) {
                ++localReads;
                auto resting = clock->sleep(std::chrono::milliseconds(kJumpPollMs));
                co_await resting;
                continue;
            }
            if (self->m_timeline.canFetchMore()) {
                self->m_timeline.fetchMore();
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
                progress = self->m_timeline.rowOf(target) >= 0 || self->oldestServerId() != oldest;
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
    const int row = m_timeline.rowOf(target);
    if (row >= 0) {
        emit revealRow(row, 0.5, 280);
        flashHighlight(target);
    } else {
        setJumpTarget(0);
        emit snackBar(QStringLiteral("Mensagem não encontrada nesta conversa."));
    }
    ends();
}

void ChatHistoryViewport::flashHighlight(qint64 id)
{
    m_highlightTimer->stop();
    m_highlightId = id;
    emit jumpChanged();
    m_highlightTimer->start(std::chrono::milliseconds(kHighlightMs));
}
