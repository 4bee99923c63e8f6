#pragma once

#include "features/chat/domain/message.h"

#include <QList>
#include <QString>

#include <optional>

/// The voice message that plays after `finishedId` has played to its end: in `messages`
/// (one conversation, ascending time order), the message right after the finished one,
/// when it is a voice message with a server id. None for an id of 0 or below, for an id
/// not found among all but the last message, and when the next message is anything else.
std::optional<Message> proximoAudioDaSequencia(const QList<Message>& messages, qint64 finishedId);

/// The file extension of a voice message's local copy: from the file name when it is not
/// blank, else from the body, trimmed; the 1 to 8 letters or digits after the last dot
/// (lower case), else "webm".
QString voiceFileExtension(const std::optional<QString>& fileName, const QString& body);
