#pragma once

#include <QtGlobal>

/// How many messages the user sent in one conversation since a given time, and when the
/// latest of them was sent (epoch milliseconds; 0 when unknown).
struct ConversationSendCount {
    qint64 conversationId = 0;
    qint64 envios = 0;
    qint64 ultimoEnvioMs = 0;

    friend bool operator==(const ConversationSendCount&, const ConversationSendCount&) = default;
};
