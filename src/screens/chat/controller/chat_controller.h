#pragma once

#include "features/chat/data/media_upload_service.h"
#include "features/chat/data/pasted_media.h"
#include "features/chat/data/picked_media.h"
#include "screens/chat/controller/chat_draft_state.h"

#include <QObject>
#include <QString>

#include <QCoro/QCoroTask>

#include <functional>
#include <memory>
#include <optional>

class MessagesRepository;

/// The state of one conversation's chat screen besides its messages (ChatDraftState), and
/// the commands that turn the composer's actions into sends through the messages
/// repository and the conversation's own media service.
///
/// Commands that start network work change the state first and do not wait for the
/// server: a text or voice send shows its outcome on the message itself; only failures the
/// user must act on land in `lastError`. The flags are the guards: `loadingOlder` keeps one
/// page load at a time, `sending` one media send, `recording` keeps stop and cancel from
/// running twice.
///
/// One per conversation id (chatControllerProvider), kept while the provider container
/// lives, so a draft survives leaving and reopening the conversation. Everything runs on
/// the UI thread; operations interleave only at their awaits.
class ChatController : public QObject {
    Q_OBJECT
    /// The conversation it serves (what the message actions compare a forward's target with).
    Q_PROPERTY(qint64 conversationId READ conversationId CONSTANT)
public:
    /// The text given to a media send refused because another one of the conversation is
    /// still uploading.
    static QString previousSendRunningText();

    struct Services {
        std::shared_ptr<MessagesRepository> repository;
        /// Pickers and the recorder of this conversation; disposed with the controller.
        std::unique_ptr<MediaUploadService> media;
        /// Pauses the voice message that is playing, before a recording starts.
        std::function<QCoro::Task<>()> pauseAudio;
    };

    /// `peer`: the other person of a direct conversation, when known; it addresses the
    /// conversation's sends and its first refresh and is never looked up again. Starts the
    /// conversation's refresh (not awaited; its failure is the repository's to log).
    ChatController(qint64 conversationId, std::optional<QString> peer, Services services, QObject* parent = nullptr);
    ~ChatController() override;

    qint64 conversationId() const { return m_conversationId; }
    const std::optional<QString>& peer() const { return m_peer; }
    const ChatDraftState& state() const { return m_state; }

    /// The composer's text changed: keeps it and offers the preview of its first address
    /// unless that one was dismissed; a text without an address forgets the dismissal.
    void updateDraft(const QString& text);
    /// The offered preview goes away and is not offered again while its address stays first.
    void descartarLinkPreview();
    void setReplyTo(std::optional<Message> message);
    void setNearBottom(bool nearBottom);

    /// Sends the trimmed draft (nothing when it is blank): the draft, the reply target, the
    /// error and the preview are cleared before the repository is called; not awaited. A
    /// message the cache cannot take (MessageNotStoredException: the disk is full, for one)
    /// was neither shown nor sent: its text and reply target come back to the composer
    /// and `lastError` says why.
    void send();
    /// The page before the message `oldestId`; nothing while one loads, after the end was
    /// reached, or for an id of 0 or below.
    QCoro::Task<> loadOlder(qint64 oldestId);
    /// Fetches the newest page again, by id; failures reach the caller.
    QCoro::Task<> refresh();

    QCoro::Task<> startAudioRecording();
    QCoro::Task<> stopAndSendAudio();
    QCoro::Task<> cancelAudioRecording();
    /// A microphone level in dBFS as a level between 0 and 1 (-60 dBFS and below, or not a
    /// number: 0; 0 dBFS: 1).
    static double levelForDbfs(double dbfs);

    QCoro::Task<std::optional<PickedMedia>> pickGalleryImage();
    QCoro::Task<std::optional<PickedMedia>> pickCameraPhoto();
    QCoro::Task<std::optional<PickedMedia>> pickGalleryVideo();
    QCoro::Task<std::optional<PickedMedia>> pickCameraVideo();
    QCoro::Task<std::optional<PickedMedia>> pickDocumentFile();
    /// Closes the camera's page that a pick of this conversation opened: the pick answers none.
    void closeCamera();

    /// Sends picked or pasted media: the caption, or else the trimmed draft (the draft is
    /// then emptied), as a reply to the reply target. Completes when the upload has ended;
    /// a failure lands in `lastError`, and when the cache could not take the message its
    /// caption and reply target come back to the composer. While another media send runs the media is not sent
    /// and `lastError` says so (MessageSendException, previousSendRunningText).
    QCoro::Task<> sendPickedImage(PickedMedia media, std::optional<QString> caption = std::nullopt);
    QCoro::Task<> sendPickedVideo(PickedMedia media, std::optional<QString> caption = std::nullopt);
    QCoro::Task<> sendPickedFile(PickedMedia media, std::optional<QString> caption = std::nullopt);

    /// The composer took media from the clipboard: offered to whoever previews it before
    /// it is sent (`pastedMediaReceived`).
    void receivePastedMedia(const PastedMedia& media);

    /// Releases the media service (and its recorder); later commands that need it do
    /// nothing. Idempotent.
    void dispose();

signals:
    /// Every new state, also one equal to the last.
    void stateChanged();
    /// One microphone level (0 to 1) every 200 ms while recording.
    void amplitudeLevel(double level);
    /// Media pasted into the composer, waiting for its preview and confirmation.
    void pastedMediaReceived(const PastedMedia& media);

private:
    enum class MediaSend { image, video, file };
    void setState(ChatDraftState state);
    void update(const ChatDraftState::Changes& changes) { setState(m_state.copyWith(changes)); }
    QCoro::Task<> sendPicked(MediaSend kind, PickedMedia media, std::optional<QString> caption);
    QCoro::Task<> sendText(QString text, std::optional<Message> replyTo, std::optional<QString> previewUrl);
    /// A send the cache refused: its text goes back before what was typed since, its reply
    /// target back unless another was chosen, and the reason to `lastError`.
    void takeBackRefusedSend(const QString& text, const std::optional<Message>& replyTo, std::exception_ptr reason);
    using MediaPick = QCoro::Task<std::optional<PickedMedia>> (MediaUploadService::*)();
    // Asks the media service to pick, keeping it alive while the picker is open.
    QCoro::Task<std::optional<PickedMedia>> pickWith(MediaPick pick);

    qint64 m_conversationId;
    std::optional<QString> m_peer;
    std::shared_ptr<MessagesRepository> m_repository;
    std::shared_ptr<MediaUploadService> m_media; // shared with the operations in flight
    std::function<QCoro::Task<>()> m_pauseAudio;
    ChatDraftState m_state;
};
