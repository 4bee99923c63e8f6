#pragma once

#include "core/providers/async_value.h"
#include "core/providers/provider_container.h"
#include "features/chat/domain/message.h"
#include "features/groups/domain/group.h"
#include "screens/chat/screen/chat_screen_links.h"
#include "screens/chat/screen/chat_screen_rules.h"
#include "screens/chat/timeline_model.h"

#include <QHash>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QQmlParserStatus>
#include <QSet>
#include <QVariantList>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>

#include <QCoro/QCoroTask>

#include <memory>
#include <optional>

class AppDatabase;
class ContactNames;
class PedidoDeFocoNotifier;
class ChatController;
class Clock;
class ClockTimer;
class MessagesRepository;

/// The chat screen of one conversation: its title, presence line and call buttons, the
/// history (a TimelineModel over the cache), the fetch at opening and every 20 s, read
/// marking, the unread divider, the newest mention of the user, selection mode, reply
/// quotes, the jump to a message with its highlight, and the snack bar of the
/// conversation's controller errors. QML sets `conversationId` and `peer` from the route;
/// the same view-model takes a new conversation in place.
///
/// The list's own scrolling stays in QML: the view-model says what to reveal
/// (`revealRow`, `scrollToNewest`) and QML tells it where the view is (`setNearBottom`,
/// `nearTop`).
class ChatScreenViewModel : public QObject, public QQmlParserStatus {
    Q_OBJECT
    QML_ELEMENT
    Q_INTERFACES(QQmlParserStatus)

    Q_PROPERTY(double conversationId READ conversationIdNumber WRITE setConversationIdNumber NOTIFY conversationIdChanged)
    Q_PROPERTY(QString peer READ peer WRITE setPeer NOTIFY peerChanged)
    Q_PROPERTY(TimelineModel* timeline READ timeline CONSTANT)
    Q_PROPERTY(QString me READ me NOTIFY conversationChanged)
    Q_PROPERTY(QObject* controller READ controllerObject NOTIFY controllerChanged)

    Q_PROPERTY(QString title READ title NOTIFY conversationChanged)
    Q_PROPERTY(QString avatarUrl READ avatarUrl NOTIFY conversationChanged)
    Q_PROPERTY(QString presenceUsername READ presenceUsername NOTIFY conversationChanged)
    Q_PROPERTY(bool isGroup READ isGroup NOTIFY conversationChanged)
    Q_PROPERTY(bool isDirect READ isDirect NOTIFY conversationChanged)
    Q_PROPERTY(bool showCallButtons READ showCallButtons NOTIFY conversationChanged)
    Q_PROPERTY(QString titleLocation READ titleLocation NOTIFY conversationChanged)
    Q_PROPERTY(bool hydrating READ hydrating NOTIFY hydratingChanged)
    Q_PROPERTY(QVariantList mentionCandidates READ mentionCandidates NOTIFY namesChanged)
    Q_PROPERTY(QVariantMap memberNames READ memberNames NOTIFY namesChanged)
    /// Lower-cased user name -> the name shown for that person (nickname, contact, member).
    Q_PROPERTY(QVariantMap senderNames READ senderNames NOTIFY senderNamesChanged)
    /// Grows whenever a name may have changed (pass it to `senderName` to follow it).
    Q_PROPERTY(int namesRevision READ namesRevision NOTIFY senderNamesChanged)
    /// "em <conversation>" of the composer's reply bar: the title of the conversation the
    /// reply target belongs to when that is another one (a private reply from a group).
    Q_PROPERTY(QString replyOrigin READ replyOrigin NOTIFY replyOriginChanged)

    Q_PROPERTY(bool selectionMode READ selectionMode NOTIFY selectionChanged)
    Q_PROPERTY(QVariantList selectedIds READ selectedIds NOTIFY selectionChanged)
    Q_PROPERTY(int selectedCount READ selectedCount NOTIFY selectionChanged)
    Q_PROPERTY(QString selectionTitle READ selectionTitle NOTIFY selectionChanged)

    Q_PROPERTY(double unreadAnchorId READ unreadAnchorId NOTIFY historyMarksChanged)
    Q_PROPERTY(QString unreadDividerText READ unreadDividerText NOTIFY historyMarksChanged)
    Q_PROPERTY(int initialUnread READ initialUnread NOTIFY historyMarksChanged)
    Q_PROPERTY(double latestMentionId READ latestMentionId NOTIFY historyMarksChanged)
    Q_PROPERTY(bool mentionButtonVisible READ mentionButtonVisible NOTIFY historyMarksChanged)

    Q_PROPERTY(double jumpTargetId READ jumpTargetId NOTIFY jumpChanged)
    Q_PROPERTY(double highlightId READ highlightId NOTIFY jumpChanged)
    Q_PROPERTY(bool jumping READ jumping NOTIFY jumpChanged)
    Q_PROPERTY(int quotesRevision READ quotesRevision NOTIFY quotesChanged)

public:
    static constexpr int kRefreshIntervalMs = 20000;
    static constexpr int kHighlightMs = 1600;
    static constexpr int kJumpMaxPages = 20;
    static constexpr int kJumpWaitBudget = 40;
    static constexpr int kJumpWaitMs = 150;
    static constexpr int kJumpPollMs = 60;
    static constexpr int kJumpPolls = 10;

    explicit ChatScreenViewModel(QObject* parent = nullptr);
    ~ChatScreenViewModel() override;

    /// Attaches to a container without QML (tests); `componentComplete` does the same.
    void attach(ProviderContainer* container);

    qint64 conversationId() const { return m_conversationId; }
    void setConversationId(qint64 id);
    double conversationIdNumber() const { return double(m_conversationId); }
    void setConversationIdNumber(double id) { setConversationId(qint64(id)); }
    QString peer() const { return m_routePeer; }
    void setPeer(const QString& peer);
    TimelineModel* timeline() const { return m_timeline; }
    QString me() const { return m_me; }
    /// The conversation's ChatController.
    QObject* controllerObject() const;

    QString title() const;
    QString avatarUrl() const;
    QString presenceUsername() const;
    bool isGroup() const;
    bool isDirect() const;
    bool showCallButtons() const;
    QString titleLocation() const;
    bool hydrating() const { return m_hidratando; }
    /// The group's members the composer offers after "@" ({"username", "displayName"}),
    /// in the group's order, without the signed-in user.
    QVariantList mentionCandidates() const { return m_mentionCandidates; }
    /// User name -> display name of the group's members, where the two differ.
    QVariantMap memberNames() const { return m_memberNames; }
    QVariantMap senderNames() const { return m_senderNames; }
    int namesRevision() const { return m_namesRevision; }
    QString replyOrigin() const;

    bool selectionMode() const { return m_selectionMode; }
    QVariantList selectedIds() const;
    int selectedCount() const { return int(m_selectedIds.size()); }
    QString selectionTitle() const { return ChatScreenRules::selectionTitle(selectedCount()); }
    /// The selected messages' history keys, in the order they were selected.
    Q_INVOKABLE QStringList selectedKeys() const;

    double unreadAnchorId() const { return m_unreadAnchorId ? double(*m_unreadAnchorId) : 0; }
    QString unreadDividerText() const { return ChatScreenRules::unreadDividerText(m_initialUnread.value_or(0)); }
    /// The conversation's unread count captured when it opened (the divider's number).
    int initialUnread() const { return int(m_initialUnread.value_or(0)); }
    double latestMentionId() const { return double(m_latestMentionId); }
    bool mentionButtonVisible() const { return m_latestMentionId > 0 && m_mentionVisitedId < m_latestMentionId; }

    double jumpTargetId() const { return double(m_jumpTargetId); }
    double highlightId() const { return double(m_highlightId); }
    bool jumping() const { return m_jumping; }
    int quotesRevision() const { return m_quotesRevision; }

    // --- Selection ---------------------------------------------------------------------------
    Q_INVOKABLE void enterSelection(double messageId);
    Q_INVOKABLE void toggleSelected(double messageId);
    Q_INVOKABLE void exitSelection();

    // --- The list ----------------------------------------------------------------------------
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

    /// What a reply quote shows: {"title", "text", "origin", "imageUrl"}.
    Q_INVOKABLE QVariantMap quoteFor(double replyToId, bool replyMissing, double replySourceConversationId,
                                     int revision = 0);
    /// How a message of the history is drawn: {"kind": "" | "call" | "chip", ...}.
    Q_INVOKABLE QVariantMap systemLine(const QString& sender, const QString& body) const;
    /// The name shown for a sender: above someone else's message, on a quote.
    Q_INVOKABLE QString senderName(const QString& sender, int revision = 0) const;
    /// The gallery of the loaded history's pictures for a tapped picture (its history key):
    /// emits `imagesRequested` with every picture message, oldest first, opening on the
    /// tapped one; a picture that is no picture message (an image file) opens alone.
    Q_INVOKABLE void openPicture(const QString& messageKey, const QString& url, const QString& caption);

    // --- Commands ----------------------------------------------------------------------------
    /// Jumps to a message of this conversation, paging older history when needed.
    Q_INVOKABLE void jumpToMessage(double messageId);
    /// A reply's quote was tapped.
    Q_INVOKABLE void jumpToOriginal(double replyToId, double replySourceConversationId);
    /// Makes the message with this history key the reply target (composer's reply bar).
    Q_INVOKABLE void replyToKey(const QString& key);
    /// Turns selection on with the message of this history key selected.
    Q_INVOKABLE void selectKey(const QString& key);
    Q_INVOKABLE void react(double messageId, const QString& emoji);
    Q_INVOKABLE void retry(double messageId);
    /// "voice" or "video".
    Q_INVOKABLE void startCall(const QString& kind);
    /// A mention in a message's text was tapped: nothing for the user's own name; for an
    /// accepted contact, the message becomes the reply target of the direct conversation
    /// with that user, which opens; anyone else is offered an invitation (`inviteAsked`).
    Q_INVOKABLE void tapMention(const QString& username, const QString& messageKey);
    /// The invitation offered after a mention tap was confirmed: asks the server to add
    /// the user as a contact; then `inviteSent`, or the error text as a snack bar.
    Q_INVOKABLE void inviteContact(const QString& username);
    /// "Tentar de novo" of the history's error state.
    Q_INVOKABLE void reloadHistory();
    /// After the screen's first frame: the one-time read marking and the focus request.
    Q_INVOKABLE void screenShown();
    /// The application's lifecycle changed (QGuiApplication's states).
    void applicationStateChanged(Qt::ApplicationState state);

    /// Waits for the jump that runs to end (tests).
    QCoro::Task<> jumpToMessageAsync(qint64 messageId);

    void classBegin() override {}
    void componentComplete() override;

signals:
    void conversationIdChanged();
    /// The conversation's controller was read (after `conversationIdChanged`).
    void controllerChanged();
    void peerChanged();
    void conversationChanged();
    void hydratingChanged();
    void selectionChanged();
    void historyMarksChanged();
    void jumpChanged();
    void quotesChanged();
    void namesChanged();
    void senderNamesChanged();
    void replyOriginChanged();
    /// Open the picture viewer on these pictures.
    void imagesRequested(const QStringList& urls, int index, const QStringList& captions, const QString& title);
    /// A text for the snack bar.
    void snackBar(const QString& text);
    /// Bring this row into view: `alignment` 0.5 centres it, 0.3 a little above.
    void revealRow(int row, double alignment, int durationMs);
    /// Follow to the newest message.
    void scrollToNewest(int durationMs);
    /// Ask whether to invite the user (not a contact) whose mention was tapped.
    void inviteAsked(const QString& username);
    /// The invitation of `inviteContact` reached the server.
    void inviteSent(const QString& username);
    /// Open a location: `replace` goes there instead of pushing it.
    void navigateRequested(const QString& location, const QVariant& extra, bool replace);

private:
    void takeFocusRequest();
    void followGroup();
    void rebuildNames();
    void openConversation();
    void refreshConversation();
    void decideHydration();
    void captureInitialUnread();
    void resetUnreadCapture();
    void scheduleHistoryPass();
    void historyPass();
    void markReadContinuously();
    void onControllerState();
    void setJumpTarget(qint64 id);
    void flashHighlight(qint64 id);
    void loadQuote(qint64 id, qint64 sourceConversationId);
    void followReplyOrigin();
    std::optional<qint64> oldestServerId() const;
    const Message* messageAtRow(int row) const;
    std::optional<Message> messageForKey(const QString& key) const;
    bool isOwn(const Message& message) const { return !m_me.isEmpty() && message.sender == m_me; }
    void setActiveHere();
    void clearActiveIfHere();
    QCoro::Task<> runHydration(PlanoHidratacao plan);
    QCoro::Task<> runJump(qint64 target);
    QCoro::Task<> runQuoteLoad(qint64 id, qint64 sourceConversationId);
    QCoro::Task<> runCall(QString kind);
    QCoro::Task<> runRetry(qint64 messageId);
    QCoro::Task<> runOpenPicture(QString messageKey, QString url, QString caption);
    QCoro::Task<> runInvite(QString username);
    bool isAcceptedContact(const QString& username) const;

    QPointer<ProviderContainer> m_container;
    std::shared_ptr<ChatScreenLinks> m_links;
    std::shared_ptr<Clock> m_clock;
    std::shared_ptr<ChatController> m_controller;
    QMetaObject::Connection m_controllerConnection;
    QMetaObject::Connection m_conversationsConnection;
    std::exception_ptr m_lastShownError;
    TimelineModel* m_timeline = nullptr;
    std::unique_ptr<ClockTimer> m_refreshTimer;
    std::unique_ptr<ClockTimer> m_highlightTimer;
    std::shared_ptr<PedidoDeFocoNotifier> m_focusRequests;

    qint64 m_conversationId = 0;
    QString m_routePeer;
    QString m_me;
    bool m_completed = false;
    bool m_shown = false;
    std::optional<Qt::ApplicationState> m_appState;

    std::optional<ChatConversationInfo> m_conversation;
    ContactNames* m_contactNames = nullptr;
    QHash<QString, QString> m_names; // lower-cased user name -> shown name
    QVariantMap m_senderNames;
    int m_namesRevision = 0;
    ProviderLease<AsyncValue<Group>> m_groupLease;
    qint64 m_groupLeaseId = 0;
    QMetaObject::Connection m_groupConnection;
    QVariantList m_mentionCandidates;
    QVariantMap m_memberNames;

    bool m_hidratacaoDecidida = false;
    bool m_hidratando = false;
    int m_lastItemCount = 0;
    std::optional<qint64> m_lastMarkedReadId;
    std::optional<qint64> m_initialUnread;
    bool m_unreadCaptured = false;
    std::optional<qint64> m_unreadAnchorId;
    bool m_unreadScrollDone = false;
    qint64 m_latestMentionId = 0;
    qint64 m_mentionVisitedId = 0;
    bool m_historyPassQueued = false;

    qint64 m_jumpTargetId = 0;
    qint64 m_highlightId = 0;
    bool m_jumping = false;

    bool m_selectionMode = false;
    QList<qint64> m_selectedIds;

    QHash<qint64, std::optional<Message>> m_cachedQuotes;
    QHash<qint64, QString> m_cachedQuoteTitles;
    QSet<qint64> m_quoteLoads;
    int m_quotesRevision = 0;
};
