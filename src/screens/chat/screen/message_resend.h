#pragma once

#include <QString>
#include <QtGlobal>

#include <QCoro/QCoroTask>

#include <memory>
#include <optional>

class MessagesRepository;

/// Sends one of the user's failed or queued messages again, from the message's footer or
/// its action panel alike. When the resend fails, answers what the chat shows for it: plain
/// text, in the words the chat uses for any failed send; none when it went through.
QCoro::Task<std::optional<QString>> resendMessage(std::shared_ptr<MessagesRepository> repository, qint64 messageId);
