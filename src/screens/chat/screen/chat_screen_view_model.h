#pragma once

#include "core/providers/provider_container.h"
#include "screens/chat/screen/chat_conversation_tracker.h"
#include "screens/chat/screen/chat_history_fetch.h"
#include "screens/chat/screen/chat_history_viewport.h"
#include "screens/chat/screen/chat_mention_taps.h"
#include "screens/chat/screen/chat_message_selection.h"
#include "screens/chat/screen/chat_people_names.h"
#include "screens/chat/screen/chat_picture_gallery.h"
#include "screens/chat/screen/chat_reply_quotes.h"
#include "screens/chat/screen/chat_screen_header.h"
#include "screens/chat/timeline_model.h"

#include <QObject>
#include <QPointer>
#include <QQmlParserStatus>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>

#include <QCoro/QCoroTask>

#include <memory>
#include <optional>

class ChatController;
class PedidoDeFocoNotifier;

/// The chat screen of one conversation. QML sets `conversationId` and `peer` from the
/// route; the same view-model takes a new conversation in place, and what belonged to the
/// one shown before goes with it. It owns the history (a TimelineModel over the cache)
/// and the conversation's controller, and hands the rest to its parts, which QML reaches
/// as properties:
/// - `header`: title, picture, presence line, call buttons and the calls they start;
/// - `names`: the names shown for people, the composer's mention candidates;
/// - `viewport`: unread divider, newest mention, read marking, paging, jump and highlight;
/// - `selection`: selection mode;
/// - `quotes`: reply quotes and the reply bar's origin;
/// - `fetch`: the fetch at opening and every 20 s.
/// Itself it follows the screen's life: the conversation the event router treats as open,
/// the one-time read marking and the focus request after the first frame, the
/// application's state, the snack bar of the controller's errors, and the commands a
/// history row gives (reply, react, resend, pictures, mentions).
class ChatScreenViewModel : public QObject, public QQmlParserStatus {
    Q_OBJECT
    QML_ELEMENT
    Q_INTERFACES(QQmlParserStatus)

    Q_PROPERTY(double conversationId READ conversationIdNumber WRITE setConversationIdNumber NOTIFY conversationIdChanged)
    Q_PROPERTY(QString peer READ peer WRITE setPeer NOTIFY peerChanged)
    Q_PROPERTY(TimelineModel* timeline READ timeline CONSTANT)
    Q_PROPERTY(QString me READ me NOTIFY meChanged)
    Q_PROPERTY(QObject* controller READ controllerObject NOTIFY controllerChanged)

    Q_PROPERTY(ChatScreenHeader* header READ header CONSTANT)
    Q_PROPERTY(ChatPeopleNames* names READ names CONSTANT)
    Q_PROPERTY(ChatHistoryViewport* viewport READ viewport CONSTANT)
    Q_PROPERTY(ChatMessageSelection* selection READ selection CONSTANT)
    Q_PROPERTY(ChatReplyQuotes* quotes READ quotes CONSTANT)
    Q_PROPERTY(ChatHistoryFetch* fetch READ fetch CONSTANT)

public:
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

    ChatScreenHeader* header() { return &m_header; }
    ChatPeopleNames* names() { return &m_names; }
    ChatHistoryViewport* viewport() { return &m_viewport; }
    ChatMessageSelection* selection() { return &m_selection; }
    ChatReplyQuotes* quotes() { return &m_quotes; }
    ChatHistoryFetch* fetch() { return &m_fetch; }

    /// After the screen's first frame: the one-time read marking and the focus request.
    Q_INVOKABLE void screenShown();
    /// The application's lifecycle changed (QGuiApplication's states).
    void applicationStateChanged(Qt::ApplicationState state);

    /// Makes the message with this history key the reply target (composer's reply bar).
    Q_INVOKABLE void replyToKey(const QString& key);
    Q_INVOKABLE void react(double messageId, const QString& emoji);
    /// Sends a failed message again; a failure says why in the snack bar.
    Q_INVOKABLE void retry(double messageId);
    /// How a message of the history is drawn: {"kind": "" | "call" | "chip", ...}.
    Q_INVOKABLE QVariantMap systemLine(const QString& sender, const QString& body) const;
    /// The gallery of the loaded history's pictures for a tapped picture (its history key),
    /// through `imagesRequested`.
    Q_INVOKABLE void openPicture(const QString& messageKey, const QString& url, const QString& caption);
    /// A mention in a message's text was tapped (`ChatMentionTaps`).
    Q_INVOKABLE void tapMention(const QString& username, const QString& messageKey);
    /// The invitation offered after a mention tap was confirmed.
    Q_INVOKABLE void inviteContact(const QString& username);

    void classBegin() override {}
    void componentComplete() override;

signals:
    void conversationIdChanged();
    /// The conversation's controller was read (after `conversationIdChanged`).
    void controllerChanged();
    void peerChanged();
    void meChanged();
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
    void openConversation();
    void onControllerState();
    void setActiveHere();
    void clearActiveIfHere();
    QCoro::Task<> runRetry(qint64 messageId);

    QPointer<ProviderContainer> m_container;
    std::shared_ptr<ChatController> m_controller;
    QMetaObject::Connection m_controllerConnection;
    std::exception_ptr m_lastShownError;
    std::shared_ptr<PedidoDeFocoNotifier> m_focusRequests;

    qint64 m_conversationId = 0;
    QString m_routePeer;
    QString m_me;
    bool m_completed = false;
    bool m_shown = false;
    std::optional<Qt::ApplicationState> m_appState;

    // The parts hold the history and one another by reference: they are declared after
    // the history and go before it.
    TimelineModel* m_timeline = nullptr;
    ChatConversationTracker m_conversation;
    ChatPeopleNames m_names;
    ChatScreenHeader m_header;
    ChatMessageSelection m_selection;
    ChatReplyQuotes m_quotes;
    ChatHistoryViewport m_viewport;
    ChatHistoryFetch m_fetch;
    ChatMentionTaps m_mentions;
    ChatPictureGallery m_gallery;
};
