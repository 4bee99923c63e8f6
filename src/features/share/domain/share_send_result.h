#pragma once

#include <QString>

#include <optional>

/// How a share ended.
struct ShareSendResult {
    int delivered = 0;
    int failed = 0;
    std::optional<QString> message;
    /// The conversation to open afterwards.
    std::optional<qint64> openConversationId;
    bool keepDone = false;
};

/// The snack-bar text of a share: with nothing delivered the message (or "Não foi possível
/// compartilhar."); else "Enviado para <n> conversa(s)", then " · Falhas: <f>" when some
/// failed and " — <message>" when there is one.
QString shareResultMessage(int delivered, int failed, const std::optional<QString>& message);
