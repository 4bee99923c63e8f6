/*
 * Maps a message's stored status and receipts to the status its bubble shows, and that status to a
 * word, a colour and a weight. deriveTickStatus() makes the choice; the other functions are
 * lookups without state. tickStatusFromName() compares against tickStatusName(), so both
 * directions share one spelling.
 */
#include "tick_status.h"

QString tickStatusName(TickStatus status)
{
    switch (status) {
    case TickStatus::queued:
        return QStringLiteral("queued");
    case TickStatus::sending:
        return QStringLiteral("sending");
    case TickStatus::sent:
        return QStringLiteral("sent");
    case TickStatus::delivered:
        return QStringLiteral("delivered");
    case TickStatus::read:
        return QStringLiteral("read");
    case TickStatus::played:
        return QStringLiteral("played");
    case TickStatus::failed:
        return QStringLiteral("failed");
    }
    return {};
}

QString textForm(TickStatus status)
{
    return QStringLiteral("TickStatus.") + tickStatusName(status);
}

std::optional<TickStatus> tickStatusFromName(QStringView name)
{
    // A new value must join this list as well as the switch in tickStatusName(), or its name is
    // not found here. The comparison is exact: "read" matches, "Read" gives none.
    for (TickStatus status : {TickStatus::queued, TickStatus::sending, TickStatus::sent, TickStatus::delivered,
                              TickStatus::read, TickStatus::played, TickStatus::failed}) {
        if (name == tickStatusName(status))
            return status;
    }
    return std::nullopt;
}

TickStatus deriveTickStatus(MessageStatus status, MessageType type, bool isRead, bool audioPlayed)
{
    // The played flag counts for audio alone: a text message with it set and status read stays
    // read.
    const bool voicePlayed = type == MessageType::audio && audioPlayed;
    switch (status) {
    case MessageStatus::queued:
        return TickStatus::queued;
    case MessageStatus::sending:
        return TickStatus::sending;
    case MessageStatus::failed:
        return TickStatus::failed;
    case MessageStatus::read:
        return voicePlayed ? TickStatus::played : TickStatus::read;
    case MessageStatus::sent:
    case MessageStatus::delivered:
        // Played is tested before read: a sent voice message with both flags set gives played, a
        // sent text with isRead gives read.
        if (voicePlayed)
            return TickStatus::played;
        if (isRead)
            return TickStatus::read;
        return status == MessageStatus::sent ? TickStatus::sent : TickStatus::delivered;
    }
    return TickStatus::sent;
}

QString tickLabel(TickStatus status)
{
    switch (status) {
    case TickStatus::queued:
        return QStringLiteral("Aguardando");
    case TickStatus::sending:
        return QStringLiteral("Enviando");
    case TickStatus::sent:
        return QStringLiteral("Enviado");
    case TickStatus::delivered:
        return QStringLiteral("Entregue");
    case TickStatus::read:
        return QStringLiteral("Lida");
    case TickStatus::played:
        return QStringLiteral("Reproduzido");
    case TickStatus::failed:
        return QStringLiteral("Falhou");
    }
    return {};
}

QColor tickColour(TickStatus status, const QColor& foreground, const QColor& error)
{
    switch (status) {
    case TickStatus::read:
    case TickStatus::played:
        return QColor::fromRgba(0xFF9BE0FF);
    case TickStatus::failed:
        return error;
    default: {
        QColor faded = foreground;
        // Scales the foreground's own alpha instead of replacing it: 1.0 becomes 0.72 and 0.5
        // becomes 0.36.
        faded.setAlphaF(foreground.alphaF() * 0.72f);
        return faded;
    }
    }
}

int tickWeight(TickStatus status)
{
    return status == TickStatus::read || status == TickStatus::played ? 700 : 600;
}
