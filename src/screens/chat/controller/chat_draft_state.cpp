/*
 * Derives a new chat state from an old one and a set of changes, and turns the stored failure into
 * text for the screen. The original state is never modified.
 */
#include "screens/chat/controller/chat_draft_state.h"

#include "core/errors/app_exception.h"
#include "features/chat/data/audio_recording_interrupted_exception.h"

ChatDraftState ChatDraftState::copyWith(const Changes& changes) const
{
    ChatDraftState next = *this;
    if (changes.draft)
        next.draft = *changes.draft;
    if (changes.clearReplyTo)
        next.replyTo.reset();
    else if (changes.replyTo)
        next.replyTo = changes.replyTo;
    if (changes.isNearBottom)
        next.isNearBottom = *changes.isNearBottom;
    if (changes.sending)
        next.sending = *changes.sending;
    if (changes.recording)
        next.recording = *changes.recording;
    if (changes.loadingOlder)
        next.loadingOlder = *changes.loadingOlder;
    if (changes.reachedHistoryEnd)
        next.reachedHistoryEnd = *changes.reachedHistoryEnd;
    // A null `lastError` in the changes means "keep", so an old error goes away only through
    // `clearError`. With both given, the flag wins and the new error is dropped.
    if (changes.clearError)
        next.lastError = nullptr;
    else if (changes.lastError)
        next.lastError = changes.lastError;
    if (changes.clearLinkPreviewUrl)
        next.linkPreviewUrl.reset();
    else if (changes.linkPreviewUrl)
        next.linkPreviewUrl = changes.linkPreviewUrl;
    if (changes.clearLinkPreviewDescartada)
        next.linkPreviewDescartada.reset();
    else if (changes.linkPreviewDescartada)
        next.linkPreviewDescartada = changes.linkPreviewDescartada;
    return next;
}

QString ChatDraftState::lastErrorText() const
{
    if (!lastError)
        return {};
    // An exception_ptr does not reveal its type, so it is rethrown here and caught again. The
    // handlers are tried in order: the interrupted recording must stay ahead of the broader types
    // to keep its own text.
    try {
        std::rethrow_exception(lastError);
    } catch (const AudioRecordingInterruptedException& e) {
        return e.toString();
    } catch (const AppException& e) {
        return e.message();
    } catch (const std::exception& e) {
        return QString::fromUtf8(e.what());
    } catch (...) {
        return {};
    }
}
