#pragma once

#include "features/calls/domain/call_kind.h"
#include "features/calls/domain/call_state.h"

#include <QDateTime>
#include <QJsonObject>
#include <QString>
#include <QStringList>

#include <optional>

/// A call as the server reports it, in replies of "/api/call.php" and in WebSocket events.
struct Call {
    qint64 id = 0;
    qint64 conversationId = 0;
    CallKind kind = CallKind::Audio;
    CallState state = CallState::Ringing;
    QDateTime startedAt;
    std::optional<QDateTime> endedAt;
    /// Every participant's user name, in the server's order.
    QStringList peers;
    /// The participants who have accepted, are being rung or were invited.
    QStringList activePeers;
    /// The caller's user name.
    std::optional<QString> initiatedBy;
    /// The caller's display name.
    std::optional<QString> initiatedByName;
    /// Who invited this user into a call already under way.
    std::optional<QString> invitedBy;

    /// Reads a call object. "id" and "conversation_id" must be JSON numbers, "modo",
    /// "estado", "iniciado_por", "iniciado_por_nome" and "convidado_por" JSON strings (when
    /// present); another kind throws JsonTypeError. A start time that is missing or cannot
    /// be read is `now`.
    static Call fromJson(const QJsonObject& json, const QDateTime& now = QDateTime::currentDateTime());

    /// A copy with these participants.
    Call copyWith(const QStringList& peers) const;

    /// The caller's display name trimmed when it is not empty, else the caller's user name.
    std::optional<QString> displayNameOrCaller() const;
};
