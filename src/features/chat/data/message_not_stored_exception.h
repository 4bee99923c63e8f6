#pragma once

#include "features/chat/data/message_send_exception.h"

/// A new message could not be written to the cache (the disk is full, for one), so it was
/// neither shown nor sent: the composer takes the text back. The message is the reason for
/// the user.
class MessageNotStoredException : public MessageSendException {
public:
    using MessageSendException::MessageSendException;
    QString typeName() const override { return QStringLiteral("MessageNotStoredException"); }

    static QString diskFullText()
    {
        return QStringLiteral("Sem espaço no disco: a mensagem não foi enviada. Libere espaço e tente novamente.");
    }
    static QString notStoredText() { return QStringLiteral("Não foi possível guardar a mensagem: ela não foi enviada."); }
};
