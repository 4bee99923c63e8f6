#pragma once

#include "screens/chat/screen/chat_screen_rules.h"

#include <QObject>
#include <QPointer>
#include <QString>
#include <QVariant>
#include <QtQml/qqmlregistration.h>

#include <QCoro/QCoroTask>

#include <memory>
#include <optional>

class ChatController;
class Clock;
class ClockTimer;
class TimelineModel;

/// Where the chat screen's history stands and what it reveals: the unread divider's anchor
/// (from the unread count captured when the conversation opened), the newest mention of
/// the user and its jump button, the read marking as newer messages of others arrive, the
/// paging of older history near the top, the following of new messages, and the jump to a
/// message (paging older history until it is loaded) with its highlight.
///
/// The list's own scrolling stays in QML: the viewport says what to reveal (`revealRow`,
/// `scrollToNewest`) and QML tells it where the view is (`setNearBottom`, `nearTop`).
class ChatHistoryViewport : public QObject {
    Q_OBJECT
    QML_UNCREATABLE("Given by ChatScreenViewModel")

    Q_PROPERTY(double unreadAnchorId READ unreadAnchorId NOTIFY historyMarksChanged)
    Q_PROPERTY(QString unreadDividerText READ unreadDividerText NOTIFY historyMarksChanged)
    Q_PROPERTY(int initialUnread READ initialUnread NOTIFY historyMarksChanged)
    Q_PROPERTY(double latestMentionId READ latestMentionId NOTIFY historyMarksChanged)
    Q_PROPERTY(bool mentionButtonVisible READ mentionButtonVisible NOTIFY historyMarksChanged)

    Q_PROPERTY(double jumpTargetId READ jumpTargetId NOTIFY jumpChanged)
    Q_PROPERTY(double highlightId READ highlightId NOTIFY jumpChanged)
    Q_PROPERTY(bool jumping READ jumping NOTIFY jumpChanged)

public:
    static constexpr int kHighlightMs = 1600;
    static constexpr int kJumpMaxPages = 20;
    static constexpr int kJumpWaitBudget = 40;
    static constexpr int kJumpWaitMs = 150;
    static constexpr int kJumpPollMs = 60;
    static constexpr int kJumpPolls = 10;

    explicit ChatHistoryViewport(TimelineModel& timeline, QObject* parent = nullptr);
    ~ChatHistoryViewport() override;

    /// Time for the jump's waits and the highlight; `me` is the signed-in user.
    void attach(std::shared_ptr<Clock> clock, const QString& me);
    /// Another conversation: every mark, the jump and its highlight start afresh.
    void setConversation(qint64 conversationId, std::shared_ptr<ChatController> controller);

    /// The conversation's unread count when it opened (once per opening; none while the
    /// list does not know the conversation).
    void captureInitialUnread(std::optional<qint64> unreadCount);
    /// The next capture counts again (the application came back to the foreground).
    void resetUnreadCapture();
    /// Works the marks out again once this turn of the event loop ends.
    void schedulePass();

    double unreadAnchorId() const { return m_unreadAnchorId ? double(*m_unreadAnchorId) : 0; }
    QString unreadDividerText() const { return ChatScreenRules::unreadDividerText(m_initialUnread.value_or(0)); }
    int initialUnread() const { return int(m_initialUnread.value_or(0)); }
    double latestMentionId() const { return double(m_latestMentionId); }
    bool mentionButtonVisible() const { return m_latestMentionId > 0 && m_mentionVisitedId < m_latestMentionId; }
    double jumpTargetId() const { return double(m_jumpTargetId); }
    double highlightId() const { return double(m_highlightId); }
    bool jumping() const { return m_jumping; }

    /// The view's distance to the newest message is below 120 px (or not).
    Q_INVOKABLE void setNearBottom(bool nearBottom);
    /// The view came within 240 px of the oldest loaded message: the next page, from the
    /// cache while it has more, else from the server through the controller.
    Q_INVOKABLE void nearTop();
    /// The number of messages changed: true when the view should follow to the newest.
    Q_INVOKABLE bool maybeAutoScroll(int count, bool nearBottom);
    /// The row of a message id in the history, -1 when not loaded.
    Q_INVOKABLE int rowOf(double messageId) const;
    /// The jump button was pressed: the mention is marked visited; answers its row (-1
    /// when not loaded, and the view goes to the newest message).
    Q_INVOKABLE int visitLatestMention();
    /// Jumps to a message of this conversation, paging older history when needed.
    Q_INVOKABLE void jumpToMessage(double messageId);
    /// A reply's quote was tapped: a quote from another conversation opens that one.
    Q_INVOKABLE void jumpToOriginal(double replyToId, double replySourceConversationId);

    /// Waits for the jump that runs to end (tests).
    QCoro::Task<> jumpToMessageAsync(qint64 messageId);

signals:
    void historyMarksChanged();
    void jumpChanged();
    /// A pass over the history begins (the conversation may have become known meanwhile).
    void passStarting();
    /// A newer message of someone else reached the history: the conversation is read.
    void readReached();
    /// Bring this row into view: `alignment` 0.5 centres it, 0.3 a little above.
    void revealRow(int row, double alignment, int durationMs);
    /// Follow to the newest message.
    void scrollToNewest(int durationMs);
    void snackBar(const QString& text);
    void navigateRequested(const QString& location, const QVariant& extra, bool replace);

private:
    void pass();
    void markReadContinuously();
    std::optional<qint64> oldestServerId() const;
    void setJumpTarget(qint64 id);
    void flashHighlight(qint64 id);
    QCoro::Task<> runJump(qint64 target);

    TimelineModel& m_timeline;
    std::shared_ptr<Clock> m_clock;
    std::unique_ptr<ClockTimer> m_highlightTimer;
    QString m_me;
    qint64 m_conversationId = 0;
    std::shared_ptr<ChatController> m_controller;

    int m_lastItemCount = 0;
    std::optional<qint64> m_lastMarkedReadId;
    std::optional<qint64> m_initialUnread;
    bool m_unreadCaptured = false;
    std::optional<qint64> m_unreadAnchorId;
    bool m_unreadScrollDone = false;
    qint64 m_latestMentionId = 0;
    qint64 m_mentionVisitedId = 0;
    bool m_passQueued = false;

    qint64 m_jumpTargetId = 0;
    qint64 m_highlightId = 0;
    bool m_jumping = false;
};
