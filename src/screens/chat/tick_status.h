#pragma once

#include "features/chat/domain/message_status.h"
#include "features/chat/domain/message_type.h"

#include <QColor>
#include <QString>
#include <QStringView>

#include <optional>

/// How far an own message's delivery has come, as its bubble shows it.
enum class TickStatus {
    queued,
    sending,
    sent,
    delivered,
    read,
    played,
    failed,
};

/// The value's name, for example "delivered".
QString tickStatusName(TickStatus status);
/// "TickStatus." followed by the value's name.
QString textForm(TickStatus status);
/// The status of a name; none for any other text.
std::optional<TickStatus> tickStatusFromName(QStringView name);

/// The status an own message shows. A read flag, or a voice message that was played, lifts
/// "sent" and "delivered" whatever the order the receipts came in; "queued", "sending" and
/// "failed" are never lifted. Only a voice message counts as played.
TickStatus deriveTickStatus(MessageStatus status, MessageType type, bool isRead, bool audioPlayed);

/// The word shown for a status ("Aguardando", "Enviando", "Enviado", "Entregue", "Lida",
/// "Reproduzido", "Falhou").
QString tickLabel(TickStatus status);

/// The colour of the word: the bubble's foreground at 72 % while on the way, light blue once
/// read or played, the theme's error colour when failed.
QColor tickColour(TickStatus status, const QColor& foreground, const QColor& error);

/// The weight of the word (CSS scale): 700 once read or played, else 600.
int tickWeight(TickStatus status);
