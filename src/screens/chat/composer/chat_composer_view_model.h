#pragma once

#include "core/providers/async_value.h"
#include "core/providers/provider_container.h"
#include "core/time/clock.h"
#include "features/chat/domain/mention_candidate.h"
#include "features/link_preview/domain/link_preview.h"

#include <QObject>
#include <QPointer>
#include <QQmlParserStatus>
#include <QVariantList>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>

#include <memory>
#include <optional>

class ChatController;
class ClipboardPasteService;

/// The composer under a chat's history: the text field's draft, the reply bar, the link
/// preview strip, the mention list and the send, attach and microphone buttons, over the
/// conversation's ChatController. QML forwards the field's edits and keys; every rule is
/// here.
///
///   ChatComposerViewModel { id: composer; conversationId: 12 }
///
/// The preview strip shows the preview of the draft's address once it has stayed the same
/// for `kPreviewDelayMs`, and only while the preview has something to show.
class ChatComposerViewModel : public QObject, public QQmlParserStatus {
    Q_OBJECT
    QML_ELEMENT
    Q_INTERFACES(QQmlParserStatus)

    Q_PROPERTY(qint64 conversationId READ conversationId WRITE setConversationId NOTIFY conversationIdChanged)
    Q_PROPERTY(QVariantList mentionCandidates READ mentionCandidates WRITE setMentionCandidates NOTIFY mentionCandidatesChanged)
    Q_PROPERTY(QVariantMap senderNames READ senderNames WRITE setSenderNames NOTIFY stateChanged)

    Q_PROPERTY(QString draft READ draft NOTIFY stateChanged)
    Q_PROPERTY(bool canSend READ canSend NOTIFY stateChanged)
    Q_PROPERTY(bool sending READ sending NOTIFY stateChanged)
    Q_PROPERTY(bool recording READ recording NOTIFY stateChanged)

    Q_PROPERTY(bool hasReply READ hasReply NOTIFY stateChanged)
    Q_PROPERTY(QString replyTitle READ replyTitle NOTIFY stateChanged)
    Q_PROPERTY(QString replyText READ replyText NOTIFY stateChanged)
    Q_PROPERTY(QString replyImageUrl READ replyImageUrl NOTIFY stateChanged)

    Q_PROPERTY(QString linkPreviewUrl READ linkPreviewUrl NOTIFY stateChanged)
    Q_PROPERTY(bool previewVisible READ previewVisible NOTIFY previewChanged)
    Q_PROPERTY(QVariantMap preview READ preview NOTIFY previewChanged)

    Q_PROPERTY(bool mentionOpen READ mentionOpen NOTIFY mentionsChanged)
    Q_PROPERTY(QVariantList mentionRows READ mentionRows NOTIFY mentionsChanged)
    Q_PROPERTY(int mentionIndex READ mentionIndex NOTIFY mentionsChanged)

public:
    static constexpr int kPreviewDelayMs = 500;

    explicit ChatComposerViewModel(QObject* parent = nullptr);
    ~ChatComposerViewModel() override;

    /// Attaches the view-model to a conversation's controller without the QML container
    /// (tests); `container` still serves the link previews and the clipboard.
    void attach(std::shared_ptr<ChatController> controller);
    std::shared_ptr<ChatController> controller() const { return m_controller; }

    qint64 conversationId() const { return m_conversationId; }
    void setConversationId(qint64 id);
    QVariantList mentionCandidates() const;
    void setMentionCandidates(const QVariantList& candidates);
    QVariantMap senderNames() const { return m_senderNames; }
    void setSenderNames(const QVariantMap& names);

    QString draft() const;
    bool canSend() const;
    bool sending() const;
    bool recording() const;
    bool hasReply() const;
    QString replyTitle() const;
    QString replyText() const;
    /// The picture of an image message being replied to; "" otherwise.
    QString replyImageUrl() const;
    QString linkPreviewUrl() const;
    bool previewVisible() const;
    QVariantMap preview() const { return m_previewData; }
    bool mentionOpen() const { return !m_mentionRows.isEmpty(); }
    QVariantList mentionRows() const;
    int mentionIndex() const { return m_mentionIndex; }

    /// The field's whole text after an edit.
    Q_INVOKABLE void updateDraft(const QString& text);
    /// Sends the draft when its trimmed text is not empty; false when there was nothing to send.
    Q_INVOKABLE bool send();
    Q_INVOKABLE void cancelReply();
    Q_INVOKABLE void dismissLinkPreview();
    /// Makes a message the reply target, from its server form ("id", "sender", "message",
    /// "msg_type", "caption", "file_name", "conversation_id", ...).
    Q_INVOKABLE void replyTo(const QVariantMap& message);

    /// The field's text or selection changed: opens, refreshes or closes the mention list.
    Q_INVOKABLE void updateMentions(const QString& text, int selectionStart, int selectionEnd);
    /// Moves the highlighted row by `delta`, wrapping around.
    Q_INVOKABLE void moveMentionHighlight(int delta);
    Q_INVOKABLE void closeMentions();
    /// Completes the mention with the row `index` (-1: the highlighted one): answers
    /// {"text", "caret"} for the field, or an empty map when nothing is to change. Closes
    /// the list either way.
    Q_INVOKABLE QVariantMap chooseMention(const QString& text, int caret, int index = -1);
    /// The field after inserting `inserted` over the selection: {"text", "caret"}.
    Q_INVOKABLE QVariantMap insertAtCaret(const QString& text, int selectionStart, int selectionEnd,
                                          const QString& inserted) const;

    /// Control+V on the desktop: media on the clipboard goes to the controller
    /// (`pastedMedia`); otherwise the clipboard's text comes back through `pasteText`.
    Q_INVOKABLE void paste();

    Q_INVOKABLE void startRecording();
    Q_INVOKABLE void stopAndSendRecording();
    Q_INVOKABLE void cancelRecording();

    void classBegin() override {}
    void componentComplete() override;

signals:
    void conversationIdChanged();
    void mentionCandidatesChanged();
    void stateChanged();
    void previewChanged();
    void mentionsChanged();
    /// Pasted media reached the controller: its file name, MIME type and kind ("image" or
    /// "file"), for the preview before sending.
    void pastedMedia(const QString& name, const QString& mime, const QString& kind);
    /// The clipboard held no media: its plain text, to insert at the caret.
    void pasteText(const QString& text);
    /// One microphone level (0 to 1), about every 200 ms while recording.
    void amplitudeLevel(double level);

private:
    void connectToContainer();
    void onControllerState();
    void schedulePreview(const QString& address);
    void settlePreview();
    void setPreview(std::optional<LinkPreview> preview);
    QCoro::Task<> runPaste();

    QPointer<ProviderContainer> m_container;
    qint64 m_conversationId = 0;
    bool m_completed = false;
    std::shared_ptr<ChatController> m_controller;
    QMetaObject::Connection m_stateConnection;
    QMetaObject::Connection m_levelConnection;
    QList<MentionCandidate> m_candidates;
    QVariantMap m_senderNames;

    // The preview strip: the address waiting for its timer, the settled one and its value.
    std::unique_ptr<ClockTimer> m_previewTimer;
    QString m_scheduledAddress;
    QString m_settledAddress;
    ProviderLease<AsyncValue<std::optional<LinkPreview>>> m_previewLease;
    QMetaObject::Connection m_previewConnection;
    std::optional<LinkPreview> m_preview;
    QVariantMap m_previewData;

    // The mention list while it is open.
    QList<MentionCandidate> m_mentionRows;
    int m_mentionIndex = 0;
    qsizetype m_mentionAt = -1;

    std::shared_ptr<ClipboardPasteService> m_paste;
};
