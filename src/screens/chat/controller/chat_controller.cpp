/*
 * Holds the draft state of one conversation and turns the user's actions into calls on the message
 * repository and the media service. A text leaves the draft at once and is sent detached; if the
 * repository reports it as not stored, takeBackRefusedSend puts it back. Recording runs from
 * startAudioRecording to either stopAndSendAudio or cancelAudioRecording, both of which do nothing
 * unless the state says a recording is on. The controller can be destroyed while a coroutine is
 * suspended, so the coroutines hold their own shared pointers and test a QPointer to the
 * controller before they touch its state again.
 */
#include "screens/chat/controller/chat_controller.h"

#include "core/async/detached.h"
#include "core/logger/app_logger.h"
#include "core/text/ecma_text.h"
#include "features/chat/data/audio_recording_interrupted_exception.h"
#include "features/chat/data/media_upload_service.h"
#include "features/chat/data/message_not_stored_exception.h"
#include "features/chat/data/message_send_exception.h"
#include "features/chat/data/messages_repository.h"
#include "features/link_preview/domain/extrair_url_do_texto.h"

#include <QPointer>

#include <cmath>

QString ChatController::previousSendRunningText()
{
    return QStringLiteral("Aguarde o envio anterior terminar.");
}

ChatController::ChatController(qint64 conversationId, std::optional<QString> peer, Services services, QObject* parent)
    : QObject(parent)
    , m_conversationId(conversationId)
    , m_peer(std::move(peer))
    , m_repository(std::move(services.repository))
    , m_media(std::move(services.media))
    , m_pauseAudio(std::move(services.pauseAudio))
{
    // The service reports decibels; listeners of amplitudeLevel get 0 to 1.
    if (m_media)
        connect(m_media.get(), &MediaUploadService::amplitudeChanged, this,
                [this](double dbfs) { emit amplitudeLevel(levelForDbfs(dbfs)); });
    // The first load starts here without being awaited, by peer when there is one and by
    // conversation id otherwise.
    if (!m_repository)
        return;
    // The repository logs its own failures; nothing more to say about them here.
    if (m_peer)
        detached(m_repository->refreshByPeer(*m_peer), FailureLine::debug(QStringLiteral("[chat] refresh inicial falhou")));
    else
        detached(m_repository->refresh(m_conversationId), FailureLine::debug(QStringLiteral("[chat] refresh inicial falhou")));
}

ChatController::~ChatController()
{
    dispose();
}

void ChatController::setState(ChatDraftState state)
{
    m_state = std::move(state);
    emit stateChanged();
}

void ChatController::updateDraft(const QString& text)
{
    const std::optional<QString> link = extrairUrlDoTexto(text);
    ChatDraftState::Changes changes;
    changes.draft = text;
    // A dismissed address stays hidden for as long as the draft still yields it; a different
    // address shows its preview.
    if (link && link != m_state.linkPreviewDescartada)
        changes.linkPreviewUrl = link;
    else
        changes.clearLinkPreviewUrl = true;
    // Without a link in the draft the dismissal is forgotten, so typing the same address again
    // brings the preview back.
    if (!link)
        changes.clearLinkPreviewDescartada = true;
    update(changes);
}

void ChatController::descartarLinkPreview()
{
    if (!m_state.linkPreviewUrl)
        return;
    // The address is remembered as well as cleared; with clearing alone, the next keystroke
    // through updateDraft would bring the preview back.
    ChatDraftState::Changes changes;
    changes.linkPreviewDescartada = m_state.linkPreviewUrl;
    changes.clearLinkPreviewUrl = true;
    update(changes);
}

void ChatController::setReplyTo(std::optional<Message> message)
{
    ChatDraftState::Changes changes;
    if (message)
        changes.replyTo = std::move(message);
    else
        changes.clearReplyTo = true;
    update(changes);
}

void ChatController::setNearBottom(bool nearBottom)
{
    // Repeated reports of the same position cause no state update.
    if (nearBottom == m_state.isNearBottom)
        return;
    update({.isNearBottom = nearBottom});
}

void ChatController::send()
{
    // A draft of nothing but white space is not sent and stays in the field.
    const QString text = EcmaText::trim(m_state.draft);
    if (text.isEmpty())
        return;
    if (!m_repository) {
        // Nobody to hand the text to: the draft stays as typed rather than vanish.
        appLog().w(QStringLiteral("[chat] envio sem repositório de mensagens; rascunho mantido"));
        return;
    }
    // Copied first, because the update below clears both along with the draft.
    const std::optional<Message> replyTo = m_state.replyTo;
    const std::optional<QString> previewUrl = m_state.linkPreviewUrl;
    // The field is free for the next text before this one has gone out. `sending` is not set, so
    // several texts can be on their way at once.
    update({.draft = QString(),
            .clearReplyTo = true,
            .clearError = true,
            .clearLinkPreviewUrl = true,
            .clearLinkPreviewDescartada = true});
    detached(sendText(text, replyTo, previewUrl), FailureLine::error(QStringLiteral("Falha ao enviar texto")));
}

QCoro::Task<> ChatController::sendText(QString text, std::optional<Message> replyTo, std::optional<QString> previewUrl)
{
    QPointer<ChatController> self(this);
    const std::optional<qint64> replyToId = replyTo ? replyTo->id : std::nullopt;
    std::exception_ptr refused;
    // Only MessageNotStoredException brings the text back to the field. Any other exception leaves
    // through the task that send handed to detached, and the draft is not restored.
    try {
        QCoro::Task<std::optional<qint64>> sending =
            m_peer ? m_repository->sendTextToPeer(*m_peer, text, previewUrl, replyToId)
                   : m_repository->_sendInternal(m_conversationId, text, replyToId, previewUrl);
        co_await sending;
    } catch (const MessageNotStoredException&) {
        refused = std::current_exception();
    }
    if (!refused)
        co_return;
    if (!self)
        std::rethrow_exception(refused); // nobody holds the text any more: logged as an error
    takeBackRefusedSend(text, replyTo, refused);
}

void ChatController::takeBackRefusedSend(const QString& text, const std::optional<Message>& replyTo,
                                         std::exception_ptr reason)
{
    // The refused text goes before what was typed since: "oi" refused while "tudo bem" stands in
    // the field gives two lines, "oi" first. Going through updateDraft also finds the link again,
    // which send had cleared.
    if (!text.isEmpty())
        updateDraft(m_state.draft.isEmpty() ? text : text + QLatin1Char('\n') + m_state.draft);
    // A reply target chosen since the send wins over the refused one.
    if (replyTo && !m_state.replyTo)
        setReplyTo(replyTo);
    // Set last, so that the state which first carries the error already has the text back.
    update({.lastError = reason});
}

QCoro::Task<> ChatController::loadOlder(qint64 oldestId)
{
    // One page at a time, none once the end is known, and only from a positive id.
    if (m_state.loadingOlder || m_state.reachedHistoryEnd || oldestId <= 0 || !m_repository)
        co_return;
    QPointer<ChatController> self(this);
    const std::shared_ptr<MessagesRepository> repository = m_repository;
    const qint64 conversationId = m_conversationId;
    update({.loadingOlder = true});
    try {
        auto loading = repository->loadOlder(conversationId, oldestId);
        const bool found = co_await loading;
        if (!self)
            co_return;
        // A load that finds nothing marks the end of the history, and the guard at the top then
        // stops further calls. A failure does not set that mark, so the load can be tried again.
        update({.loadingOlder = false, .reachedHistoryEnd = !found});
    } catch (...) {
        if (self)
            update({.loadingOlder = false, .lastError = std::current_exception()});
    }
}

QCoro::Task<> ChatController::refresh()
{
    // Unlike the load in the constructor, this one is awaited, so a failure reaches the caller. It
    // goes by conversation id even when there is a peer.
    const std::shared_ptr<MessagesRepository> repository = m_repository;
    if (!repository)
        co_return;
    auto refreshing = repository->refresh(m_conversationId);
    co_await refreshing;
}

QCoro::Task<> ChatController::startAudioRecording()
{
    if (m_state.recording || m_state.sending || !m_media)
        co_return;
    QPointer<ChatController> self(this);
    const std::shared_ptr<MediaUploadService> media = m_media;
    const std::function<QCoro::Task<>()> pauseAudio = m_pauseAudio;
    try {
        // Awaited so that recording starts only after the pause has finished. If pausing throws,
        // no recording starts and the error goes to `lastError`.
        if (pauseAudio) {
            auto pausing = pauseAudio();
            co_await pausing;
        }
        // The local copy keeps the service alive even after dispose has let go of it, so `m_media`
        // is what tells that recording must no longer start.
        if (!self || !m_media)
            co_return; // gone or disposed meanwhile
        auto starting = media->startRecording();
        co_await starting;
        if (!self)
            co_return;
        // Set only once the service has started, so a failed start never shows as a recording.
        update({.recording = true, .clearError = true});
    } catch (...) {
        if (self)
            update({.recording = false, .lastError = std::current_exception()});
    }
}

QCoro::Task<> ChatController::stopAndSendAudio()
{
    if (!m_state.recording || !m_media)
        co_return;
    QPointer<ChatController> self(this);
    const std::shared_ptr<MediaUploadService> media = m_media;
    // Cleared before the await: a second stop or a cancel that comes while the recorder is still
    // stopping returns at its own guard.
    update({.recording = false});
    std::optional<RecordedAudio> audio;
    try {
        auto stopping = media->stopRecording();
        audio = co_await stopping;
    } catch (...) {
        if (self)
            update({.lastError = std::current_exception()});
        co_return;
    }
    // No audio from the service ends the call quietly, with no error in the state.
    if (!self || !audio)
        co_return;
    // An interrupted recording is discarded instead of sent, and the error carries both of its
    // durations. The reply target stays, since it is cleared only further down.
    if (audio->interrupted) {
        detached(media->discardRecordedAudio(*audio), QStringLiteral("[chat] descartar gravação interrompida"));
        update({.lastError = std::make_exception_ptr(
                    AudioRecordingInterruptedException(audio->durationSec, audio->wallClockSec))});
        co_return;
    }
    if (!m_repository)
        co_return;
    // Read after the recording has stopped, so a target chosen or cancelled while speaking counts,
    // and before the update below clears it.
    const std::optional<qint64> replyToId = m_state.replyTo ? m_state.replyTo->id : std::nullopt;
    update({.clearReplyTo = true, .clearError = true});
    // Not awaited: this coroutine ends while the audio is still being sent, and `sending` stays
    // unset, unlike in sendPicked.
    detached(m_repository->sendAudio(m_conversationId, audio->durationSec, audio->name, audio->path, m_peer, replyToId),
             FailureLine::error(QStringLiteral("Falha ao enviar áudio")));
}

QCoro::Task<> ChatController::cancelAudioRecording()
{
    if (!m_state.recording)
        co_return;
    update({.recording = false});
    const std::shared_ptr<MediaUploadService> media = m_media;
    if (!media)
        co_return;
    auto cancelling = media->cancelRecording(); // never fails
    co_await cancelling;
}

double ChatController::levelForDbfs(double dbfs)
{
    // Maps -60 to 0 dBFS linearly to 0 to 1: -15 gives 45 / 60 = 0.75. NaN and both infinities
    // count as -60 and give 0.
    const double a = std::isfinite(dbfs) ? dbfs : -60.0;
    const double level = (std::min(std::max(a, -60.0), 0.0) + 60.0) / 60.0;
    return std::clamp(level, 0.0, 1.0);
}

QCoro::Task<std::optional<PickedMedia>> ChatController::pickWith(MediaPick pick)
{
    // The copy keeps the service alive while the user is choosing, even if dispose runs meanwhile.
    // No member is used after the await, so no QPointer is needed.
    const std::shared_ptr<MediaUploadService> media = m_media;
    if (!media)
        co_return std::nullopt;
    auto picking = ((*media).*pick)();
    co_return co_await picking;
}

QCoro::Task<std::optional<PickedMedia>> ChatController::pickGalleryImage()
{
    return pickWith(&MediaUploadService::pickImageFromGallery);
}

QCoro::Task<std::optional<PickedMedia>> ChatController::pickCameraPhoto()
{
    return pickWith(&MediaUploadService::pickFromCamera);
}

QCoro::Task<std::optional<PickedMedia>> ChatController::pickGalleryVideo()
{
    return pickWith(&MediaUploadService::pickVideo);
}

QCoro::Task<std::optional<PickedMedia>> ChatController::pickCameraVideo()
{
    return pickWith(&MediaUploadService::pickVideoFromCamera);
}

QCoro::Task<std::optional<PickedMedia>> ChatController::pickDocumentFile()
{
    return pickWith(&MediaUploadService::pickDocument);
}

void ChatController::closeCamera()
{
    if (m_media)
        m_media->closeCamera();
}

QCoro::Task<> ChatController::sendPickedImage(PickedMedia media, std::optional<QString> caption)
{
    return sendPicked(MediaSend::image, std::move(media), std::move(caption));
}

QCoro::Task<> ChatController::sendPickedVideo(PickedMedia media, std::optional<QString> caption)
{
    return sendPicked(MediaSend::video, std::move(media), std::move(caption));
}

QCoro::Task<> ChatController::sendPickedFile(PickedMedia media, std::optional<QString> caption)
{
    return sendPicked(MediaSend::file, std::move(media), std::move(caption));
}

QCoro::Task<> ChatController::sendPicked(MediaSend kind, PickedMedia media, std::optional<QString> caption)
{
    if (m_state.sending) {
        // One upload at a time; the user hears why this one did not go.
        update({.lastError = std::make_exception_ptr(MessageSendException(previousSendRunningText()))});
        co_return;
    }
    const std::shared_ptr<MessagesRepository> repository = m_repository;
    if (!repository)
        co_return;
    QPointer<ChatController> self(this);
    // Without a caption the draft serves as one; a caption that is given but blank sends none and
    // does not fall back to the draft.
    const QString captionText = EcmaText::trim(caption ? *caption : m_state.draft);
    const std::optional<QString> sentCaption = captionText.isEmpty() ? std::nullopt : std::optional<QString>(captionText);
    const std::optional<Message> replyTo = m_state.replyTo;
    const std::optional<qint64> replyToId = replyTo ? replyTo->id : std::nullopt;
    const qint64 conversationId = m_conversationId;
    const std::optional<QString> peer = m_peer;
    // What the send needs was copied above, as this clears the draft and the reply. Until
    // `sending` is reset, another picked file is refused and startAudioRecording returns at once.
    update({.draft = QString(), .sending = true, .clearReplyTo = true, .clearError = true});
    try {
        // The lambda runs at once and only chooses the task. What it captures by reference lives
        // in this coroutine's frame, which outlasts the await. The file case leaves the switch for
        // the last return.
        QCoro::Task<std::optional<qint64>> sending = [&] {
            switch (kind) {
            case MediaSend::image:
                return repository->sendImage(conversationId, media.name, media.path, media.mime, peer, replyToId, sentCaption);
            case MediaSend::video:
                return repository->sendVideo(conversationId, media.name, media.path, media.mime, peer, replyToId, sentCaption);
            case MediaSend::file:
                break;
            }
            return repository->sendFile(conversationId, media.name, media.path, media.mime, peer, replyToId, sentCaption);
        }();
        co_await sending;
        if (self)
            update({.sending = false});
    } catch (const MessageNotStoredException&) {
        // Only this failure gives the caption and the reply back to the composer; the handler
        // below reports the error and leaves the draft as it is.
        if (self) {
            update({.sending = false});
            takeBackRefusedSend(captionText, replyTo, std::current_exception());
        }
    } catch (...) {
        if (self)
            update({.sending = false, .lastError = std::current_exception()});
    }
}

void ChatController::receivePastedMedia(const PastedMedia& media)
{
    emit pastedMediaReceived(media);
}

void ChatController::dispose()
{
    // Can run more than once, as the destructor calls it too: after the reset a second call
    // returns here. Recording and picking then do nothing, while the repository is kept and texts
    // can still be sent.
    if (!m_media)
        return;
    m_media->dispose();
    m_media.reset();
}
