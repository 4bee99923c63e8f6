#pragma once

#include "features/chat/domain/message.h"

#include <QString>

#include <exception>
#include <optional>

/// Everything the chat screen keeps about one conversation besides its messages: the text
/// being composed, the message being replied to, the link whose preview is offered, the
/// history view's position and paging, the media send and recording in progress, and the
/// last failure to report. A value: a change is a new state (`copyWith`).
struct ChatDraftState {
    /// The composer's text as typed (not trimmed).
    QString draft;
    /// The message the next send replies to.
    std::optional<Message> replyTo;
    /// The history view sits close to the newest message.
    bool isNearBottom = true;
    /// A picked or pasted media send is in flight.
    bool sending = false;
    /// A voice recording is running.
    bool recording = false;
    /// An older history page is being fetched.
    bool loadingOlder = false;
    /// No older page is left to fetch (never cleared again).
    bool reachedHistoryEnd = false;
    /// The last failure the screen must report; null when there is none.
    std::exception_ptr lastError;
    /// The address whose preview the composer offers.
    std::optional<QString> linkPreviewUrl;
    /// The address whose preview the user dismissed.
    std::optional<QString> linkPreviewDescartada;

    /// What `copyWith` changes: an absent field keeps its value; a clear flag empties its
    /// field and wins over a value given for it.
    struct Changes {
        std::optional<QString> draft;
        std::optional<Message> replyTo;
        std::optional<bool> isNearBottom;
        std::optional<bool> sending;
        std::optional<bool> recording;
        std::optional<bool> loadingOlder;
        std::optional<bool> reachedHistoryEnd;
        std::exception_ptr lastError;
        std::optional<QString> linkPreviewUrl;
        std::optional<QString> linkPreviewDescartada;
        bool clearReplyTo = false;
        bool clearError = false;
        bool clearLinkPreviewUrl = false;
        bool clearLinkPreviewDescartada = false;
    };

    ChatDraftState copyWith(const Changes& changes) const;

    /// The text of `lastError` for a person: the message of an application error, the text
    /// of any other exception; "" without an error.
    QString lastErrorText() const;
};
