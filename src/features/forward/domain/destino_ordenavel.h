#pragma once

#include <QString>

/// One target of the recipients sheet, as the sections sort it.
struct DestinoOrdenavel {
    /// "u:" and the user name for a person, "g:" and the id for a group.
    QString chave;
    /// The person's direct conversation id, or the group's id.
    qint64 conversationId = 0;
    /// Time of the last message with that person or in that group (epoch ms; 0 unknown).
    qint64 ultimaAtividadeMs = 0;

    friend bool operator==(const DestinoOrdenavel&, const DestinoOrdenavel&) = default;
};
