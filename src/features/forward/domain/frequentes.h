#pragma once

#include "features/forward/domain/destino_ordenavel.h"
#include "features/forward/domain/uso.h"

#include <QJsonObject>
#include <QList>

/// The most frequent recipients shown first in the sheet: at most this many.
inline constexpr int kMaxFrequentIds = 5;

/// Up to 5 conversation ids from the server's list, in its order: an element's
/// "conversation_id" (read through its text, 0 when absent or not a number) when 1 or
/// more, else the direct conversation of its "peer" (trimmed, when not empty); elements
/// with neither are skipped; repeated ids are kept.
QList<qint64> idsFrequentesDaResposta(const QList<QJsonObject>& frequentes);

/// Up to 5 conversation ids of the user's own sends: conversations with at least one send,
/// most sends first, then the most recent.
QList<qint64> rankearFrequentes(QList<Uso> usos);

struct SecoesDeDestinos {
    /// The targets of the frequent ids, in the ids' order.
    QList<DestinoOrdenavel> frequentes;
    /// Every other target, most recent activity first.
    QList<DestinoOrdenavel> demais;
};

/// Splits the sheet's targets into the frequent section and the rest. A repeated frequent
/// id takes the place of its last occurrence.
SecoesDeDestinos dividirEmSecoes(const QList<DestinoOrdenavel>& destinos, const QList<qint64>& frequentes);
